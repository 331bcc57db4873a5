// A GL context taken away while a program runs, as a GPU reset or a phone's
// backgrounded tab does it: the page says so in one line and runs the program
// again from its start, on a fresh canvas.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe as suite, test } from 'node:test';

import { near, programPages, tga } from './harness.js';
import { black, goodImages, shows, showsStartView, skyProbe } from './room.js';

const startedAgain = (program) => `The GPU context was lost; ${program} started again.`;

async function ended(page) {
  return page.evaluate(() => !document.getElementById('ending').hidden);
}

suite('masking page, its context lost', () => {
  const pages = programPages('masking');

  test('twice in a row, it starts again each time, and the keys still work', async () => {
    const page = await pages.open(goodImages());
    await page.waitForScreen(showsStartView);
    for (let loss = 1; loss <= 2; ++loss) {
      await page.press('ArrowUp', 4);
      await page.press(' ');
      await page.waitForScreen((p) => shows(p, skyProbe, black));

      await page.loseContext();
      // From its start: night vision is off again.
      await page.waitForScreen(showsStartView);
      assert.equal(await page.notice(), startedAgain('masking'), `loss ${loss}`);
      assert.equal(await ended(page), false, 'the page says the program ended');
    }
    await page.press(' ');
    await page.waitForScreen((p) => shows(p, skyProbe, black));
    await page.press('Escape');
    assert.deepEqual(await page.ending(),
      { status: 'masking ended with exit status 0', output: '' });
  });

  test('after the program has ended, a loss changes nothing', async () => {
    const page = await pages.open(goodImages());
    await page.waitForScreen(showsStartView);
    await page.press('Escape');
    const ending = await page.ending();

    await page.loseContext();
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.deepEqual(await page.ending(), ending);
    assert.equal(await page.notice(), null);
  });
});

suite('texture page, its context lost', () => {
  const pages = programPages('texture');
  const red = [220, 30, 30];
  const blue = [30, 30, 220];
  const showsCentre = (colour) => (p) => near(colour, p.atNdc(0, 0));

  test('twice in a row, it shows the last picture again, and Escape still ends it',
    async () => {
      const page = await pages.open({ 'Image.tga': tga(8, 8, () => red) });
      await page.waitForScreen(showsCentre(red));
      const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web_lost.'));
      try {
        const dropped = path.join(scratch, 'blue.tga');
        fs.writeFileSync(dropped, tga(8, 8, () => blue));
        await page.dropFile(dropped);
        await page.waitForScreen(showsCentre(blue));
      } finally {
        fs.rmSync(scratch, { recursive: true, force: true });
      }

      for (let loss = 1; loss <= 2; ++loss) {
        await page.loseContext();
        const again = await page.waitForScreen(showsCentre(blue));
        assert.ok(showsCentre(blue)(again), `loss ${loss}: the dropped picture did not come back`);
        assert.equal(await page.notice(), startedAgain('texture'));
        assert.equal(await ended(page), false, 'the page says the program ended');
      }
      await page.press('Escape');
      assert.deepEqual(await page.ending(),
        { status: 'texture ended with exit status 0', output: '' });
    });
});
