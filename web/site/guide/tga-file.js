// Section 1's own file: any file picked or dropped on the guide is read as
// far as the loader can need, and tgainspect (tools/tgaheader, built for the
// browser with the real loader) names what kind of file it is, gives the
// header rows that the loader looks at, in the same words as the guide's
// table of Image.tga, and the loader's verdict, worded as section 1's table
// of checks words it. A file that the loader loads is handed on to the
// parts that show it (texture-view.js: onOpened). Any file's bytes can be
// shown here too, a few of them marked (showFile): where a traced pixel's
// texels lie in the file that they came from.
import * as runner from '../program-pages/runner.js';

const section = document.getElementById('tga-file');
const picker = document.getElementById('tga-picker');
const result = document.getElementById('tga-result');
const name = document.getElementById('tga-name');
const kind = document.getElementById('tga-kind');
const table = document.getElementById('tga-header');
const rows = table.querySelector('tbody');
const verdict = document.getElementById('tga-verdict');
const bytesPart = document.getElementById('tga-bytes');
const bytesTitle = document.getElementById('tga-bytes-title');
const hex = bytesPart.querySelector('table');
const hexRows = hex.querySelector('tbody');
const kInspected = 'file.tga';  // the file's name in the loader's working folder
const kRowBytes = 16;
const kGroupBytes = 8;
const kRowsAround = 2;  // rows of bytes shown before and after the marked ones
let inspector = null;  // the loader's compiled WebAssembly, once
let picks = 0;  // files in the reader so far, picked or shown: the newest wins
let opens = 0;  // files picked or dropped so far: the newest is handed on
const listeners = [];
let lastOpened = null;  // the newest picked file that the loader loads

// The table of checks, as section 1 has it: by code, its order and words.
function checks() {
  const table = [...document.querySelectorAll('table')].find((candidate) =>
    [...candidate.querySelectorAll('thead th')].map((th) => th.textContent).join('|') ===
    'Order|Check|Code');
  return new Map([...table.querySelectorAll('tbody tr')].map((tr) => {
    const [order, check, code] = [...tr.cells].map((td) => td.textContent.trim());
    return [code, { order, check }];
  }));
}

function said(line) {
  const [kind, ...fields] = line.split('\t');
  if (kind === 'loads') {
    const [width, height, bits, format, rows] = fields;
    return `loads: ${width} × ${height}, ${bits} bits, ${format}, rows ${rows === 'stored' ? 'as stored' : 'turned over'}`;
  }
  const [code, short] = fields;
  const check = checks().get(code);
  const tooShort = '; the file is too short for it, and the loader reads the missing bytes as zeros';
  return `refused with code ${code}` + (check ? `, check ${check.order}: ${check.check}` : '') +
    (short === 'short' ? tooShort : '');
}

// tgainspect's lines for these bytes (inspect.cpp tells what each says):
// what kind of file it is, the header's rows, then the verdict.
async function inspect(bytes) {
  if (!inspector) {
    inspector = Promise.all([runner.loadModule('tgainspect.js'), runner.compile('tgainspect')]);
  }
  const [{ default: createTgaInspector }, wasm] = await inspector;
  const lines = [];
  await new Promise((resolve, reject) => {
    createTgaInspector({
      files: new Map([[kInspected, bytes]]),
      arguments: [kInspected],
      print: (line) => lines.push(line),
      printErr: (line) => console.warn(line),
      instantiateWasm(imports, receiveInstance) {
        WebAssembly.instantiate(wasm, imports).then(receiveInstance, reject);
        return {};
      },
      onExit: resolve,
    }).catch(reject);
  });
  return lines;
}

// A picked or dropped file: read, shown, and handed on. The newest file
// opened is the one handed on, even where a file shown since (showFile)
// has taken the reader.
async function show(file) {
  const pick = ++picks;
  const open = ++opens;
  verdict.textContent = `Reading ${file.name}…`;
  let bytes = null;
  let verdictLine = null;
  try {
    bytes = await runner.tgaBytes(file);
  } catch {
    if (pick === picks) {
      result.hidden = true;
      verdict.textContent = `Cannot read ${file.name}: this browser cannot read the file.`;
    }
  }
  if (bytes) {
    verdictLine = await present(pick, { name: file.name, size: file.size, bytes });
  }
  if (open === opens) {
    const loads = verdictLine?.startsWith('loads\t') ?? false;
    lastOpened = loads ? { name: file.name, bytes, size: file.size } : lastOpened;
    for (const listener of listeners) {
      if (loads) {
        listener.opened(file.name, bytes, file.size);
      } else {
        listener.refused?.(file.name);
      }
    }
  }
}

// A file in the reader, as for a picked one, with the bytes around
// `mark` ({ offset, length }) shown and marked, the reader scrolled into
// view and the focus on them. `size`: the whole file's, where `bytes` are
// only the part of it that the loader can need.
export function showFile(name, bytes, { mark = null, size = bytes.length } = {}) {
  verdict.textContent = `Reading ${name}…`;
  return present(++picks, { name, size, bytes, mark }).then(() => {});
}

// The parts that show the files that the loader loads, told of each one
// picked or dropped, opened(name, bytes, size), and at once of the newest
// so far; and of any other, refused(name).
export function onOpened(listener) {
  listeners.push(listener);
  if (lastOpened) {
    listener.opened(lastOpened.name, lastOpened.bytes, lastOpened.size);
  }
}

// The file in the reader, unless another has come since; gives the
// loader's verdict line, or null where the loader could not run.
async function present(pick, { name: fileName, size, bytes, mark = null }) {
  let lines;
  try {
    lines = await inspect(bytes);
  } catch (error) {
    if (pick === picks) {
      result.hidden = true;
      verdict.textContent = error instanceof runner.StartFailure
        ? `The loader could not start: ${error.message}. Reload the page, or go online and reload it.`
        : `Cannot read ${fileName}: the loader could not run.`;
    }
    return null;
  }
  const verdictLine = lines.at(-1) ?? 'refused\t13';
  if (pick !== picks) {
    return verdictLine;
  }
  name.textContent = `${fileName}, ${number(size)} bytes`;
  const kindLine = lines.find((line) => line.startsWith('kind\t'));
  kind.textContent = kindLine?.slice('kind\t'.length) ?? '';
  rows.replaceChildren(...lines.filter((line) => line.startsWith('row\t')).map((line) => {
    const tr = document.createElement('tr');
    const [, offsets, bytes, field, value] = line.split('\t');
    for (const [text, isCode] of [[offsets], [bytes, true], [field], [value]]) {
      const td = document.createElement('td');
      if (isCode) {
        const code = document.createElement('code');
        code.textContent = text;
        td.append(code);
      } else {
        td.textContent = text;
      }
      tr.append(td);
    }
    return tr;
  }));
  table.hidden = rows.children.length === 0;
  const marking = mark && mark.length > 0 && mark.offset >= 0 && mark.offset < bytes.length
    ? mark : null;
  showBytes(fileName, bytes, marking);
  result.hidden = kindLine === undefined && !marking;
  verdict.textContent = `${fileName}: ${said(verdictLine)}`;
  if (marking) {
    section.scrollIntoView({ block: 'start' });
    hex.querySelector('mark').focus();
  }
  return verdictLine;
}

// The rows of 16 bytes around the marked ones, each row in two groups of 8,
// which a phone lays one under the other; the marked bytes are <mark>ed,
// and the first of them says so to a screen reader.
function showBytes(fileName, bytes, mark) {
  bytesPart.hidden = !mark;
  if (!mark) {
    hexRows.replaceChildren();
    return;
  }
  const { offset, length } = mark;
  const end = Math.min(bytes.length, offset + length);
  bytesTitle.textContent = `${fileName}, bytes ${number(offset)} to ${number(end - 1)} ` +
    'marked, and the rows around them:';
  const first = Math.max(0, Math.floor(offset / kRowBytes) - kRowsAround) * kRowBytes;
  const last = Math.min(bytes.length, (Math.floor((end - 1) / kRowBytes) + kRowsAround + 1) *
    kRowBytes);
  const marked = (at) => at >= offset && at < end;
  let labelled = false;
  const trs = [];
  for (let row = first; row < last; row += kRowBytes) {
    const tr = document.createElement('tr');
    const at = document.createElement('td');
    at.textContent = number(row);
    const cell = document.createElement('td');
    for (let group = row; group < Math.min(last, row + kRowBytes); group += kGroupBytes) {
      const code = document.createElement('code');
      const groupEnd = Math.min(bytes.length, group + kGroupBytes);
      // Runs of bytes that are all marked or all not.
      for (let from = group; from < groupEnd;) {
        let to = from;
        while (to < groupEnd && marked(to) === marked(from)) {
          ++to;
        }
        const text = [...bytes.subarray(from, to)].map(hexOf).join(' ');
        const spaced = from > group ? ` ${text}` : text;
        if (marked(from)) {
          const highlight = document.createElement('mark');
          if (!labelled) {
            labelled = true;
            highlight.tabIndex = -1;
            const label = document.createElement('span');
            label.className = 'visually-hidden';
            label.textContent = `marked, ${end - offset} bytes from offset ${number(offset)}: `;
            highlight.append(label);
          }
          highlight.append(text);
          code.append(from > group ? ' ' : '', highlight);
        } else {
          code.append(spaced);
        }
        from = to;
      }
      cell.append(code, ' ');
    }
    tr.append(at, cell);
    trs.push(tr);
  }
  hexRows.replaceChildren(...trs);
}

const hexOf = (byte) => byte.toString(16).padStart(2, '0');
const number = (value) => value.toLocaleString('en');

// The button opens the picker once the page has been read (after-paint.js),
// so a file may have been picked before this module ran: it is read now.
// (The picker keeps no file across visits: autocomplete="off".)
function readPicked() {
  const file = picker.files[0];
  picker.value = '';  // the same file picked again is read again
  if (file) {
    show(file);
  }
}
picker.addEventListener('change', readPicked);
// A line that said this module did not come (after-paint.js) is stale now
// that a later import has brought it.
verdict.textContent = '';
readPicked();
window.addEventListener('dragover', (event) => {
  event.preventDefault();
  section.classList.add('drop-target');
});
window.addEventListener('dragleave', () => section.classList.remove('drop-target'));
window.addEventListener('drop', (event) => {
  event.preventDefault();
  section.classList.remove('drop-target');
  const file = event.dataTransfer.files[0];
  if (file) {
    show(file);
    section.scrollIntoView({ block: 'nearest' });
  }
});
