// Runs one of the programs in a canvas of a page, as a desktop runs it from
// a folder: its WebAssembly compiled while it downloads, its images read into
// its working folder (web/files.js) before main starts. The program pages and
// the guide's live parts share it; what a run shows around its canvas is the
// page's own. Names of the site's files are relative to its top, where the
// pages, the programs and their images are.

// The most of a .tga file that the loader can ever read: the header, the
  // longest identification field and the largest image's pixels (512 x 512,
  // 32 bits). Nothing past it can change what the loader makes of a file.
const kMostOfATga = 18 + 255 + 512 * 512 * 4;
// What a key typed on one of the page's own controls belongs to: them.
const kControls = 'button, input, select, textarea, a, summary';

// Why a program could not start, in words that say what did not arrive.
export class StartFailure extends Error {}

const siteUrl = (name) => new URL(name, document.baseURI).href;

// The program's WebAssembly, compiled while it downloads, once for every run.
export async function compile(program) {
  const name = `${program}.wasm`;
  const response = await download(name);
  try {
    return await WebAssembly.compileStreaming(response.clone());
  } catch {
    // A server that does not call it application/wasm, or a damaged file:
    // compiled once it is all here, which tells the two apart.
  }
  let bytes;
  try {
    bytes = await response.arrayBuffer();
  } catch {
    throw new StartFailure(`${name} did not download whole`);
  }
  try {
    return await WebAssembly.compile(bytes);
  } catch {
    throw new StartFailure(`${name} is damaged`);
  }
}

// The server's answer for `name`; null where it has no such file, and a
// StartFailure where it cannot be asked or will not give it.
async function download(name, { missingIsNull = false, cache = 'no-cache' } = {}) {
  let response;
  try {
    response = await fetch(name, { cache });
  } catch {
    throw new StartFailure(`${name} could not be downloaded`);
  }
  if (missingIsNull && (response.status === 404 || response.status === 410)) {
    return null;
  }
  if (!response.ok) {
    throw new StartFailure(`${name} could not be downloaded (the server answered ${response.status})`);
  }
  return response;
}

// A module's static imports, from its text: `import … from '…'`,
// `import '…'` and `export … from '…'` at the start of a line.
const kImports = /^\s*(?:import\s*['"]([^'"]+)['"]|(?:import|export)\b[^;'"]*?\bfrom\s*['"]([^'"]+)['"])/gm;

// The addresses that the module at `url` imports, or null where it does
// not come; asked as an import asks, so that offline the copy answers, and
// once for each address (`asked`). A module is a script, as the browser
// requires: a captive portal's page in its place did not come.
function importsOf(url, asked) {
  if (!asked.has(url)) {
    asked.set(url, (async () => {
      let response;
      let text;
      try {
        response = await fetch(url);
        if (!response.ok || !/(java|ecma)script/i.test(response.headers.get('Content-Type'))) {
          response.body?.cancel();
          return null;
        }
        text = await response.text();
      } catch {
        return null;
      }
      // Where it was redirected, its imports are its new neighbours.
      return [...text.matchAll(kImports)]
        .map((match) => new URL(match[1] ?? match[2], response.url || url).href);
    })());
  }
  return asked.get(url);
}

// Whether the module at `url` and every module that it imports come.
async function cameWhole(url, asked, seen = new Set()) {
  if (seen.has(url)) {
    return true;
  }
  seen.add(url);
  const imports = await importsOf(url, asked);
  return imports !== null &&
    (await Promise.all(imports.map((next) => cameWhole(next, asked, seen)))).every(Boolean);
}

// Modules of the site that a page needs only after its program's first
// picture, each run once (they are taken from `names`); `failed(name, came)`
// hears of each that does not come, or came (the server has it and all that
// it imports) and did not run.
export function loadLater(names, failed = null) {
  const asked = new Map();  // shared: the modules import many of the same
  for (const name of names.splice(0)) {
    import(siteUrl(name)).catch(async (error) => {
      console.warn(`${name}: ${error.message}`);
      if (failed) {
        failed(name, await cameWhole(siteUrl(name), asked));
      }
    });
  }
}

// A module of the site, run in the page; a StartFailure if it does not come
// or does not run.
export async function loadModule(name) {
  try {
    return await import(siteUrl(name));
  } catch (error) {
    throw new StartFailure(error instanceof SyntaxError ? `${name} did not run`
      : `${name} could not be downloaded`);
  }
}

// The factory of a program built for the browser (its emscripten module).
export async function loadProgram(program) {
  return (await loadModule(`${program}.js`)).default;
}

// The images as the server has them now, by name. Beside them the build
// puts one compressed copy of the page's images ("masking-images.tar.gz"),
// a tenth of their size in one request, each image in it with its file's
// date. An image is taken from the copy only while the server's image is
// surely the one packed: its Last-Modified is that very second and it is
// as long. A replaced image has another date, even one as long and older
// (cp -p, rsync -a, an unpacked archive keep a file's date), and is
// fetched. The image that the browser's HTTP cache holds is taken by the
// same test, without asking the server for it: a host that dates files by
// their upload gives them other dates than the packed copy's every time.
// Offline, the copy stands in. An image that the server does not
// have is left out, and the program reports it as on the desktop; one that
// cannot be downloaded makes the promise fail with a StartFailure.
export function fetchImages(program, names) {
  const copies = fetch(`${program}-images.tar.gz`).then(unpackedCopies, () => null);
  return Promise.all(names.map((name) => fetchImage(name, copies))).then((images) =>
    new Map(names.map((name, i) => [name, images[i]]).filter(([, bytes]) => bytes)));
}

async function fetchImage(name, copies) {
  let head;
  try {
    // Past the HTTP cache: a revalidation could answer with the cached date.
    head = await fetch(name, { method: 'HEAD', cache: 'no-store' });
  } catch {
    // Offline: the image as the service worker kept it, or else the copy's.
    return (await bytesOf(name).catch(() => null)) ?? (await copies)?.get(name)?.bytes ??
      bytesOf(name);
  }
  if (head.status === 404 || head.status === 410) {
    return null;
  }
  const packed = (await copies)?.get(name);
  if (packed && isTheFile(head, packed.bytes.length, packed.modified * 1000)) {
    return packed.bytes;
  }
  if (!head.headers.has('Last-Modified') || !head.headers.has('Content-Length')) {
    return bytesOf(name, 'reload');
  }
  // What the HTTP cache holds, unasked, or else a download that it keeps.
  const kept = await bytesAndDate(name);
  if (kept && isTheFile(head, kept.bytes.length, kept.modified)) {
    return kept.bytes;
  }
  // In full: a file put in place of another with an older date passes a
  // revalidation of what the HTTP cache holds (If-Modified-Since).
  return bytesOf(name, 'reload');
}

// An image's bytes and date (ms) as the HTTP cache has them, downloaded
// only where it has none; null on a failure.
async function bytesAndDate(name) {
  try {
    const response = await fetch(name, { cache: 'force-cache' });
    return response.ok ? {
      bytes: new Uint8Array(await response.arrayBuffer()),
      modified: Date.parse(response.headers.get('Last-Modified')),
    } : null;
  } catch {
    return null;
  }
}

// The server's bytes of an image; null where it has no such image.
async function bytesOf(name, cache = 'no-cache') {
  const response = await download(name, { missingIsNull: true, cache });
  try {
    return response && new Uint8Array(await response.arrayBuffer());
  } catch {
    throw new StartFailure(`${name} did not download whole`);
  }
}

// Whether the server's image, as its HEAD gives it, is surely the one of
// that length and date (ms).
function isTheFile(head, length, modified) {
  return head.ok && Number(head.headers.get('Content-Length')) === length &&
    Date.parse(head.headers.get('Last-Modified')) === modified;
}

// The copy's images by name, each its bytes and its date in seconds; null
// for none, a broken one, or a browser without DecompressionStream.
async function unpackedCopies(response) {
  if (!response.ok) {
    return null;
  }
  try {
    const stream = response.body.pipeThrough(new DecompressionStream('gzip'));
    return tarFiles(new Uint8Array(await new Response(stream).arrayBuffer()));
  } catch {
    return null;
  }
}

// The files of a tar archive (ustar headers, as the build writes them), by
// name: each a 512-byte header (the name; the size and the date in octal
// at 124 and 136) and its bytes, padded to 512; two empty blocks end it.
function tarFiles(archive) {
  const decoder = new TextDecoder();
  const text = (start, length) =>
    decoder.decode(archive.subarray(start, start + length)).split('\0')[0];
  const files = new Map();
  for (let at = 0; at + 512 <= archive.length && archive[at] !== 0;) {
    const size = parseInt(text(at + 124, 12), 8);
    const modified = parseInt(text(at + 136, 12), 8);
    if (!(size >= 0) || !(modified >= 0)) {
      break;
    }
    files.set(text(at, 100), { bytes: archive.subarray(at + 512, at + 512 + size), modified });
    at += 512 + Math.ceil(size / 512) * 512;
  }
  return files;
}

// The part of a picked .tga file that the loader can need.
export async function tgaBytes(file) {
  return new Uint8Array(await file.slice(0, kMostOfATga).arrayBuffer());
}

// Whether a key event is the program's: not Tab, which moves the focus on
// every page (the programs do nothing with it), not typed on one of the
// page's own controls, and, where the page names any, inside one of the
// program's `areas`.
export function keysFor(...areas) {
  return (event) => {
    const target = event.target;
    return event.key !== 'Tab' && !target?.closest?.(kControls) &&
      (areas.length === 0 || areas.some((area) => area.contains(target)));
  };
}

// Starts the program in `canvas`, whose WebGL `context` the page has made,
// with `create`, its factory (a promise of it: loadProgram), once `compiled`
// (a promise of its WebAssembly module) and `images` (a Map, or a promise of
// one) are there. The page hears of it through `on`: print(line), firstFrame(),
// exit(code), and failed(reason) for a start that could not happen, after
// which nothing more comes. `more` goes into the module as it is (the GL
// and GLUT libraries read isProgramKey, screen and frameWatcher there).
export function start({ program, create, canvas, context, compiled, images, on, more = {} }) {
  let started = false;
  let failed = false;
  function fail(error) {
    if (started || failed) {
      if (!(error instanceof StartFailure)) {
        console.error(error);
      }
      return;
    }
    failed = true;
    module.stop();
    on.failed(error instanceof StartFailure ? error.message : `${program} did not start (${error})`);
  }
  const module = {
    canvas,
    preinitializedWebGLContext: context ?? undefined,
    ended: false,
    print(line) {
      console.log(line);
      on.print?.(line);
    },
    printErr(line) {
      console.warn(line);
    },
    preRun: [() => {
      module.addRunDependency('images');
      Promise.resolve(images).then((arrived) => {
        module.files = arrived;
        // main in a task of its own, apart from the WebAssembly's set-up.
        setTimeout(() => {
          if (!cancelled) {
            module.removeRunDependency('images');
          }
        });
      }, fail);
    }],
    instantiateWasm(imports, receiveInstance) {
      compiled.then((wasm) => WebAssembly.instantiate(wasm, imports))
        .then((instance) => {
          if (!cancelled) {
            receiveInstance(instance);
          }
        }, fail);
      return {};
    },
    onRuntimeInitialized() {
      started = true;
      // The first frame is drawn in the next animation frame.
      requestAnimationFrame(() => requestAnimationFrame(() => on.firstFrame?.()));
    },
    onExit(code) {
      module.ended = true;
      on.exit?.(code);
    },
    ...more,
  };
  // Stopped before its runtime has started, the program never starts;
  // once it has, GLUT ends it (glut.js gives the module its stop).
  let cancelled = false;
  let endRuntime = null;
  module.stop = () => {
    cancelled = true;
    if (started) {
      endRuntime?.();
    }
  };
  // Set up in a task of its own, so that it holds up a phone's page little.
  create.then((factory) => setTimeout(() => {
    if (cancelled) {
      return;
    }
    const made = factory(module);
    [endRuntime, module.stop] = [module.stop, stop];
    made.catch(fail);
  }), fail);
  const stop = module.stop;
  return module;
}
