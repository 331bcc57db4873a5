// Runs one of the programs in its page, as a desktop runs it from a folder:
// its images are read into its working folder before main starts, its canvas
// is the whole tab, and when it ends the page says how, with the lines that it
// printed. On the viewer's page a picked or dropped file becomes its
// "Image.tga" and the program runs again: a .tga file as it is, so that the
// loader judges it, and any other picture as picture-to-tga.js makes it; the
// file never leaves the browser.
// When the browser takes the GL context away, the program starts again on a
// fresh canvas, as a desktop program would be started again after a GPU reset.
// Where the browser has no WebGL at all, the page says so instead, with a
// picture of what the program shows, and the program is not run.
//
// Loaded deferred from the page's head, it starts the downloads that the
// first picture waits for (the images, and the WebAssembly, compiled as it
// arrives) while the program's own script is still on its way; the program
// starts once that script has run, and the page's other scripts come after
// its first picture.
'use strict';

(function () {
  const script = document.currentScript;
  const program = script.dataset.program;
  const imageNames = script.dataset.images.split(' ');
  const droppedImageName = script.dataset.droppedImage;
  const laterScripts = script.dataset.afterFirstPicture.split(' ');
  // The buffers that the program's display mode asks for.
  const contextAttributes = JSON.parse(document.getElementById('canvas').dataset.context);
  const ending = document.getElementById('ending');
  const status = document.getElementById('status');
  const output = document.getElementById('output');
  const notice = document.getElementById('notice');
  const loading = document.getElementById('loading');

  // Keys that the browser would otherwise use to scroll or activate.
  const programKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ',
    'PageUp', 'PageDown', 'Home', 'End']);
  const kNoticeSeconds = 6;

  // The page's inline script has asked for the context already; null here
  // means WebGL is turned off, blocked or missing.
  const hasWebGL = typeof WebGLRenderingContext !== 'undefined' &&
    document.getElementById('canvas').getContext('webgl', contextAttributes) !== null;

  let current = null;  // the running program's module
  let lastImages = null;  // what it was started with, to start it again
  let noticeTimer = 0;

  // The program's WebAssembly, compiled while it downloads, once for every run.
  function compileProgram() {
    return fetch(`${program}.wasm`).then((response) =>
      WebAssembly.compileStreaming(response.clone())
        // A server that does not call it application/wasm: compiled once it is all here.
        .catch(() => response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes))));
  }

  // The images as the server has them now; a missing one is left out, and the
  // program reports it as on the desktop. Beside the images the build puts a
  // compressed copy of the page's images ("masking-images.tar.gz"), a tenth of
  // their size and one request over a slow link. An image in it stands in for
  // the image only while it is a copy of what the server holds: the image is
  // no newer (Last-Modified) and has as many bytes (Content-Length). A replaced
  // image is therefore always what runs.
  function fetchImages() {
    const copies = fetch(`${program}-images.tar.gz`).then(unpackedCopies, () => null);
    return Promise.all(imageNames.map((name) => fetchImage(name, copies))).then((images) =>
      new Map(imageNames.map((name, i) => [name, images[i]]).filter(([, bytes]) => bytes)));
  }

  async function fetchImage(name, copies) {
    let plain;
    try {
      plain = await fetch(name, { method: 'HEAD', cache: 'no-cache' });
    } catch {
      // Offline: what the service worker kept, the image itself if it has it.
      return (await bytesOf(fetch(name))) ?? (await copies)?.images.get(name) ?? null;
    }
    if (!plain.ok) {
      return null;
    }
    const copy = await copies;
    const bytes = copy?.images.get(name);
    const modified = (response) => Date.parse(response.headers.get('Last-Modified'));
    if (bytes && Number(plain.headers.get('Content-Length')) === bytes.length &&
        modified(plain) <= modified(copy.response)) {
      return bytes;
    }
    return bytesOf(fetch(name, { cache: 'no-cache' }));
  }

  async function bytesOf(responding) {
    try {
      const response = await responding;
      return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
    } catch {
      return null;
    }
  }

  // The copy's images by name, with its response; null for none, a broken
  // one, or a browser without DecompressionStream.
  async function unpackedCopies(response) {
    if (!response.ok) {
      return null;
    }
    try {
      const stream = response.body.pipeThrough(new DecompressionStream('gzip'));
      return { response, images: tarFiles(new Uint8Array(await new Response(stream).arrayBuffer())) };
    } catch {
      return null;
    }
  }

  // The files of a tar archive (ustar, as the build writes it), by name: each
  // a 512-byte header (the name, then the size in octal at 124) and its bytes,
  // padded to 512; two empty blocks end it.
  function tarFiles(archive) {
    const text = (start, length) => new TextDecoder()
      .decode(archive.subarray(start, start + length)).split('\0')[0];
    const files = new Map();
    for (let at = 0; at + 512 <= archive.length && archive[at] !== 0;) {
      const size = parseInt(text(at + 124, 12), 8);
      if (!(size >= 0)) {
        break;
      }
      files.set(text(at, 100), archive.subarray(at + 512, at + 512 + size));
      at += 512 + Math.ceil(size / 512) * 512;
    }
    return files;
  }

  // Each run draws into a canvas of its own, with a fresh GL context, made
  // here rather than in the middle of the program's start-up (the page made
  // the first one as it was read).
  function freshCanvas() {
    const old = document.getElementById('canvas');
    const canvas = old.cloneNode(false);
    canvas.width = Math.round(innerWidth * (devicePixelRatio || 1));
    canvas.height = Math.round(innerHeight * (devicePixelRatio || 1));
    old.replaceWith(canvas);
    canvas.focus();
    return canvas;
  }

  function showEnding(code, lines) {
    loading.hidden = true;
    status.textContent = `${program} ended with exit status ${code}`;
    output.textContent = lines.join('\n');
    ending.hidden = false;
  }

  function say(line, seconds) {
    clearTimeout(noticeTimer);
    notice.textContent = line;
    notice.hidden = false;
    if (seconds) {
      noticeTimer = setTimeout(() => { notice.hidden = true; }, seconds * 1000);
    }
  }

  // Starts the program at once, so that its WebAssembly compiles while the
  // images (a Map, or the promise of one) are still on their way; main waits
  // for them. The GL context is made first and the program set up in a task
  // of its own, so that neither holds up a phone's page for long.
  function run(images, canvas = freshCanvas()) {
    current?.stop?.();
    let context = canvas.getContext('webgl', contextAttributes);
    if (context?.isContextLost()) {  // lost before the program ever ran
      canvas = freshCanvas();
      context = canvas.getContext('webgl', contextAttributes);
    }
    lastImages = images;
    ending.hidden = true;
    loading.hidden = false;
    loading.removeAttribute('aria-hidden');
    const lines = [];
    const module = {
      canvas,
      preinitializedWebGLContext: context ?? undefined,
      ended: false,
      print(line) {
        console.log(line);
        lines.push(line);
      },
      printErr(line) {
        console.warn(line);
      },
      preRun: [() => {
        module.addRunDependency('images');
        Promise.resolve(images).then((arrived) => {
          module.files = arrived;
          // main in a task of its own, apart from the WebAssembly's set-up.
          setTimeout(() => module.removeRunDependency('images'));
        });
      }],
      instantiateWasm(imports, receiveInstance) {
        compiled.then((wasm) => WebAssembly.instantiate(wasm, imports))
          .then((instance) => receiveInstance(instance))
          .catch((error) => console.error(`${program} did not start: ${error}`));
        return {};
      },
      onRuntimeInitialized() {
        // The first frame is drawn in the next animation frame; after it, the
        // page's controls and the site's offline copy can come without
        // slowing this start.
        requestAnimationFrame(() => requestAnimationFrame(() => {
          loading.setAttribute('aria-hidden', 'true');  // covered now
          loadLaterScripts();
        }));
      },
      onExit(code) {
        module.ended = true;
        if (current === module) {
          showEnding(code, lines);
        }
      },
    };
    canvas.addEventListener('webglcontextlost', (event) => contextLost(event, module));
    current = module;
    setTimeout(() => {
      if (current === module) {
        createProgram(module);
      }
    });
  }

  // A program that has ended keeps its last picture; a running one is stopped
  // at once, before its next frame draws into a dead context, and started again.
  function contextLost(event, module) {
    if (module !== current || module.ended) {
      return;
    }
    event.preventDefault();  // lets the browser give this canvas its context back
    module.stop();
    current = null;
    if (canMakeContext()) {
      restart();
      return;
    }
    say(`The GPU context was lost; ${program} starts again when the browser gives it back.`);
    event.target.addEventListener('webglcontextrestored', () => {
      if (current === null) {
        restart();
      }
    }, { once: true });
  }

  function restart() {
    say(`The GPU context was lost; ${program} started again.`, kNoticeSeconds);
    run(lastImages);
  }

  // Whether the browser would give a new canvas a context now; the probe's
  // own context is given back at once, so that it never pushes out another.
  function canMakeContext() {
    const gl = document.createElement('canvas').getContext('webgl');
    if (!gl || gl.isContextLost()) {
      return false;
    }
    gl.getExtension('WEBGL_lose_context')?.loseContext();
    return true;
  }

  async function runOnFile(file) {
    if (!hasWebGL) {
      showNoWebGL();
      return;
    }
    let bytes;
    if (/\.tga$/i.test(file.name)) {
      bytes = new Uint8Array(await file.arrayBuffer());
    } else {
      try {
        bytes = await window.pictureToTga(file);
      } catch (error) {
        say(`Cannot show ${file.name}: ${error.message}.`, kNoticeSeconds);
        return;  // the picture on screen stays
      }
    }
    run(new Map([[droppedImageName, bytes]]));
  }

  // The touch buttons, the game controller, the full-screen button and the
  // offline copy, in order, once: nothing of them is needed for a first picture.
  function loadLaterScripts() {
    for (const source of laterScripts.splice(0)) {
      const later = document.createElement('script');
      later.src = source;
      later.async = false;
      document.head.append(later);
    }
  }

  function showNoWebGL() {
    document.documentElement.classList.add('no-webgl');
    const why = document.getElementById('no-webgl');
    why.hidden = false;
    // Said again, for a screen reader, each time a picked file cannot run.
    why.firstElementChild.replaceWith(why.firstElementChild.cloneNode(true));
  }

  window.addEventListener('keydown', (event) => {
    if (programKeys.has(event.key) && !event.target.closest?.('button, input, a')) {
      event.preventDefault();
    }
  });

  if (droppedImageName) {
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', (event) => {
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (file) {
        runOnFile(file);
      }
    });
    const picker = document.getElementById('picture-file');
    document.getElementById('open-picture').addEventListener('click', () => picker.click());
    picker.addEventListener('change', () => {
      const file = picker.files[0];
      picker.value = '';  // the same file picked again runs again
      if (file) {
        runOnFile(file);
      }
    });
  }

  if (!hasWebGL) {
    showNoWebGL();
    loadLaterScripts();
    return;
  }
  const compiled = compileProgram();
  const images = fetchImages();
  // The program's script is next in line; the program starts as soon as it
  // has run, not after the page's controls.
  document.querySelector(`script[src="${program}.js"]`).addEventListener('load', () => {
    const canvas = document.getElementById('canvas');
    canvas.focus();
    run(images, canvas);
  });
})();
