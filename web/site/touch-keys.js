// The on-screen buttons of a touch screen are keys. Each sends its key's
// keydown and keyup events to the canvas, as a keyboard does, so the program
// takes them through its own key callbacks and cannot tell them apart. A held
// button repeats like a held key, until its finger lifts or the touch is
// cancelled; each finger holds its own button.
'use strict';

(function () {
  const kRepeatDelay = 500;  // ms before a held key starts to repeat, as desktops do
  const kRepeatInterval = 33;  // ms between repeats: 30 a second
  const keyCodes = { ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, ' ': 32, Escape: 27 };

  function send(type, key, repeat) {
    const keyCode = keyCodes[key];
    document.getElementById('canvas').dispatchEvent(new KeyboardEvent(type, {
      key, code: key === ' ' ? 'Space' : key, keyCode, which: keyCode, repeat,
      bubbles: true, cancelable: true,
    }));
  }

  function holdable(button) {
    const key = button.dataset.key;
    const repeats = button.hasAttribute('data-repeat');
    let pointer = null;  // the pointer that holds the button
    let timer = 0;

    function repeat() {
      send('keydown', key, true);
      timer = setTimeout(repeat, kRepeatInterval);
    }

    function release(event) {
      if (pointer === null || (event.pointerId !== undefined && event.pointerId !== pointer)) {
        return;
      }
      pointer = null;
      clearTimeout(timer);
      button.classList.remove('held');
      send('keyup', key, false);
    }

    button.addEventListener('pointerdown', (event) => {
      if (pointer !== null || event.button !== 0) {
        return;
      }
      event.preventDefault();
      pointer = event.pointerId;
      button.setPointerCapture(pointer);  // the lift comes here wherever it happens
      button.classList.add('held');
      send('keydown', key, false);
      if (repeats) {
        timer = setTimeout(repeat, kRepeatDelay);
      }
    });
    for (const type of ['pointerup', 'pointercancel', 'lostpointercapture']) {
      button.addEventListener(type, release);
    }
    window.addEventListener('blur', release);
    // A keyboard or a screen reader presses a button with a click of its own
    // (detail 0); a finger's click has already been handled.
    button.addEventListener('click', (event) => {
      if (event.detail === 0) {
        send('keydown', key, false);
        send('keyup', key, false);
      }
    });
  }

  document.querySelectorAll('.touch-controls [data-key]').forEach(holdable);
  // On a touch screen, no context menu from a long press anywhere on the page.
  if (matchMedia('(pointer: coarse)').matches) {
    window.addEventListener('contextmenu', (event) => event.preventDefault());
  }
})();
