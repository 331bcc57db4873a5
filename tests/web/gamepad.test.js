// A game controller on the masking page, judged by the pixels against key
// presses on a second page. Headless Chromium has no controller, so a
// stand-in answers navigator.getGamepads: one controller with the standard
// mapping whose buttons and stick the test sets, as a person's hand would.
import assert from 'node:assert/strict';
import { describe as suite, test } from 'node:test';

import { programPages } from './harness.js';
import { black, goodImages, shows, showsStartView, skyProbe } from './room.js';

const dpad = { up: 12, down: 13, left: 14, right: 15 };
const faceButton = 0;
const start = 9;

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs in the page before its scripts. `shown`: the browser shows the page
// the controller at once (it was in use before), not only after a press.
function standInController(shown) {
  const pad = {
    id: 'stand-in', index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  };
  window.controller = { pad, shown };
  navigator.getGamepads = () => [window.controller.shown ? pad : null];
  // The key events that reach the page, counted, so that a test holds a
  // button until the page has read it, as a thumb's press lasts a frame or more.
  window.keyEvents = { keydown: 0, keyup: 0 };
  for (const type of ['keydown', 'keyup']) {
    addEventListener(type, () => { window.keyEvents[type] += 1; }, true);
  }
  // Each keydown, repeats too: a loaded machine may hold a press past the
  // repeat delay, and a held key walks on, as a keyboard's does.
  window.keysDown = [];
  addEventListener('keydown', ({ key, repeat }) => { window.keysDown.push({ key, repeat }); }, true);
}

// The presses that the controller made, checked against `expected` (one key
// per press), then typed on `withKeys`, repeats and all.
async function typeWhatItPressed(withController, withKeys, expected) {
  const keysDown = await withController.evaluate(() => window.keysDown);
  assert.deepEqual(keysDown.filter(({ repeat }) => !repeat).map(({ key }) => key), expected,
    'the controller pressed other keys');
  for (const { key } of keysDown) {
    await withKeys.press(key);
  }
}

// Changes the controller with `change`, then waits for the page to send the
// key event that it makes.
async function changeAndWaitFor(page, type, change, ...args) {
  const before = await page.evaluate((t) => window.keyEvents[t], type);
  await page.evaluate(change, ...args);
  await page.page.waitForFunction((t, n) => window.keyEvents[t] > n, {}, type, before);
}

// A press as a thumb makes one: down until the page has read it, well short
// of a held key's repeat, then up.
async function pressButton(page, button) {
  const set = (index, down) => {
    Object.assign(window.controller.pad.buttons[index], { pressed: down, value: down ? 1 : 0 });
    if (down && !window.controller.shown) {  // the first press shows it to the page
      window.controller.shown = true;
      window.dispatchEvent(new Event('gamepadconnected'));
    }
  };
  await changeAndWaitFor(page, 'keydown', set, button, true);
  await changeAndWaitFor(page, 'keyup', set, button, false);
}

function tilt(x, y) {
  window.controller.pad.axes = [x, y, 0, 0];
}

suite('masking page with a game controller', () => {
  const pages = programPages('masking');

  async function open(size = {}, shown = false) {
    const page = await pages.open(goodImages(),
      { ...size, beforeLoad: `(${standInController})(${shown})` });
    await page.waitForScreen(showsStartView);
    return page;
  }

  test('d-pad presses give the picture that the same key presses give', async () => {
    const withController = await open();
    const withKeys = await open();
    const presses = ['up', 'up', 'up', 'up', 'left', 'left', 'left', 'down', 'right'];
    for (const direction of presses) {
      await pressButton(withController, dpad[direction]);
    }
    // (Walked and turned a little, the plain-colour room still shows sky,
    // wall and floor where the start view does: any change is the sign.)
    const before = await withKeys.screen();
    await typeWhatItPressed(withController, withKeys,
      presses.map((direction) => `Arrow${direction[0].toUpperCase()}${direction.slice(1)}`));
    const expected = await withKeys.waitForScreen((p) => !p.equals(before));
    assert.ok((await withController.waitForScreen((p) => p.equals(expected))).equals(expected),
      'the d-pad and the arrow keys gave different pictures');
  });

  test('the stick moves nothing inside its dead zone, and walks beyond it', async () => {
    const withController = await open({}, true);
    const withKeys = await open();
    const first = await withController.screen();
    await withController.evaluate(tilt, 0.3, -0.45);
    await pause(700);
    assert.ok((await withController.screen()).equals(first), 'a resting stick moved the view');
    assert.deepEqual(await withController.evaluate(() => window.keyEvents),
      { keydown: 0, keyup: 0 }, 'a resting stick sent keys');

    await changeAndWaitFor(withController, 'keydown', tilt, 0, -1);
    await changeAndWaitFor(withController, 'keyup', tilt, 0, 0);
    await typeWhatItPressed(withController, withKeys, ['ArrowUp']);
    const expected = await withKeys.waitForScreen((p) => !p.equals(first));
    assert.ok((await withController.waitForScreen((p) => p.equals(expected))).equals(expected),
      'the stick pushed forward did not walk one step');
  });

  test('the face button switches night vision, already shown before the page loaded',
    async () => {
      const page = await open({}, true);
      await pressButton(page, faceButton);
      assert.ok(shows(await page.waitForScreen((p) => shows(p, skyProbe, black)), skyProbe, black),
        'night vision did not turn the sky black');
    });

  test('Start ends the program with status 0', async () => {
    const page = await open();
    await pressButton(page, start);
    assert.deepEqual(await page.ending(),
      { status: 'masking ended with exit status 0', output: '' });
  });

  test('a direction held while the page is hidden stops there, and walks on once it shows',
    async () => {
      const page = await open({}, true);
      const turns = () => page.evaluate(() =>
        window.keysDown.filter(({ key }) => key === 'ArrowLeft').length);
      await changeAndWaitFor(page, 'keydown', (index) => {
        window.controller.pad.buttons[index].pressed = true;
      }, dpad.left);

      // Another tab comes to the front; the hand lets go while this one is hidden.
      const other = await page.context.newPage();
      await other.bringToFront();
      await page.page.waitForFunction(() => document.hidden);
      const whenHidden = await turns();
      await page.evaluate((index) => {
        window.controller.pad.buttons[index].pressed = false;
      }, dpad.left);
      await pause(2000);
      assert.equal(await turns(), whenHidden, 'the released direction went on turning');

      // Back in front and held again: it turns, and stops when released.
      await page.page.bringToFront();
      await other.close();
      await page.page.waitForFunction(() => !document.hidden);
      await changeAndWaitFor(page, 'keydown', (index) => {
        window.controller.pad.buttons[index].pressed = true;
      }, dpad.left);
      await changeAndWaitFor(page, 'keyup', (index) => {
        window.controller.pad.buttons[index].pressed = false;
      }, dpad.left);
      const released = await turns();
      await pause(700);
      assert.equal(await turns(), released, 'it turned on after the release');
    });

  test('a touch button and the controller hold a key each: one letting go ends only its own',
    async () => {
      const page = await open({ width: 1024, height: 768, touch: true }, true);
      const finger = await page.hold('Turn left');
      await changeAndWaitFor(page, 'keydown', (index) => {
        window.controller.pad.buttons[index].pressed = true;
      }, dpad.left);
      await finger.end();
      // Still held by the controller: it repeats on.
      const afterLift = await page.evaluate(() => window.keysDown.length);
      await pause(1000);
      assert.ok(await page.evaluate(() => window.keysDown.length) > afterLift + 5,
        'the finger\'s lift ended the controller\'s hold');
      await changeAndWaitFor(page, 'keyup', (index) => {
        window.controller.pad.buttons[index].pressed = false;
      }, dpad.left);
      const released = await page.evaluate(() => window.keysDown.length);
      await pause(700);
      assert.equal(await page.evaluate(() => window.keysDown.length), released,
        'it turned on after both let go');
    });

  test('the touch buttons step aside while it is in use, and come back on a touch',
    async () => {
      const page = await open({ width: 1024, height: 768, touch: true });
      const controlsShow = () => page.evaluate(() =>
        getComputedStyle(document.querySelector('.touch-controls')).display !== 'none');
      assert.equal(await controlsShow(), true, 'no touch buttons on a touch screen');

      await pressButton(page, dpad.left);
      assert.equal(await controlsShow(), false, 'the touch buttons stayed');

      await page.page.touchscreen.tap(512, 300);
      assert.equal(await controlsShow(), true, 'the touch buttons did not come back');
    });
});
