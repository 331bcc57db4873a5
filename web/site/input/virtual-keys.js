// The one way in for keys that do not come from a keyboard: the touch buttons
// and a game controller press and release keys here, and each press reaches
// the canvas as the keyboard's keydown and keyup events, so the program takes
// them through its own key callbacks and cannot tell them apart. A held key
// repeats as a keyboard's does.
//
// Each source (virtualKeys.source('touch'), ...) keeps its own holds: a key
// is up once no source holds it, so one source letting go never ends
// another's hold. A page that is hidden or loses the focus hears no lift, of
// a finger or of a controller's button: every hold ends then, and a source
// that still holds its key presses it again once the page is back.
const kRepeatDelay = 500;  // ms before a held key starts to repeat, as desktops do
const kRepeatInterval = 33;  // ms between repeats: 30 a second
const keyCodes = { ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, ' ': 32, Escape: 27 };
const holders = new Map();  // key -> the sources that hold it down
const repeats = new Map();  // key -> its repeat timer
const letGo = new Map();  // source -> what it is told when its holds end without it

function send(type, key, repeat) {
  const keyCode = keyCodes[key];
  document.getElementById('canvas').dispatchEvent(new KeyboardEvent(type, {
    key, code: key === ' ' ? 'Space' : key, keyCode, which: keyCode, repeat,
    bubbles: true, cancelable: true,
  }));
}

// Holds `key` down for `source`; with `repeating`, it repeats until no
// source holds it.
function press(source, key, repeating) {
  if (!holders.has(key)) {
    holders.set(key, new Set());
  }
  holders.get(key).add(source);
  clearTimeout(repeats.get(key));
  repeats.delete(key);
  send('keydown', key, false);
  if (repeating) {
    const repeat = () => {
      send('keydown', key, true);
      repeats.set(key, setTimeout(repeat, kRepeatInterval));
    };
    repeats.set(key, setTimeout(repeat, kRepeatDelay));
  }
}

function release(source, key) {
  const sources = holders.get(key);
  if (!sources?.delete(source) || sources.size > 0) {
    return;
  }
  holders.delete(key);
  clearTimeout(repeats.get(key));
  repeats.delete(key);
  send('keyup', key, false);
}

function releaseEverything() {
  for (const [key, sources] of [...holders]) {
    for (const source of [...sources]) {
      release(source, key);
      letGo.get(source)?.(key);
    }
  }
}
document.addEventListener('visibilitychange', () => {
  if (document.hidden) {
    releaseEverything();
  }
});
window.addEventListener('blur', releaseEverything);
window.addEventListener('pagehide', releaseEverything);

// A source of keys; `onLetGo(key)` hears of a hold that ended without it.
export function source(name, onLetGo = null) {
  if (onLetGo) {
    letGo.set(name, onLetGo);
  }
  return {
    press: (key, repeating) => press(name, key, repeating),
    release: (key) => release(name, key),
    tap(key) {
      press(name, key, false);
      release(name, key);
    },
    holds: (key) => holders.get(key)?.has(name) ?? false,
  };
}
