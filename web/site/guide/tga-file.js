// Section 1's own file: any file picked or dropped on the guide is read as
// far as the loader can need, and tgainspect (tools/tgaheader, built for the
// browser with the real loader) names what kind of file it is, gives the
// header rows that the loader looks at, in the same words as the guide's
// table of Image.tga, and the loader's verdict, worded as section 1's table
// of checks words it.
import * as runner from '../program-pages/runner.js';

const section = document.getElementById('tga-file');
const picker = document.getElementById('tga-picker');
const result = document.getElementById('tga-result');
const name = document.getElementById('tga-name');
const kind = document.getElementById('tga-kind');
const table = document.getElementById('tga-header');
const rows = table.querySelector('tbody');
const verdict = document.getElementById('tga-verdict');
const kInspected = 'file.tga';  // the file's name in the loader's working folder
let inspector = null;  // the loader's compiled WebAssembly, once
let picks = 0;  // the newest pick wins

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

async function show(file) {
  const pick = ++picks;
  verdict.textContent = `Reading ${file.name}…`;
  let lines;
  try {
    lines = await inspect(await runner.tgaBytes(file));
  } catch (error) {
    if (pick === picks) {
      result.hidden = true;
      verdict.textContent = error instanceof runner.StartFailure
        ? `The loader could not start: ${error.message}. Reload the page, or go online and reload it.`
        : `Cannot read ${file.name}: this browser cannot read the file.`;
    }
    return;
  }
  if (pick !== picks) {
    return;
  }
  name.textContent = `${file.name}, ${file.size.toLocaleString('en')} bytes`;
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
  result.hidden = kindLine === undefined;
  verdict.textContent = `${file.name}: ${said(lines.at(-1) ?? 'refused\t13')}`;
}

document.getElementById('open-tga').addEventListener('click', () => picker.click());
picker.addEventListener('change', () => {
  const file = picker.files[0];
  picker.value = '';  // the same file picked again is read again
  if (file) {
    show(file);
  }
});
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
