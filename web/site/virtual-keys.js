// The one way in for keys that do not come from a keyboard: the touch buttons
// and a game controller press and release keys here, and each press reaches
// the canvas as the keyboard's keydown and keyup events, so the program takes
// them through its own key callbacks and cannot tell them apart. A held key
// repeats as a keyboard's does.
'use strict';

window.virtualKeys = (function () {
  const kRepeatDelay = 500;  // ms before a held key starts to repeat, as desktops do
  const kRepeatInterval = 33;  // ms between repeats: 30 a second
  const keyCodes = { ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, ' ': 32, Escape: 27 };
  const repeating = new Map();  // key -> its repeat timer

  function send(type, key, repeat) {
    const keyCode = keyCodes[key];
    document.getElementById('canvas').dispatchEvent(new KeyboardEvent(type, {
      key, code: key === ' ' ? 'Space' : key, keyCode, which: keyCode, repeat,
      bubbles: true, cancelable: true,
    }));
  }

  // Holds `key` down; with `repeats`, it repeats until it is released.
  function press(key, repeats) {
    clearTimeout(repeating.get(key));
    send('keydown', key, false);
    if (repeats) {
      const repeat = () => {
        send('keydown', key, true);
        repeating.set(key, setTimeout(repeat, kRepeatInterval));
      };
      repeating.set(key, setTimeout(repeat, kRepeatDelay));
    }
  }

  function release(key) {
    clearTimeout(repeating.get(key));
    repeating.delete(key);
    send('keyup', key, false);
  }

  function tap(key) {
    press(key, false);
    release(key);
  }

  return { press, release, tap };
})();
