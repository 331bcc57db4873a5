// Runs one of the programs in its page, as a desktop runs it from a folder:
// its images are read into its working folder before main starts, its canvas
// is the whole tab, and when it ends the page says how, with the lines that it
// printed. On the viewer's page a dropped file becomes its "Image.tga" and the
// program runs again; the file never leaves the browser.
'use strict';

(function () {
  const script = document.currentScript;
  const program = script.dataset.program;
  const imageNames = script.dataset.images.split(' ');
  const droppedImageName = script.dataset.droppedImage;
  const ending = document.getElementById('ending');
  const status = document.getElementById('status');
  const output = document.getElementById('output');

  // Keys that the browser would otherwise use to scroll or activate.
  const programKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ',
    'PageUp', 'PageDown', 'Home', 'End']);

  let current = null;  // the running program's module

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

  function run(images) {
    if (current) {
      current.stop();
    }
    ending.hidden = true;
    const lines = [];
    const module = {
      canvas: freshCanvas(),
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
        if (current === module) {
          showEnding(code, lines);
        }
      },
    };
    current = module;
    createProgram(module);
  }

  window.addEventListener('keydown', (event) => {
    if (programKeys.has(event.key)) {
      event.preventDefault();
    }
  });

  if (droppedImageName) {
    window.addEventListener('dragover', (event) => event.preventDefault());
    window.addEventListener('drop', async (event) => {
      event.preventDefault();
      const file = event.dataTransfer.files[0];
      if (file) {
        const bytes = new Uint8Array(await file.arrayBuffer());
        run(new Map([[droppedImageName, bytes]]));
      }
    });
  }

  fetchImages().then(run);
})();
