// The guide's live room: the real masking program, built for the browser,
// runs here as on masking.html, on a 640 x 480 screen of its own, and the
// page watches its frame being built (gl.js's frame watcher). The overlay's
// passes are the frame's blended primitives (the room's are not): just
// before the first, the frame holds the room alone; after each, the frame
// is taken again. Each pass is also drawn once more, unblended: in white,
// into a framebuffer of the page's, for the texels as the pass samples them;
// and the add pass in its own colour, into the window once the final
// picture has been taken, for what it adds. The four panels of section 3's
// table are those pictures; nothing in them is drawn by the page. The room's
// keys, its touch buttons and a game controller reach the program by the
// same path as on masking.html (virtual-keys.js and GLUT's key callbacks),
// as long as the panels or the buttons have them. Each pass's blend factors
// can be changed for this copy of the frame: the program still asks for its
// own, and the page swaps them for the chosen ones while the pass draws.
import * as runner from '../program-pages/runner.js';

const room = document.getElementById('live-room');
const imageNames = room.dataset.images.split(' ');
// The room's touch buttons and controller, and the site's offline copy:
// nothing of them is needed for the room's first frame.
const laterModules = ['input/virtual-keys.js', 'input/touch-keys.js', 'input/gamepad-keys.js',
  'offline/offline.js'];
const table = document.querySelector('table.live-room');
const status = document.getElementById('room-status');
const controls = document.getElementById('room-controls');
const kWidth = 640;
const kHeight = 480;
// The stages of the frame that the panels show, in the table's order.
const kStages = [
  { name: 'scene', says: 'the room alone, before the overlay' },
  { name: 'afterMask', says: 'the room after the mask pass: the room times the mask' },
  { name: 'crosshairAdded', says: 'the crosshair image, as the add pass adds it' },
  { name: 'final', says: 'after the add pass: the final picture' },
];
// Keys that the page would otherwise scroll with, while the room has them.
const roomKeys = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ']);

const frame = {
  width: kWidth,
  height: kHeight,
  colour: [1, 1, 1, 1],  // the current colour that the overlay is drawn in
  factors: [null, null],  // each pass's [source, destination], as drawn
  ownFactors: [null, null],  // as the program asked for them
  // RGBA at (x, y), from the top left, as the last frame had them: the
  // scene, after the mask pass, the final colour, and the texels that the
  // two passes sampled there.
  pixelAt: null,
};
const chosen = [null, null];  // the factors that stand in for the program's own
const listeners = [];
let panels = [];
let canvas = null;  // the program's window
let context = null;
let module = null;
let drawn = false;
let addedColour = null;  // the colour in which the crosshair's panel was last drawn
let labels = '';
let downloads = null;  // the program's script, WebAssembly and images, on their way
let frames = 0;  // drawn so far
let settling = 0;
const kSettled = 100;  // ms without a frame after which the room stands still

function drawNextFrame() {
  module?.redisplay?.();
}

// The frame watcher; `pass` counts the overlay's passes in this frame.
let pass = 0;
let kept = null;  // the page's framebuffers (keep() makes them)
const watcher = {
  drawing(primitive) {
    if (!primitive.blending) {
      return;
    }
    const index = pass++;
    if (index === 0) {
      take(0, kept.scene);
    }
    frame.ownFactors[index] = primitive.blendFactors;
    frame.factors[index] = chosen[index] ?? frame.ownFactors[index];
    context.blendFunc(...frame.factors[index]);
  },
  drawn(primitive) {
    if (!primitive.blending) {
      return;
    }
    const gl = context;
    const index = pass - 1;
    take(index === 0 ? 1 : 3, index === 0 ? kept.afterMask : kept.final);
    frame.colour = primitive.colour;
    gl.disable(gl.BLEND);
    replayInto(kept.texels[index], () => primitive.drawAgain([1, 1, 1, 1]));
    // What the add pass adds, which changes only with its colour: the pass
    // drawn again, unblended, into the window, once the final picture has
    // been taken from it (nothing reads the window after that: the page
    // shows the panels, and the next frame starts with a clear).
    if (index === 1 && String(frame.colour) !== addedColour) {
      addedColour = String(frame.colour);
      primitive.drawAgain();
      panels[2].getContext('2d', { alpha: false }).drawImage(canvas, 0, 0);
    }
    gl.enable(gl.BLEND);
    gl.blendFunc(...frame.ownFactors[index]);
  },
  frameDone() {
    pass = 0;
    ++frames;
    if (!drawn) {
      drawn = true;
      showLive();
    }
    describePanels();
    // The numbers come after the panels, once the room has stood still
    // for a moment: a held key's frames are not held up by them.
    clearTimeout(settling);
    settling = setTimeout(() => kept.copy(() => {
      for (const listener of listeners) {
        listener(frame);
      }
    }), kSettled);
  },
};

// The program's window as it stands, into a panel, and into one of the
// page's framebuffers, where the inspector reads its pixels.
function take(index, into) {
  panels[index].getContext('2d', { alpha: false }).drawImage(canvas, 0, 0);
  onTheUnitOfThePage(() => {
    context.bindTexture(context.TEXTURE_2D, into.texture);
    context.copyTexSubImage2D(context.TEXTURE_2D, 0, 0, 0, 0, 0, kWidth, kHeight);
  });
}

function replayInto(target, draw) {
  const gl = context;
  gl.bindFramebuffer(gl.FRAMEBUFFER, target.framebuffer);
  draw();  // the overlay's quad covers the whole screen: nothing to clear
  gl.bindFramebuffer(gl.FRAMEBUFFER, null);
}

const whenIdle = window.requestIdleCallback ?? ((work) => setTimeout(work));

// The page's textures are bound on texture unit 1, which the programs
// never use, so that the program's binding on unit 0 stays as it left it.
function onTheUnitOfThePage(work) {
  context.activeTexture(context.TEXTURE1);
  work();
  context.activeTexture(context.TEXTURE0);
}

// Framebuffers of the page's, each with a texture: the screen's size for
// the frame's stages and the passes' texels, kept until the next frame;
// and one of five pixels into which a pixel of five of them is gathered,
// to read them all at once. Once the room stands still, all five are read
// whole, and any pixel of them is at hand at once; the texels, which are
// the same in every frame (the overlay's quad and images do not change),
// only the first time.
function keep(gl) {
  const framebuffer = (width, height) => {
    const texture = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, texture);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
    const made = gl.createFramebuffer();
    gl.bindFramebuffer(gl.FRAMEBUFFER, made);
    gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return { framebuffer: made, texture };
  };
  let made;
  onTheUnitOfThePage(() => {
    made = {
      scene: framebuffer(kWidth, kHeight),
      afterMask: framebuffer(kWidth, kHeight),
      final: framebuffer(kWidth, kHeight),
      texels: [framebuffer(kWidth, kHeight), framebuffer(kWidth, kHeight)],
      gathered: framebuffer(5, 1),
    };
  });
  const sources = [made.scene, made.afterMask, made.final, ...made.texels];
  const names = ['scene', 'afterMask', 'final', 'maskTexel', 'crosshairTexel'];
  let copies = null;  // each source's RGBA, bottom row first, and the frame they are of
  // One source a task, while the page is idle, so that a key pressed
  // meanwhile waits for one read at most; `then` once all are read.
  made.copy = (then) => {
    copies ??= {
      frame: -1,
      pixels: sources.map(() => new Uint8Array(kWidth * kHeight * 4)),
      read: new Set(),  // the texels' sources, once read
    };
    const of = frames;
    const left = [...sources.keys()].filter((i) => !copies.read.has(i));
    const next = () => {
      if (frames !== of) {
        return;  // a newer frame is copied once it has settled
      }
      const i = left.shift();
      if (i === undefined) {
        copies.frame = of;
        then();
        return;
      }
      gl.bindFramebuffer(gl.FRAMEBUFFER, sources[i].framebuffer);
      gl.readPixels(0, 0, kWidth, kHeight, gl.RGBA, gl.UNSIGNED_BYTE, copies.pixels[i]);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      if (made.texels.includes(sources[i])) {
        copies.read.add(i);
      }
      whenIdle(next);
    };
    whenIdle(next);
  };
  frame.pixelAt = (x, y) => {
    if (copies?.frame === frames) {
      const at = ((kHeight - 1 - y) * kWidth + x) * 4;
      return Object.fromEntries(names.map((name, i) =>
        [name, [...copies.pixels[i].subarray(at, at + 4)]]));
    }
    const pixels = new Uint8Array(sources.length * 4);
    onTheUnitOfThePage(() => {
      gl.bindTexture(gl.TEXTURE_2D, made.gathered.texture);
      for (const [i, source] of sources.entries()) {
        gl.bindFramebuffer(gl.FRAMEBUFFER, source.framebuffer);
        gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, i, 0, x, kHeight - 1 - y, 1, 1);
      }
    });
    gl.bindFramebuffer(gl.FRAMEBUFFER, made.gathered.framebuffer);
    gl.readPixels(0, 0, sources.length, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    return Object.fromEntries(names.map((name, i) => [name, [...pixels.subarray(i * 4, i * 4 + 4)]]));
  };
  return made;
}

function describePanels() {
  const night = frame.colour[0] === 0 && frame.colour[2] === 0;
  const said = `, with night vision ${night ? 'on' : 'off'}` +
    `${chosen.some(Boolean) ? ', with other blend factors' : ''}.`;
  if (said !== labels) {
    labels = said;
    for (const [i, panel] of panels.entries()) {
      panel.setAttribute('aria-label',
        `Live, as the masking program draws it: ${kStages[i].says}${said}`);
    }
  }
}

// The panels take the stills' places, and the room's controls show.
function showLive() {
  for (const [i, canvas] of panels.entries()) {
    const still = table.querySelectorAll('img')[i];
    still.hidden = true;
    still.after(canvas);
  }
  table.classList.add('running');
  table.tabIndex = 0;
  table.setAttribute('aria-label', 'The live room: with it focused, the arrow keys walk ' +
    'and turn and space switches night vision, in all four panels.');
  controls.hidden = false;
  status.textContent = 'Live: the panels above are the masking program\'s frame, read at each pass.';
  letStillsCome();
  loadLaterModules();
}

// The stills of the room's frames have waited for it (guide-room-first.js).
function letStillsCome() {
  document.documentElement.classList.remove('room-first');
}

function loadLaterModules() {
  runner.loadLater(laterModules);
}

function say(line) {
  status.textContent = line;
}

function failed(reason) {
  say(`The live room could not start: ${reason}. Reload the page, or go online and ` +
    'reload it; the pictures above are stills of the desktop program.');
  letStillsCome();
  loadLaterModules();
}

function start() {
  canvas = document.getElementById('canvas');
  const attributes = JSON.parse(canvas.dataset.context);
  context = typeof WebGLRenderingContext === 'undefined' ? null :
    canvas.getContext('webgl', attributes);
  if (!context) {
    say('The live room needs WebGL, which this browser has turned off or does not have: ' +
      'the pictures above are stills of the desktop program. Turn WebGL on in the ' +
      'browser\'s settings, or open this page in another browser.');
    letStillsCome();
    loadLaterModules();
    return;
  }
  panels = kStages.map(() => {
    const panel = document.createElement('canvas');
    panel.width = kWidth;
    panel.height = kHeight;
    panel.setAttribute('role', 'img');
    panel.getContext('2d', { alpha: false });  // made now, not in the first frame
    return panel;
  });
  const isRoomArea = runner.keysFor(table, canvas);
  // Escape is the page's here: the room goes on.
  const isProgramKey = (event) => event.key !== 'Escape' && isRoomArea(event);
  window.addEventListener('keydown', (event) => {
    if (roomKeys.has(event.key) && isProgramKey(event)) {
      event.preventDefault();
    }
  });
  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    module?.stop();
    say('The GPU context was lost; the live room starts again when the browser gives it back.');
  });
  canvas.addEventListener('webglcontextrestored', () => run(canvas, isProgramKey));
  downloads.program.then(() => run(canvas, isProgramKey), (failure) => failed(failure.message));
}

function run(canvas, isProgramKey) {
  kept = keep(context);
  addedColour = null;
  pass = 0;
  module = runner.start({
    program: 'masking',
    create: downloads.program,
    canvas,
    context,
    compiled: downloads.compiled,
    images: downloads.images,
    more: { isProgramKey, screen: { width: kWidth, height: kHeight }, frameWatcher: watcher },
    on: {
      exit(code) {
        say(`The masking program ended with exit status ${code}; reload the page to start it again.`);
      },
      failed,
    },
  });
}

// The text first. The room's downloads start once the page has been read
// (this script runs once its text is on screen), and its GL context (a
// long task on a phone) and program once the reader comes within a screen
// of it: a reader who never gets there costs the phone nothing more. The
// site's offline copy comes with the room's first frame, or once the page
// has loaded and is idle, whichever is first.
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
  const idle = () => whenIdle(loadLaterModules);
  if (document.readyState === 'complete') {
    idle();
  } else {
    window.addEventListener('load', idle, { once: true });
  }
}
begin();

export const liveRoom = {
  frame,
  panels: () => panels,
  onFrame(listener) {
    listeners.push(listener);
  },
  // [source, destination] for a pass (0 or 1), or null for the program's own.
  chooseFactors(index, factors) {
    chosen[index] = factors;
    drawNextFrame();
  },
};
