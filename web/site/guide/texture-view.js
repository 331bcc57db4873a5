// Section 1's picture: the real texture program, built for the browser,
// runs beside the file reader as texture.html runs it, on a 640 x 480
// screen of its own (the room's size: the program draws its square for a
// square window, so that it stretches to 4:3 as on a desktop monitor of
// that shape). It shows the site's Image.tga until a file that the loader
// loads is opened in the reader (tga-file.js), then that file as its
// Image.tga; a file that the loader refuses leaves the picture as it was.
// A FrameRecorder keeps its frame, and the panel is the frame's last step.
//
// Any pixel of the panel can be traced (history.js) to the texels that
// the filter read there and their bytes in the file, which open in the
// reader, marked (showFile). The program has no keys here: Escape, which
// would end it, stays the page's.
//
// Nothing of it is downloaded or started until the section comes within a
// screen of the reader, or a file is opened. Each run has a fresh canvas and
// GL context, and the one before it is given back to the browser at once:
// a context holds the program's texture and the recorder's pictures.
import * as runner from '../program-pages/runner.js';
import { FrameRecorder } from './frame.js';
import { historyOf, historySaid, showHistory } from './history.js';
import { pixelUnder, placeMarker } from './pixel-choice.js';
import { onOpened, showFile } from './tga-file.js';

const kWidth = 640;
const kHeight = 480;
const kImage = 'Image.tga';  // the program's name for the picture it shows
const section = document.getElementById('tga-file');
const figure = document.getElementById('texture-panel');
const panel = figure.querySelector('canvas');
const marker = figure.querySelector('.pixel-marker');
const caption = document.getElementById('texture-caption');
const status = document.getElementById('texture-status');
const tracer = document.getElementById('texture-trace');
const where = document.getElementById('texture-pixel');
const historyBox = document.getElementById('texture-history');
const said = document.getElementById('texture-said');
const contextAttributes = JSON.parse(document.getElementById('texture-canvas').dataset.context);

let downloads = null;  // the program's module and WebAssembly, once asked for
let siteImages = null;  // the site's Image.tga, once asked for
let programLoaded = false;
let wanted = false;  // near the screen, or a file opened
let opened = null;  // the newest file opened that the loader loads: { name, bytes, size }
// The program's run: { canvas, context, recorder, module, name, says (what
// it shows, in words), files (its images, once here), size, drawn, lost }.
let run = null;
let drawn = null;  // what the panel shows, in words
let pixel = { x: kWidth / 2, y: kHeight / 2 };  // from the top left of the screen

function say(line) {
  status.textContent = line;
}

function download() {
  if (downloads) {
    return;
  }
  downloads = {
    program: runner.loadProgram('texture'),
    compiled: runner.compile('texture'),
  };
  for (const promise of Object.values(downloads)) {
    promise.catch(() => {});  // each failure is the run's to report
  }
  downloads.program.then(() => {
    programLoaded = true;
    runWhenReady();
  }, (failure) => failed(failure.message));
}

// The program runs once its module is here and it is wanted: one run at a
// time, on the newest file, whatever the order in which they come.
function runWhenReady() {
  if (!wanted || !programLoaded) {
    return;
  }
  let images;
  let what;
  if (opened) {
    images = new Map([[kImage, opened.bytes]]);
    what = { name: opened.name, size: opened.size, says: `${opened.name} as its Image.tga` };
  } else {
    siteImages ??= runner.fetchImages('texture', [kImage]);
    siteImages.catch(() => {});
    images = siteImages;
    what = { name: kImage, size: null, says: 'the site\'s Image.tga' };
  }
  retire();
  const canvas = freshCanvas();
  const context = canvas.getContext('webgl', contextAttributes);
  if (!context) {
    noWebGL();
    return;
  }
  run = { canvas, context, ...what, files: null, drawn: false, lost: false, wasLost: false };
  Promise.resolve(images).then((files) => {
    if (run?.canvas === canvas) {
      run.files = files;
    }
  }, () => {});
  canvas.addEventListener('webglcontextlost', (event) => contextLost(event, canvas));
  canvas.addEventListener('webglcontextrestored', () => {
    if (run?.canvas === canvas) {
      startOn(images);
    }
  });
  if (!context.isContextLost()) {
    startOn(images);
  }
}

// The run's program on its canvas, with a recorder of its own.
function startOn(images) {
  const current = run;
  current.lost = false;
  current.drawn = false;
  current.recorder = new FrameRecorder(current.context, kWidth, kHeight);
  const printed = [];
  current.module = runner.start({
    program: 'texture',
    create: downloads.program,
    canvas: current.canvas,
    context: current.context,
    compiled: downloads.compiled,
    images,
    more: {
      isProgramKey: () => false,
      screen: { width: kWidth, height: kHeight },
      frameWatcher: current.recorder.watcher,
    },
    on: {
      print: (line) => printed.push(line),
      exit(code) {
        if (run === current) {
          figure.hidden = drawn === null;
          say(`The texture program ended with exit status ${code}` +
            `${printed.length ? ` (${printed.join('; ')})` : ''}; reload the page to start it again.`);
        }
      },
      failed(reason) {
        if (run === current) {
          failed(reason);
        }
      },
    },
  });
  current.recorder.attach(current.module);
  current.recorder.onFrame((frame) => {
    if (run === current) {
      frameDone(current, frame);
    }
  });
}

// A canvas of its own for each run: the page's at first, then a copy of it.
function freshCanvas() {
  const old = document.getElementById('texture-canvas');
  if (!run) {
    return old;
  }
  const canvas = old.cloneNode(false);
  old.replaceWith(canvas);
  return canvas;
}

// The run before is stopped, and its context given back.
function retire() {
  if (!run) {
    return;
  }
  run.module?.stop();
  if (!run.context.isContextLost()) {
    run.context.getExtension('WEBGL_lose_context')?.loseContext();
  }
}

function contextLost(event, canvas) {
  if (run?.canvas !== canvas) {
    return;  // a run before, given back
  }
  event.preventDefault();  // lets the browser give the context back
  run.module?.stop();
  run.module = null;
  run.lost = true;
  run.wasLost = true;
  say('The GPU context was lost; the texture program starts again when the browser gives ' +
    'it back.');
}

function frameDone(current, frame) {
  const last = frame.steps.at(-1);
  if (!last) {
    return;
  }
  current.recorder.show(last.picture, panel);
  if (!current.drawn) {
    current.drawn = true;
    drawn = current.says;
    figure.hidden = false;
    tracer.hidden = false;
    marker.hidden = false;
    const program = document.createElement('code');
    program.textContent = 'texture';
    caption.replaceChildren(program, `, live, on a ${kWidth} × ${kHeight} screen: ` +
      `${current.name}`);
    panel.setAttribute('aria-label', `Live, as the texture program draws it: ${current.name} ` +
      `on its square, stretched to the ${kWidth} × ${kHeight} screen.`);
    say(current.wasLost ? 'The GPU context came back, and the texture program with it.'
      : `Live: the texture program's own frame, showing ${current.says}.`);
  }
  clearTimeout(settling);
  settling = setTimeout(() => trace(), kSettled);
}
// The pixel is traced once the frame has stood still for a moment.
const kSettled = 100;  // ms
let settling = 0;

function failed(reason) {
  say(`The texture program could not start: ${reason}. Reload the page, or go online and ` +
    'reload it.');
  figure.hidden = drawn === null;
}

function noWebGL() {
  run = null;
  figure.hidden = true;
  tracer.hidden = true;
  say('The texture program needs WebGL, which this browser has turned off or does not have; ' +
    'the loader above needs none. Turn WebGL on in the browser\'s settings, or open this page ' +
    'in another browser.');
}

// The chosen pixel's history: the steps of the frame that wrote it, down
// to its texels' bytes in the file, each of which opens in the reader.
function trace({ announce = false } = {}) {
  const recorder = run?.recorder;
  if (!recorder?.steps.length || !run.files || run.lost) {
    return;
  }
  const { files, name, size } = run;
  const history = historyOf(recorder, files, pixel.x, pixel.y);
  placeMarker(marker, panel, pixel.x, pixel.y, kWidth, kHeight);  // before the history, as history.js does
  showHistory(historyBox, history, {
    // The program's Image.tga is the file opened, under its own name.
    onOffset(file, offset, length) {
      const bytes = files.get(file);
      const own = file === kImage;
      showFile(own ? name : file, bytes, { mark: { offset, length },
        size: own ? size ?? bytes.length : bytes.length });
    },
  });
  where.textContent = `(${pixel.x}, ${pixel.y})`;
  if (announce) {
    said.textContent = historySaid(history);
  }
}

function moveTo(x, y, announce) {
  pixel = {
    x: Math.min(kWidth - 1, Math.max(0, Math.floor(x))),
    y: Math.min(kHeight - 1, Math.max(0, Math.floor(y))),
  };
  trace({ announce });
}

function pointAt(event, announce) {
  const { x, y } = pixelUnder(event, panel, kWidth, kHeight);
  moveTo(x, y, announce);
}

// A tap or a click is a choice, and is said; a mouse passing over is not,
// and is traced once an animation frame.
let pointed = null;
panel.addEventListener('pointerdown', (event) => pointAt(event, true));
panel.addEventListener('pointermove', (event) => {
  if (event.pointerType !== 'mouse') {
    return;
  }
  if (!pointed) {
    requestAnimationFrame(() => {
      pointAt(pointed, false);
      pointed = null;
    });
  }
  pointed = event;
});

const kSteps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
figure.addEventListener('keydown', (event) => {
  const step = kSteps[event.key];
  if (!step || event.target !== figure || event.ctrlKey || event.altKey || event.metaKey) {
    return;
  }
  event.preventDefault();
  const by = event.shiftKey ? 10 : 1;
  moveTo(pixel.x + step[0] * by, pixel.y + step[1] * by, true);
});

onOpened({
  opened(name, bytes, size) {
    opened = { name, bytes, size };
    wanted = true;
    download();
    runWhenReady();
  },
  refused(name) {
    if (drawn) {
      say(`The loader does not load ${name}, so the texture program still shows ${drawn}.`);
    }
  },
});

// Started once the reader comes within a screen of the section.
function near() {
  wanted = true;
  download();
  runWhenReady();
}
if (typeof WebGLRenderingContext === 'undefined') {
  noWebGL();
} else if (!wanted) {
  const box = section.getBoundingClientRect();
  if (box.bottom > -innerHeight && box.top < 2 * innerHeight) {
    near();
  } else {
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) {
        observer.disconnect();
        if (!wanted) {
          setTimeout(near);
        }
      }
    }, { rootMargin: '100% 0px' });
    observer.observe(section);
  }
}
