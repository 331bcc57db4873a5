// A program's page: the program fills the tab (runner.js runs it),
// and when it ends the page says how, with the lines that it printed. On the
// viewer's page a picked or dropped file becomes its "Image.tga" and the
// program runs again: a .tga file as it is, so that the loader judges it,
// and any other picture as picture-to-tga.js makes it; the file never leaves
// the browser. A start that cannot happen (its files did not arrive, or
// arrived damaged) says so in one line, with what to try.
// When the browser takes the GL context away, the program starts again on a
// fresh canvas, as a desktop program would be started again after a GPU reset.
// Where the browser has no WebGL at all, the page says so instead, with a
// picture of what the program shows, and the program is not run.
//
// A module of the page's head, it starts the downloads that the first
// picture waits for (the images, and the WebAssembly, compiled as it
// arrives) while the program's own module is still on its way; the program
// starts once that module has run, and the page's other modules come after
// its first picture.
import * as runner from './runner.js';

const { program, title } = document.body.dataset;
const imageNames = document.body.dataset.images.split(' ');
const droppedImageName = document.body.dataset.droppedImage;
// The touch buttons, the game controller, the full-screen button and the
// offline copy: nothing of them is needed for a first picture.
const laterModules = ['input/virtual-keys.js', 'input/touch-keys.js', 'input/gamepad-keys.js',
  'input/full-screen.js', 'offline/offline.js'];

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
const isProgramKey = runner.keysFor();
const kNoticeSeconds = 6;

// The page's inline script has asked for the context already; null here
// means WebGL is turned off, blocked or missing.
const hasWebGL = typeof WebGLRenderingContext !== 'undefined' &&
  document.getElementById('canvas').getContext('webgl', contextAttributes) !== null;

let current = null;  // the running program's module
let lastImages = null;  // what it was started with, to start it again
let noticeTimer = 0;
let compiled = null;
let programModule = null;  // the program's factory, once its module has run
let picks = 0;  // picked or dropped files so far: the newest one wins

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

function showEnding(line, lines = []) {
  loading.hidden = true;
  status.textContent = line;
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
  const module = runner.start({
    program, create: programModule, canvas, context, compiled, images,
    more: { isProgramKey },
    on: {
      print: (line) => lines.push(line),
      firstFrame() {
        // After it, the page's controls and the site's offline copy can
        // come without slowing this start.
        loading.setAttribute('aria-hidden', 'true');  // covered now
        loadLaterModules();
      },
      exit(code) {
        if (current === module) {
          showEnding(`${program} ended with exit status ${code}`, lines);
        }
      },
      failed(reason) {
        if (current === module) {
          showEnding(`${title} could not start: ${reason}. Reload the page, or go online ` +
            'and reload it.');
          loadLaterModules();
        }
      },
    },
  });
  canvas.addEventListener('webglcontextlost', (event) => contextLost(event, module));
  current = module;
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

// A picked or dropped file, once it is read and the program's script has
// run; a newer pick made meanwhile wins, however long this one took.
async function runOnFile(file) {
  const pick = ++picks;
  if (!hasWebGL) {
    showNoWebGL();
    return;
  }
  let bytes;
  try {
    bytes = /\.tga$/i.test(file.name) ? await readTga(file) : await pictureToTga(file);
  } catch (error) {
    if (pick === picks) {
      say(`Cannot show ${file.name}: ${error.message}.`, kNoticeSeconds);
    }
    return;  // the picture on screen stays
  }
  await programModule.catch(() => {});  // a failure is the run's to report
  if (pick === picks) {
    run(new Map([[droppedImageName, bytes]]));
  }
}

// Any other picture, made into a .tga file by a module that only this page
// needs, and only for such a picture.
async function pictureToTga(file) {
  let convert;
  try {
    ({ pictureToTga: convert } = await import('./picture-to-tga.js'));
  } catch {
    throw new Error('this page could not download what reads pictures');
  }
  return convert(file);
}

async function readTga(file) {
  try {
    return await runner.tgaBytes(file);
  } catch {
    throw new Error('this browser cannot read the file');
  }
}

function loadLaterModules() {
  runner.loadLater(laterModules);
}

function showNoWebGL() {
  document.documentElement.classList.add('no-webgl');
  const why = document.getElementById('no-webgl');
  why.hidden = false;
  // Said again, for a screen reader, each time a picked file cannot run.
  why.firstElementChild.replaceWith(why.firstElementChild.cloneNode(true));
}

// The keys go back to the program.
function focusProgram() {
  if (hasWebGL) {
    document.getElementById('canvas').focus();
  }
}

window.addEventListener('keydown', (event) => {
  if (programKeys.has(event.key) && isProgramKey(event)) {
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
  // However the picker closes (a file, or cancelled), the keys are the
  // program's again, not the button's.
  picker.addEventListener('cancel', focusProgram);
  picker.addEventListener('change', () => {
    const file = picker.files[0];
    picker.value = '';  // the same file picked again runs again
    focusProgram();
    if (file) {
      runOnFile(file);
    }
  });
}

if (hasWebGL) {
  compiled = runner.compile(program);
  compiled.catch(() => {});  // a failure is the run's to report
  const images = runner.fetchImages(program, imageNames);
  images.catch(() => {});
  // The program starts as soon as its module has run (or failed to, which
  // the run reports), not after the page's controls, unless a file was
  // picked first.
  programModule = runner.loadProgram(program);
  const startOnce = () => {
    if (picks === 0) {
      const canvas = document.getElementById('canvas');
      canvas.focus();
      run(images, canvas);
    }
  };
  programModule.then(startOnce, startOnce);
} else {
  showNoWebGL();
  loadLaterModules();
}
