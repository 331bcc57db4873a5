// The guide's live room: the real masking program, built for the browser,
// runs here as on masking.html, on a 640 x 480 screen of its own, and a
// FrameRecorder (frame.js) keeps its frame after each step. The overlay's
// passes are the frame's blended primitives (the room's are not), and the
// four panels of section 3's table are the frame at four of its steps: the
// room alone, before the first pass; after the mask pass; what the add pass
// adds (that pass drawn again onto the frame as the mask pass left it, with
// its source factor and GL_ZERO: its source term alone); and after the add
// pass, the final picture. Nothing in them is drawn by the page.
//
// The room's keys, its touch buttons and a game controller reach the
// program by the same path as on masking.html (virtual-keys.js and GLUT's
// key callbacks), as long as the panels or the buttons have the focus; only
// the keys that the room uses are the room's, so that Tab, Escape and the
// page's scrolling keys stay the page's. Each pass's blend factors can be
// changed for this copy of the frame: the program still asks for its own,
// and the recorder swaps them for the chosen ones while the pass draws.
import * as runner from '../program-pages/runner.js';
import { FrameRecorder } from './frame.js';
import { kBlendFactors, nameOf } from './gl-names.js';

const room = document.getElementById('live-room');
const imageNames = room.dataset.images.split(' ');
// Nothing of these is needed for the room's first frame: the modules of its
// touch buttons and controller, the site's offline copy and the guide's
// other live parts (section 3's inspector among them) are asked for once
// that frame is on screen, as on masking.html, or once
// the room cannot come; or at the page's first idle time where the room is
// not on its way then, or a few seconds after it where it is. On a phone's
// link they would share the bandwidth with the room's own files.
const controlModules = ['input/virtual-keys.js', 'input/touch-keys.js', 'input/gamepad-keys.js'];
const laterModules = ['offline/offline.js',
  ...(room.dataset.later?.split(' ').filter(Boolean) ?? [])];
const table = document.querySelector('table.live-room');
const status = document.getElementById('room-status');
const controls = document.getElementById('room-controls');
const kWidth = 640;
const kHeight = 480;
// The panels of section 3's table, in its order.
const kPanels = ['scene', 'afterMask', 'added', 'final'];
// The keys that the room uses; any other is the page's.
const roomKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ']);
const kGlZero = 0;
// How long after the page's first idle time the later parts wait for a room
// on its way: some need no room (section 1's picture, the offline copy).
const kLaterPartsWait = 5000;  // ms

const listeners = [];
let lastFrame = null;
let panels = [];  // the table's canvases, by kPanels
let canvas = null;  // the program's window
let context = null;
let recorder = null;
let module = null;  // the run, while there is one
let programLoaded = false;
let everDrawn = false;
let lost = false;
let roomComing = false;  // from its GL context until it draws or will not
let labels = '';
let downloads = null;  // the program's module, WebAssembly and images, on their way

// The frame at the panels' steps: the room alone is the frame before the
// first blended primitive, each pass's is the frame after it.
function panelSteps(steps) {
  const first = steps.findIndex((step) => step.blendedIndex === 0);
  const second = steps.findIndex((step) => step.blendedIndex === 1);
  if (first < 1 || second < 0) {
    return null;
  }
  return { scene: steps[first - 1], afterMask: steps[first], add: steps[second],
    final: steps[steps.length - 1] };
}

// What the add pass adds: in the frame's own GL, the pass again onto the
// frame as the mask pass left it, with its source factor and GL_ZERO.
const addedPanel = {
  drawn(step, frames) {
    if (step.blendedIndex === 0) {
      frames.copyWindowInto(frames.picture('added'));
    } else if (step.blendedIndex === 1) {
      frames.replay(step, frames.picture('added'), { blend: [step.blendFactors[0], kGlZero] });
    }
  },
  frameDone(frame, frames) {
    const at = panelSteps(frame.steps);
    if (!at) {
      return;
    }
    frames.show(at.scene.picture, panels[0]);
    frames.show(at.afterMask.picture, panels[1]);
    frames.show(frames.picture('added'), panels[2]);
    frames.show(at.final.picture, panels[3]);
    if (!everDrawn) {
      everDrawn = true;
      showLive();
    }
    if (lost) {
      lost = false;
      say('The GPU context came back, and the live room with it: the panels are the masking ' +
        'program\'s frame again.');
    }
    describePanels(at);
    lastFrame = frame;
    for (const listener of listeners) {
      listener(frame);
    }
  },
};

// Each panel says what it shows, and the third panel's caption names the
// source factor that it is drawn with.
function describePanels(at) {
  const colour = at.add.primitive.colour;
  const night = colour[0] === 0 && colour[2] === 0;
  const other = recorder.choices.blend.some(Boolean);
  const source = nameOf(kBlendFactors, at.add.blendFactors[0]);
  const says = [
    'the room alone, before the overlay',
    'the room after the mask pass',
    `what the add pass adds: the crosshair image × ${source}, its source term`,
    'after the add pass: the final picture',
  ];
  const said = `${says.join('|')}|${night}|${other}`;
  if (said === labels) {
    return;
  }
  labels = said;
  const how = `, with night vision ${night ? 'on' : 'off'}${other ? ', with other blend factors' : ''}.`;
  for (const [i, panel] of panels.entries()) {
    panel.setAttribute('aria-label', `Live, as the masking program draws it: ${says[i]}${how}`);
  }
  const caption = table.querySelector('.added-caption');
  if (caption) {
    caption.textContent = source === 'GL_ONE' ? 'The crosshair image, as pass 2 adds it'
      : `What pass 2 adds: the crosshair image × ${source}`;
  }
}

// The panels take the stills' places, and the room's controls show.
function showLive() {
  const stills = table.querySelectorAll('img');
  for (const [i, panel] of panels.entries()) {
    stills[i].hidden = true;
    stills[i].after(panel);
  }
  // The third panel's caption follows the add pass's source factor.
  const captions = [...table.querySelectorAll('th, td')].filter((cell) => !cell.querySelector('img'));
  captions[2]?.querySelector('strong')?.classList.add('added-caption');
  table.classList.add('running');
  table.tabIndex = 0;
  table.setAttribute('aria-label', 'The live room: with it focused, the arrow keys walk ' +
    'and turn and space switches night vision, in all four panels; Tab leaves it.');
  controls.hidden = false;
  roomComing = false;
  say('Live: the panels above are the masking program\'s frame, read at each pass.');
  letStillsCome();
  // The rest once this first frame is on screen (this runs in its animation
  // frame), as asking takes a phone's main thread a while.
  setTimeout(loadLaterModules);
}

// The stills of the room's frames have waited for it (room-first.js).
function letStillsCome() {
  document.documentElement.classList.remove('room-first');
}

function loadLaterModules() {
  runner.loadLater(controlModules, sayNotStarted);
  runner.loadLater(laterModules, sayNotStarted);
}

// A live part whose module does not come (the connection gone before it,
// and no offline copy yet) or does not run says so in its own status line,
// by its name where the line is not in the part's own box.
function sayNotStarted(name, came) {
  for (const line of document.querySelectorAll(`[data-module="${name}"]`)) {
    const part = line.dataset.part ?? 'This live part';
    line.hidden = false;
    line.textContent = came ? `${part} could not start in this browser.` :
      `${part} did not download: reload the page when you are online to have it.`;
  }
}

function say(line) {
  status.textContent = line;
}

function failed(reason) {
  say(`The live room could not start: ${reason}. Reload the page, or go online and ` +
    'reload it; the pictures above are stills of the program\'s frame.');
  roomNotComing();
}

// The room will not draw, or not for now: it could not start, its program
// ended, or its context was lost. Its stills stand in for it, and the later
// parts come without it (after its first frame, both have already).
function roomNotComing() {
  roomComing = false;
  letStillsCome();
  loadLaterModules();
}

// The program runs once its module is here and while its context is: one
// run at a time, whatever the order in which the module, a lost context and
// a restored one come.
function runWhenReady() {
  if (!programLoaded || context.isContextLost()) {
    return;
  }
  module?.stop();
  recorder.reset();
  lastFrame = null;
  module = runner.start({
    program: 'masking',
    create: downloads.program,
    canvas,
    context,
    compiled: downloads.compiled,
    images: downloads.images,
    more: {
      isProgramKey: (event) => roomKeys.has(event.key) && !event.ctrlKey && !event.altKey &&
        !event.metaKey && isRoomArea(event),
      screen: { width: kWidth, height: kHeight },
      frameWatcher: recorder.watcher,
    },
    on: {
      exit(code) {
        say(`The masking program ended with exit status ${code}; reload the page to start it again.`);
        roomNotComing();
      },
      failed,
    },
  });
  recorder.attach(module);
}

let isRoomArea = () => false;

let images = null;  // the program's images as it got them, by name, once here

function start() {
  downloads.images.then((arrived) => { images = arrived; }, () => {});
  canvas = document.getElementById('canvas');
  const attributes = JSON.parse(canvas.dataset.context);
  context = typeof WebGLRenderingContext === 'undefined' ? null :
    canvas.getContext('webgl', attributes);
  if (!context) {
    say('The live room needs WebGL, which this browser has turned off or does not have: ' +
      'the pictures above are stills of the program\'s frame. Turn WebGL on in the ' +
      'browser\'s settings, or open this page in another browser.');
    roomNotComing();
    return;
  }
  roomComing = true;
  recorder = new FrameRecorder(context, kWidth, kHeight);
  recorder.hooks.push(addedPanel);
  panels = kPanels.map(() => {
    const panel = document.createElement('canvas');
    panel.width = kWidth;
    panel.height = kHeight;
    panel.setAttribute('role', 'img');
    panel.getContext('2d', { alpha: false });  // made now, not in the first frame
    return panel;
  });
  isRoomArea = runner.keysFor(table, canvas);
  window.addEventListener('keydown', (event) => {
    if (roomKeys.has(event.key) && module && !module.ended && isRoomArea(event) &&
        !event.ctrlKey && !event.altKey && !event.metaKey) {
      event.preventDefault();  // the room's, not the page's scrolling
    }
  });
  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();  // lets the browser give the context back
    module?.stop();
    module = null;
    lost = true;
    roomNotComing();
    say('The GPU context was lost; the live room starts again when the browser gives it back.');
  });
  canvas.addEventListener('webglcontextrestored', runWhenReady);
  downloads.program.then(() => {
    programLoaded = true;
    runWhenReady();
  }, (failure) => failed(failure.message));
}

// The text first. The room's files are on their way (its images and
// WebAssembly since the page's body began; this module runs once its text is
// on screen), and its GL context (a long task on a phone) and program come
// once the reader comes within a screen of it: a reader who never gets there
// costs the phone nothing more. The site's offline copy comes just after the
// room's first frame, or, where the room is not starting, once the page has
// loaded and is idle; where it is, they would share a slow link with its
// files, and come at most kLaterPartsWait after that.
function begin() {
  downloads = {
    program: runner.loadProgram('masking'),
    compiled: runner.compile('masking'),
    images: runner.fetchImages('masking', imageNames),
  };
  for (const download of Object.values(downloads)) {
    download.catch(() => {});  // each failure is the run's to report
  }
  // Within a screen of the room already (the page opened at it): it starts
  // now, not once an observer has had a frame to say so.
  const box = table.getBoundingClientRect();
  if (box.bottom > -innerHeight && box.top < 2 * innerHeight) {
    start();
  } else {
    letStillsCome();  // the room is out of sight: its stills take nothing from it
    const near = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) {
        near.disconnect();
        setTimeout(start);
      }
    }, { rootMargin: '100% 0px' });
    near.observe(table);
  }
  const whenIdle = window.requestIdleCallback ?? ((work) => setTimeout(work));
  const idle = () => whenIdle(() => {
    if (roomComing) {
      setTimeout(loadLaterModules, kLaterPartsWait);
    } else {
      loadLaterModules();
    }
  });
  if (document.readyState === 'complete') {
    idle();
  } else {
    window.addEventListener('load', idle, { once: true });
  }
}
begin();

export const liveRoom = {
  width: kWidth,
  height: kHeight,
  panels: () => panels,
  recorder: () => recorder,
  // From a lost context until the first frame after it comes back: the
  // recorder's pictures went with the context, and read as black. The
  // context is lost a task before its event says so.
  lost: () => lost || (context?.isContextLost() ?? false),
  // The images that the program read, by name, as bytes: its files.
  files: () => images,
  panelSteps,
  // After each frame, once its panels show it; at once with the last frame,
  // for a part that comes after the room's first frame.
  onFrame(listener) {
    listeners.push(listener);
    if (lastFrame) {
      listener(lastFrame);
    }
  },
  // [source, destination] for a pass (0 or 1), or null for the program's own.
  chooseFactors(index, factors) {
    recorder?.chooseBlend(index, factors);
    module?.redisplay?.();
  },
  redraw() {
    module?.redisplay?.();
  },
};
