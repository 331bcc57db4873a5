// A game controller with the standard mapping is keys too (virtual-keys.js):
// the d-pad and the left stick are the arrow keys, the bottom face button is
// space and Start is Escape; held directions repeat as held keys do. Browsers
// show a page a controller once one of its buttons is pressed (or at once, if
// it was in use before the page loaded); from then on the page reads it every
// frame (not while it is hidden: virtual-keys.js lets go of every hold then).
// While a controller is in use the touch buttons step aside, until the
// screen is touched again.
import { source } from './virtual-keys.js';

const kDeadZone = 0.5;  // of the stick's travel: a resting stick moves nothing
const buttonKeys = [[12, 'ArrowUp'], [13, 'ArrowDown'], [14, 'ArrowLeft'], [15, 'ArrowRight'],
  [0, ' '], [9, 'Escape']];
const directions = new Set(['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight']);
const keys = source('controller');
let held = new Set();  // the keys that the controllers held down at the last reading
let reading = false;

function pads() {
  return [...navigator.getGamepads()].filter((pad) => pad?.mapping === 'standard');
}

function keysHeld() {
  const keys = new Set();
  for (const pad of pads()) {
    for (const [button, key] of buttonKeys) {
      if (pad.buttons[button]?.pressed) {
        keys.add(key);
      }
    }
    const [x = 0, y = 0] = pad.axes;
    if (x < -kDeadZone) keys.add('ArrowLeft');
    if (x > kDeadZone) keys.add('ArrowRight');
    if (y < -kDeadZone) keys.add('ArrowUp');
    if (y > kDeadZone) keys.add('ArrowDown');
  }
  return keys;
}

// A key is pressed when a controller starts to hold it, or holds it still
// after the page has let go of every hold (hidden, or out of focus).
function read() {
  const now = keysHeld();
  for (const key of held) {
    if (!now.has(key)) {
      keys.release(key);
    }
  }
  for (const key of now) {
    if (!keys.holds(key)) {
      document.documentElement.classList.add('controller');
      keys.press(key, directions.has(key));
    }
  }
  held = now;
  reading = pads().length > 0;
  if (reading) {
    requestAnimationFrame(read);
  }
}

function startReading() {
  if (!reading) {
    reading = true;
    requestAnimationFrame(read);
  }
}

if (navigator.getGamepads) {
  window.addEventListener('gamepadconnected', startReading);
  if (pads().length > 0) {
    startReading();
  }
  window.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'touch') {
      document.documentElement.classList.remove('controller');
    }
  }, true);
}
