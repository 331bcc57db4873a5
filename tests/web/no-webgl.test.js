// The program pages in a browser with WebGL turned off: one plain line that
// says so, with what to try, the picture that the index shows of the program,
// no loading line, no exit status and no uncaught error; the links work, and
// the viewer's picker answers with the same line.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { launchBrowser, plainTga, ProgramPage, Site } from './harness.js';

let browser;
before(async () => {
  browser = await launchBrowser({ webgl: false });
});
after(async () => {
  await browser.close();
});

// What a person sees of the page, once its picture has loaded.
async function whatShows(page) {
  await page.waitFor(() => document.querySelector('#no-webgl img')?.complete === true);
  return page.evaluate(() => {
    const shows = (selector) => {
      const element = document.querySelector(selector);
      return element !== null && element.getClientRects().length > 0;
    };
    const picture = document.querySelector('#no-webgl img');
    return {
      line: document.querySelector('#no-webgl p').textContent.replace(/\s+/g, ' '),
      pictureWidth: shows('#no-webgl img') ? picture.naturalWidth : 0,
      canvas: shows('canvas'),
      loading: shows('#loading'),
      ending: shows('#ending'),
      link: document.querySelector('#no-webgl a')?.getAttribute('href'),
    };
  });
}

for (const [program, title] of [['masking', 'Masking'], ['texture', 'Texture']]) {
  describe(`${program}.html without WebGL`, () => {
    test('says so in one line, shows its picture, and runs nothing', async () => {
      const site = await new Site({}, { withSiteImages: true }).start();
      const page = await ProgramPage.open(browser, site, program);
      try {
        const seen = await whatShows(page);
        assert.equal(seen.line, `${title} needs WebGL, which this browser has turned off or ` +
          'does not have. Turn WebGL on in the browser\'s settings, or open this page in ' +
          'another browser.');
        assert.ok(seen.pictureWidth > 0, 'the program\'s picture does not show');
        assert.deepEqual([seen.canvas, seen.loading, seen.ending], [false, false, false],
          'a canvas, loading line or status line shows');
        assert.equal(seen.link, 'index.html');
        assert.ok(await page.evaluate(() =>
          document.querySelector('#no-webgl a[href="how-it-works.html"]') !== null),
        'no way to the guide');
        await page.press('Escape');
        await new Promise((resolve) => setTimeout(resolve, 500));
        assert.equal((await whatShows(page)).ending, false, 'a status line appeared');
        assert.deepEqual((await page.notes()).errors, [], 'uncaught exceptions in the page');

        await page.evaluate(() => document.querySelector('#no-webgl a').click());
        await page.waitFor(() => document.querySelector('h1')?.textContent ===
          'Texture and masking demos');
      } finally {
        await page.close();
        await site.close();
      }
    });
  });
}

test('the viewer\'s picker, without WebGL, answers with the same line', async () => {
  const site = await new Site({}, { withSiteImages: true }).start();
  const page = await ProgramPage.open(browser, site, 'texture');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'no_webgl.'));
  try {
    const picked = path.join(scratch, 'picked.tga');
    fs.writeFileSync(picked, plainTga([255, 0, 0]));
    await page.pickFile(picked);
    await new Promise((resolve) => setTimeout(resolve, 500));
    const seen = await whatShows(page);
    assert.match(seen.line, /^Texture needs WebGL/);
    assert.deepEqual([seen.canvas, seen.ending], [false, false]);
    assert.deepEqual((await page.notes()).errors, [], 'uncaught exceptions in the page');
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
    await page.close();
    await site.close();
  }
});

test('the guide, without WebGL, says so in each live part, keeps its stills, and reads files',
  async () => {
    const site = await new Site({}, { withSiteImages: true }).start();
    const page = await ProgramPage.open(browser, site, 'how-it-works');
    try {
      await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
      await page.waitFor(() => /^The live room needs WebGL/.test(
        document.getElementById('room-status').textContent));
      // The stills of the room's frames, its table's and the night ones, come.
      await page.waitFor(() => {
        const waiting = [...document.querySelectorAll(
          'table.live-room img, table.live-room ~ table.pictures img')].find((img) =>
          !(img.getClientRects().length > 0 && img.complete && img.naturalWidth > 0));
        waiting?.scrollIntoView();
        return !waiting;
      });
      await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
      assert.deepEqual(await page.evaluate(() => ({
        stills: [...document.querySelectorAll('table.live-room img')]
          .filter((img) => img.getClientRects().length > 0).length,
        panels: document.querySelectorAll('table.live-room canvas').length,
        controls: document.getElementById('room-controls').hidden,
      })), { stills: 4, panels: 0, controls: true });
      // Each later live part keeps its plain line, and section 1's texture
      // program, once the reader comes to it, says why it is not there.
      assert.deepEqual(await page.evaluate(() => ['#steps-status', '#history-part .status',
        '#filters-status'].map((line) => {
        const status = document.querySelector(line);
        return status.getClientRects().length > 0 && /WebGL/.test(status.textContent);
      })), [true, true, true]);
      await page.evaluate(() => document.getElementById('tga-file').scrollIntoView());
      await page.waitFor(() => /^The texture program needs WebGL/.test(
        document.getElementById('texture-status').textContent));
      // The loader needs no WebGL.
      await page.pickFile(path.join(process.env.WEB_SITE_DIR, 'Image.tga'),
        { button: '#open-tga', input: '#tga-picker' });
      await page.waitFor(() => document.getElementById('tga-verdict').textContent ===
        'Image.tga: loads: 256 × 256, 24 bits, RGB, rows as stored');
      assert.deepEqual((await page.notes()).errors, [], 'uncaught exceptions in the page');
    } finally {
      await page.close();
      await site.close();
    }
  });
