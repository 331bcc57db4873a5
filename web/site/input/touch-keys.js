// The on-screen buttons of a touch screen are keys (virtual-keys.js): a tap
// is one press, and a held button repeats like a held key until its finger
// lifts or the touch is cancelled; each finger holds its own button.
import { source } from './virtual-keys.js';

const letGo = new Map();  // key -> what its button does when its hold ends without it
const keys = source('touch', (key) => letGo.get(key)?.());

function holdable(button) {
  const key = button.dataset.key;
  const repeats = button.hasAttribute('data-repeat');
  let pointer = null;  // the pointer that holds the button

  function release(event) {
    if (pointer === null || (event.pointerId !== undefined && event.pointerId !== pointer)) {
      return;
    }
    pointer = null;
    button.classList.remove('held');
    keys.release(key);
  }
  letGo.set(key, () => {
    pointer = null;
    button.classList.remove('held');
  });

  button.addEventListener('pointerdown', (event) => {
    if (pointer !== null || event.button !== 0) {
      return;
    }
    event.preventDefault();
    pointer = event.pointerId;
    button.setPointerCapture(pointer);  // the lift comes here wherever it happens
    button.classList.add('held');
    keys.press(key, repeats);
  });
  for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
    button.addEventListener(type, release);
  }
  // A keyboard or a screen reader presses a button with a click of its own
  // (detail 0); a finger's click has already been handled.
  button.addEventListener('click', (event) => {
    if (event.detail === 0) {
      keys.tap(key);
    }
  });
}

document.querySelectorAll('.touch-controls [data-key]').forEach(holdable);
// On a touch screen, no context menu from a long press on a picture or a button.
if (matchMedia('(pointer: coarse)').matches) {
  window.addEventListener('contextmenu', (event) => {
    if (event.target.closest?.('canvas, .touch-controls')) {
      event.preventDefault();
    }
  });
}
