// Runs one of the programs in its page, as a desktop runs it from a folder:
// its images are read into its working folder before main starts, its canvas
// is the whole tab, and when it ends the page says how, with the lines that it
// printed. On the viewer's page a picked or dropped file becomes its
// "Image.tga" and the program runs again; the file never leaves the browser.
// When the browser takes the GL context away, the program starts again on a
// fresh canvas, as a desktop program would be started again after a GPU reset.
'use strict';

(function () {
  const script = document.currentScript;
  const program = script.dataset.program;
  const imageNames = script.dataset.images.split(' ');
  const droppedImageName = script.dataset.droppedImage;
  const ending = document.getElementById('ending');
  const status = document.getElementById('status');
  const output = document.getElementById('output');
  const notice = document.getElementById('notice');

  // Keys that the browser would otherwise use to scroll or activate.
  const programKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ',
    'PageUp', 'PageDown', 'Home', 'End']);
  const kNoticeSeconds = 6;

  let current = null;  // the running program's module
  let lastImages = null;  // what it was started with, to start it again
  let noticeTimer = 0;

  // A missing image is left out, and the program reports it as on the desktop.
  async function fetchImages() {
    const images = new Map();
    await Promise.all(imageNames.map(async (name) => {
      const response = await fetch(name, { cache: 'no-cache' });
      if (response.ok) {
        images.set(name, new Uint8Array(await response.arrayBuffer()));
      }
    }));
    return images;
  }

  // Each run draws into a canvas of its own, with a fresh GL context.
  function freshCanvas() {
    const canvas = document.createElement('canvas');
    canvas.id = 'canvas';
    canvas.tabIndex = 0;
    document.getElementById('canvas').replaceWith(canvas);
    canvas.focus();
    return canvas;
  }

  function showEnding(code, lines) {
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

  function run(images) {
    if (current) {
      current.stop();
    }
    lastImages = images;
    ending.hidden = true;
    const lines = [];
    const canvas = freshCanvas();
    const module = {
      canvas,
      ended: false,
      print(line) {
        console.log(line);
        lines.push(line);
      },
      printErr(line) {
        console.warn(line);
      },
      preRun: [() => {
        for (const [name, bytes] of images) {
          module.FS.writeFile(name, bytes);
        }
      }],
      onExit(code) {
        module.ended = true;
        if (current === module) {
          showEnding(code, lines);
        }
      },
    };
    canvas.addEventListener('webglcontextlost', (event) => contextLost(event, module));
    current = module;
    createProgram(module);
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
    const bytes = new Uint8Array(await file.arrayBuffer());
    run(new Map([[droppedImageName, bytes]]));
  }

  window.addEventListener('keydown', (event) => {
    if (programKeys.has(event.key)) {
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

  fetchImages().then(run);
})();
