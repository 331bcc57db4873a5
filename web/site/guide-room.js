// The guide's live room: the real masking program, built for the browser,
// runs here as on masking.html, on a 640 x 480 screen of its own, and the
// page watches its frame being built (gl.js's frame watcher). The overlay's
// passes are the frame's blended primitives (the room's are not): just
// before the first, the frame holds the room alone; after each, the frame
// is read again; and each pass is drawn once more, unblended, into a
// framebuffer of the page's, which gives the texels as the pass samples them
// (in white) and what the add pass adds (in the frame's own colour). The
// four panels of section 3's table are those readings; nothing in them is
// drawn by the page. The room's keys, its touch buttons and a game
// controller reach the program by the same path as on masking.html
// (virtual-keys.js and GLUT's key callbacks), as long as the panels or the
// buttons have them. Each pass's blend factors can be changed for this copy
// of the frame: the program still asks for its own, and the page swaps them
// for the chosen ones while the pass draws.
'use strict';

window.liveRoom = (function () {
  const runner = window.programRunner;
  const script = document.currentScript;
  const imageNames = script.dataset.images.split(' ');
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
    // RGBA, bottom row first, as GL reads them.
    stages: Object.fromEntries(kStages.map(({ name }) => [name, new Uint8Array(kWidth * kHeight * 4)])),
    colour: [1, 1, 1, 1],  // the current colour that the overlay is drawn in
    factors: [null, null],  // each pass's [source, destination], as drawn
    ownFactors: [null, null],  // as the program asked for them
    texelAt: null,  // (pass, x, y) -> RGBA of the texel that the pass sampled there
  };
  const chosen = [null, null];  // the factors that stand in for the program's own
  const listeners = [];
  let panels = [];
  let context = null;
  let module = null;
  let drawn = false;

  function drawNextFrame() {
    module?.redisplay?.();
  }

  // The frame watcher; `pass` counts the overlay's passes in this frame.
  let pass = 0;
  let replays = null;
  const watcher = {
    drawing() {
      const gl = context;
      if (!gl.isEnabled(gl.BLEND)) {
        return;
      }
      const index = pass++;
      if (index === 0) {
        read(frame.stages.scene);
      }
      frame.ownFactors[index] = [gl.getParameter(gl.BLEND_SRC_RGB), gl.getParameter(gl.BLEND_DST_RGB)];
      frame.factors[index] = chosen[index] ?? frame.ownFactors[index];
      gl.blendFunc(...frame.factors[index]);
    },
    drawn(primitive) {
      const gl = context;
      if (!gl.isEnabled(gl.BLEND)) {
        return;
      }
      const index = pass - 1;
      read(index === 0 ? frame.stages.afterMask : frame.stages.final);
      frame.colour = primitive.colour;
      replays ??= makeReplays(gl);
      gl.disable(gl.BLEND);
      replayInto(replays.texels[index], () => primitive.drawAgain([1, 1, 1, 1]));
      if (index === 1) {
        replayInto(replays.scratch, () => primitive.drawAgain());
        read(frame.stages.crosshairAdded, replays.scratch);
      }
      gl.enable(gl.BLEND);
      gl.blendFunc(...frame.ownFactors[index]);
    },
    frameDone() {
      pass = 0;
      paint();
      for (const listener of listeners) {
        listener(frame);
      }
    },
  };

  // The frame as it stands, from the window or from a framebuffer of the page's.
  function read(into, target = null) {
    const gl = context;
    if (target) {
      gl.bindFramebuffer(gl.FRAMEBUFFER, target);
    }
    gl.readPixels(0, 0, kWidth, kHeight, gl.RGBA, gl.UNSIGNED_BYTE, into);
    if (target) {
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    }
  }

  function replayInto(target, draw) {
    const gl = context;
    gl.bindFramebuffer(gl.FRAMEBUFFER, target);
    draw();  // the overlay's quad covers the whole screen: nothing to clear
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
  }

  // Framebuffers the size of the screen: one per pass for its texels, kept
  // until the next frame so that any pixel's can be read, and one more.
  function makeReplays(gl) {
    const bound = gl.getParameter(gl.TEXTURE_BINDING_2D);
    const framebuffer = () => {
      const texture = gl.createTexture();
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, kWidth, kHeight, 0, gl.RGBA, gl.UNSIGNED_BYTE, null);
      const made = gl.createFramebuffer();
      gl.bindFramebuffer(gl.FRAMEBUFFER, made);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      return made;
    };
    const made = { texels: [framebuffer(), framebuffer()], scratch: framebuffer() };
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.bindTexture(gl.TEXTURE_2D, bound);
    frame.texelAt = (index, x, y) => {
      const texel = new Uint8Array(4);
      gl.bindFramebuffer(gl.FRAMEBUFFER, made.texels[index]);
      gl.readPixels(x, y, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, texel);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      return [...texel];
    };
    return made;
  }

  // Each panel shows its stage as a window shows it: colour, alpha ignored.
  function paint() {
    for (const [i, { name }] of kStages.entries()) {
      const canvas = panels[i];
      const picture = canvas.getContext('2d', { alpha: false });
      const image = picture.createImageData(kWidth, kHeight);
      const rows = frame.stages[name];
      const rowBytes = kWidth * 4;
      for (let y = 0; y < kHeight; ++y) {
        image.data.set(rows.subarray((kHeight - 1 - y) * rowBytes, (kHeight - y) * rowBytes),
          y * rowBytes);
      }
      picture.putImageData(image, 0, 0);
      canvas.setAttribute('aria-label', describe(i));
    }
    if (!drawn) {
      drawn = true;
      showLive();
    }
  }

  function describe(index) {
    const night = frame.colour[0] === 0 && frame.colour[2] === 0;
    return `Live, as the masking program draws it: ${kStages[index].says}, with night vision ` +
      `${night ? 'on' : 'off'}${chosen.some(Boolean) ? ', with other blend factors' : ''}.`;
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
    loadOffline();
  }

  function loadOffline() {
    if (!document.querySelector('script[src="offline.js"]')) {
      const offline = document.createElement('script');
      offline.src = 'offline.js';
      document.head.append(offline);
    }
  }

  function say(line) {
    status.textContent = line;
  }

  function start() {
    const canvas = document.getElementById('canvas');
    const attributes = JSON.parse(canvas.dataset.context);
    context = typeof WebGLRenderingContext === 'undefined' ? null :
      canvas.getContext('webgl', attributes);
    if (!context) {
      say('The live room needs WebGL, which this browser has turned off or does not have: ' +
        'the pictures above are stills of the desktop program. Turn WebGL on in the ' +
        'browser\'s settings, or open this page in another browser.');
      loadOffline();
      return;
    }
    panels = kStages.map(() => {
      const panel = document.createElement('canvas');
      panel.width = kWidth;
      panel.height = kHeight;
      panel.setAttribute('role', 'img');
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
    run(canvas, isProgramKey);
  }

  function run(canvas, isProgramKey) {
    replays = null;
    pass = 0;
    module = runner.start({
      program: 'masking',
      canvas,
      context,
      compiled: runner.compile('masking'),
      images: runner.fetchImages('masking', imageNames),
      more: { isProgramKey, screen: { width: kWidth, height: kHeight }, frameWatcher: watcher },
      on: {
        exit(code) {
          say(`The masking program ended with exit status ${code}; reload the page to start it again.`);
        },
        failed(reason) {
          say(`The live room could not start: ${reason}. Reload the page, or go online and ` +
            'reload it; the pictures above are stills of the desktop program.');
          loadOffline();
        },
      },
    });
  }

  // The text first: the live room comes once the page has loaded.
  function whenLoaded() {
    runner.loadScript('masking.js').then(start, (failure) => {
      say(`The live room could not start: ${failure.message}. Reload the page, or go online ` +
        'and reload it; the pictures above are stills of the desktop program.');
      loadOffline();
    });
  }
  if (table && status) {
    if (document.readyState === 'complete') {
      whenLoaded();
    } else {
      window.addEventListener('load', whenLoaded, { once: true });
    }
  }

  return {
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
})();
