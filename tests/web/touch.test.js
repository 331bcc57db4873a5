// The masking page on touch screens, used as a person uses one: taps, held
// fingers and gestures through Chromium's touch emulation, judged by the
// pixels on the page and against key presses on a second page.
import assert from 'node:assert/strict';
import { describe as suite, test } from 'node:test';

import { near, programPages } from './harness.js';
import {
  assertShows, black, goodImages, greenOnly, shows, showsStartView, skyProbe, wall, wallProbe,
} from './room.js';

const controls = ['Walk forward', 'Walk back', 'Turn left', 'Turn right', 'Night vision', 'Quit'];
const phone = { width: 390, height: 844, ratio: 2, touch: true };
const tablet = { width: 1024, height: 768, ratio: 1, touch: true };

// At zoom 13 the facing wall fills the screen; these points miss the buttons
// (the full-screen button sits at the top's centre, above 0.85).
const wallFillsTheScreen = (p) => [[0, 0.75], [0, -0.9], [-0.5, 0.3], [0.5, -0.3]]
  .every(([x, y]) => near(wall, p.atNdc(x, y)));

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Each control as laid out: what it is, what it is called, where it is, how opaque.
async function laidOutControls(page) {
  return page.page.$$eval('.touch-controls button', (buttons) => buttons.map((button) => {
    const box = button.getBoundingClientRect();
    return {
      tag: button.tagName, name: button.getAttribute('aria-label'),
      left: box.left, right: box.right, top: box.top, bottom: box.bottom,
      width: box.width, height: box.height,
      background: getComputedStyle(button).backgroundColor,
    };
  }));
}

function assertAtTheEdges(laidOut, { width, height }) {
  assert.deepEqual(laidOut.map((c) => c.name).sort(), [...controls].sort());
  for (const control of laidOut) {
    assert.equal(control.tag, 'BUTTON', control.name);
    assert.ok(control.width >= 48 && control.height >= 48,
      `${control.name} is ${control.width} x ${control.height}`);
    assert.ok(control.left >= 0 && control.top >= 0 && control.right <= width &&
      control.bottom <= height, `${control.name} is off the screen`);
    assert.ok(control.right <= width / 3 || control.left >= width * 2 / 3,
      `${control.name} (${control.left} to ${control.right}) is over the middle third`);
    const alpha = Number(/rgba\(.*, ([\d.]+)\)/.exec(control.background)?.[1] ?? 1);
    assert.ok(alpha < 0.5, `${control.name} is not translucent: ${control.background}`);
  }
}

// Waits for the picture to stop changing (waitForScreen gives only a
// picture that the next screenshot repeats).
function settled(page) {
  return page.waitForScreen(() => true);
}

// Records the keys that reach the program's window, in order.
async function recordKeys(page) {
  await page.page.evaluate(() => {
    window.keysSeen = [];
    window.addEventListener('keydown', (event) => window.keysSeen.push(event.key), true);
  });
  return () => page.page.evaluate(() => window.keysSeen.splice(0));
}

suite('masking page on touch screens', () => {
  const pages = programPages('masking');

  async function start(size) {
    const page = await pages.open(goodImages(), size);
    await page.waitForScreen(showsStartView);
    return page;
  }

  for (const [name, size] of [['phone', phone], ['tablet', tablet]]) {
    test(`${name}: six named, translucent buttons at the edges, out of the crosshair's third`,
      async () => {
        const page = await start(size);
        assertAtTheEdges(await laidOutControls(page), size);

        // Turned a quarter: the buttons follow the edges and the canvas the tab.
        await page.resize(size.height, size.width, size.ratio);
        await page.waitForScreen((p) => p.width === size.height * size.ratio);
        assertAtTheEdges(await laidOutControls(page), { width: size.height, height: size.width });
        const { width, height, bufferWidth } = await page.layout();
        assert.deepEqual({ width, height, bufferWidth },
          { width: size.height, height: size.width, bufferWidth: size.height * size.ratio });
      });

    test(`${name}: taps give the very picture that key presses give`, async () => {
      const tapped = await start(size);
      const pressed = await start(size);

      await tapped.tap('Walk forward', 5);
      await tapped.tap('Turn left', 3);
      await tapped.tap('Walk back');
      await tapped.tap('Night vision');
      await pressed.press('ArrowUp', 5);
      await pressed.press('ArrowLeft', 3);
      await pressed.press('ArrowDown');
      await pressed.press(' ');

      const expected = await settled(pressed);
      assert.ok(shows(expected, skyProbe, black), 'the keys did not reach the program');
      assert.ok((await tapped.waitForScreen((p) => p.equals(expected))).equals(expected),
        'the taps gave another picture than the keys');
    });
  }

  test('a held button walks to the bound, and stops when the finger lifts', async () => {
    const held = await start(phone);
    const first = await held.screen();
    const pressed = await start(phone);
    await pressed.press('ArrowUp', 30);
    const atWall = await pressed.waitForScreen(wallFillsTheScreen);
    assert.ok(wallFillsTheScreen(atWall), 'the presses did not reach the wall');

    // (While a finger is down its button shows it, so the pictures are
    // compared once it has lifted.)
    const finger = await held.hold('Walk forward');
    assert.ok(wallFillsTheScreen(await held.waitForScreen(wallFillsTheScreen)),
      'holding Walk forward did not reach the wall');
    await pause(500);
    await finger.move(phone.width / 2, phone.height / 2);  // lifted elsewhere
    await finger.end();
    assert.ok((await held.waitForScreen((p) => p.equals(atWall))).equals(atWall),
      'holding Walk forward did not stop at the wall');

    // Lifted on the way back, before the bound: the walk stops where it is.
    const back = await held.hold('Walk back');
    await pause(700);
    await back.end();
    const lifted = await settled(held);
    assert.ok(!lifted.equals(atWall) && !lifted.equals(first),
      'the walk back did not stop between the bounds');
    await pause(500);
    assert.ok((await held.screen()).equals(lifted), 'it kept walking after the lift');

    const turn = await held.holdUntilCancelled('Turn left');
    await pause(700);
    await turn.cancel();
    const cancelled = await settled(held);
    await pause(500);
    assert.ok(!cancelled.equals(lifted), 'holding Turn left did not turn');
    assert.ok((await held.screen()).equals(cancelled), 'it kept turning after the cancel');
  });

  test('two fingers hold two buttons, and both repeat until they lift', async () => {
    const page = await start(phone);
    const keysSeen = await recordKeys(page);

    const walk = await page.hold('Walk forward');
    const turn = await page.hold('Turn right');
    await pause(1200);
    await walk.end();
    await turn.end();
    const seen = await keysSeen();
    await pause(300);

    for (const key of ['ArrowUp', 'ArrowRight']) {
      const count = seen.filter((k) => k === key).length;
      assert.ok(count >= 5, `${key} came ${count} times while held`);
    }
    assert.deepEqual(await keysSeen(), [], 'keys came after the fingers lifted');
  });

  test('Night vision toggles the tint, and Quit ends it as Escape does', async () => {
    const page = await start(phone);
    const first = await page.screen();

    await page.tap('Night vision');
    const night = await page.waitForScreen((p) => shows(p, skyProbe, black));
    assertShows(night, wallProbe, greenOnly(wall));
    await page.tap('Night vision');
    assert.ok((await page.waitForScreen((p) => p.equals(first))).equals(first));

    await page.tap('Quit');
    assert.deepEqual(await page.ending(),
      { status: 'masking ended with exit status 0', output: '' });
  });

  test('taps, a double tap, a pinch and a swipe neither scroll, zoom nor select', async () => {
    const page = await start(phone);
    const centre = { x: phone.width / 2, y: phone.height / 2 };

    await page.tap('Walk forward', 2);
    await page.page.touchscreen.tap(centre.x, centre.y);
    await page.page.touchscreen.tap(centre.x, centre.y);  // a double tap
    const swipe = await page.page.touchscreen.touchStart(centre.x, centre.y + 200);
    for (let y = centre.y + 180; y > centre.y - 200; y -= 20) {
      await swipe.move(centre.x - 10, y);
    }
    await swipe.end();
    const thumb = await page.page.touchscreen.touchStart(centre.x - 15, centre.y);
    const forefinger = await page.page.touchscreen.touchStart(centre.x + 15, centre.y);
    for (let spread = 25; spread < 150; spread += 10) {  // a pinch, opening
      await thumb.move(centre.x - spread, centre.y);
      await forefinger.move(centre.x + spread, centre.y);
    }
    await thumb.end();
    await forefinger.end();
    const finger = await page.hold('Turn left');  // a long press
    await pause(1000);
    await finger.end();
    await pause(300);

    const view = await page.page.evaluate(() => ({
      scale: window.visualViewport.scale, scrollX: window.scrollX, scrollY: window.scrollY,
      selected: String(window.getSelection()),
    }));
    assert.deepEqual(view, { scale: 1, scrollX: 0, scrollY: 0, selected: '' });
    const { left, top, width } = await page.layout();
    assert.deepEqual({ left, top, width }, { left: 0, top: 0, width: phone.width });
  });

  test('with a mouse and keyboard, no button shows', async () => {
    const page = await start({ width: 1024, height: 768 });
    const laidOut = await laidOutControls(page);
    assert.equal(laidOut.length, controls.length);
    for (const control of laidOut) {
      assert.equal(control.width, 0, `${control.name} shows`);
    }
  });
});
