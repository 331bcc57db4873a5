// The program pages' full-screen switch, where the browser offers the
// Fullscreen API: a button named "Full screen" at the top edge, pressed
// with the mouse or, once it has the focus, with Enter, that toggles and
// gives the keys back to the running program.
import assert from 'node:assert/strict';
import { describe as suite, test } from 'node:test';

import { near, plainTga, programPages } from './harness.js';
import { goodImages, showsStartView } from './room.js';

const red = [220, 30, 30];
const running = {
  masking: { images: goodImages(), shows: showsStartView },
  texture: { images: { 'Image.tga': plainTga(red) }, shows: (p) => near(red, p.atNdc(0, 0)) },
};

const state = (page) => page.evaluate(() => {
  const button = document.getElementById('full-screen');
  const box = button.getBoundingClientRect();
  return {
    full: document.fullscreenElement === document.documentElement,
    pressed: button.getAttribute('aria-pressed'),
    name: button.getAttribute('aria-label'),
    canvasHasKeys: document.activeElement === document.getElementById('canvas'),
    topEdge: box.top, middle: (box.left + box.right) / 2 - innerWidth / 2,
  };
});

for (const program of ['masking', 'texture']) {
  suite(`${program} page, full screen`, () => {
    const pages = programPages(program);

    test('a button toggles it, from the mouse and from the keyboard', async () => {
      const page = await pages.open(running[program].images);
      await page.waitForScreen(running[program].shows);
      const before = await state(page);
      assert.equal(before.name, 'Full screen');
      assert.equal(before.full, false);
      assert.ok(before.topEdge >= 0 && before.topEdge < 40 && Math.abs(before.middle) < 1,
        `the button is not at the middle of the top edge: ${JSON.stringify(before)}`);

      await page.page.click('#full-screen');
      // The button's state follows the browser's fullscreenchange event.
      await page.waitFor(() => document.getElementById('full-screen')
        .getAttribute('aria-pressed') === 'true');
      const full = await state(page);
      assert.deepEqual([full.full, full.pressed, full.canvasHasKeys], [true, 'true', true]);

      await page.evaluate(() => document.getElementById('full-screen').focus());
      await page.press('Enter');
      await page.waitFor(() => document.getElementById('full-screen')
        .getAttribute('aria-pressed') === 'false');
      const back = await state(page);
      assert.deepEqual([back.full, back.pressed, back.canvasHasKeys], [false, 'false', true]);
    });
  });
}
