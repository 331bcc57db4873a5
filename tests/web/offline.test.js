// The site after one visit: with the server gone its pages still run, from
// what the service worker kept; with the server there, a changed file on it
// shows on the next load.
import assert from 'node:assert/strict';
import { after, before, describe as suite, test } from 'node:test';

import { ProgramPage, Site, launchBrowser, near, tga } from './harness.js';
import { goodImages, showsStartView } from './room.js';

const red = [220, 30, 30];
const green = [30, 200, 60];
const showsCentre = (colour) => (p) => near(colour, p.atNdc(0, 0));

// Once the worker controls the page, it has kept the whole site.
async function keptForOffline(page) {
  await page.page.waitForFunction(() => navigator.serviceWorker.controller !== null,
    { timeout: 20000 });
}

suite('the site, after one visit', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser.close();
  });

  test('runs both programs with the server gone', async () => {
    const site = await new Site({ ...goodImages(), 'Image.tga': tga(8, 8, () => red) }).start();
    const visit = await ProgramPage.open(browser, site, 'masking');
    let page = visit;
    try {
      await visit.waitForScreen(showsStartView);
      await keptForOffline(visit);
      const textureUrl = site.url('texture.html');
      await site.close();

      await visit.page.reload();
      assert.ok(showsStartView(await visit.waitForScreen(showsStartView)),
        'the masking page did not come back offline');
      // The viewer was never opened, and yet it runs.
      page = new ProgramPage(visit.context, await visit.context.newPage(), null, false);
      await page.resize(1024, 768);
      await page.page.goto(textureUrl);
      assert.ok(showsCentre(red)(await page.waitForScreen(showsCentre(red))),
        'the texture page did not run offline');
      assert.deepEqual([...visit.errors, ...page.errors], []);
    } finally {
      await visit.close();
    }
  });

  test('shows a changed image from the server on the next load', async () => {
    const site = await new Site({ 'Image.tga': tga(8, 8, () => red) }).start();
    const page = await ProgramPage.open(browser, site, 'texture');
    try {
      await page.waitForScreen(showsCentre(red));
      await keptForOffline(page);

      site.write('Image.tga', tga(8, 8, () => green));
      await page.page.reload();
      assert.ok(showsCentre(green)(await page.waitForScreen(showsCentre(green))),
        'the reload showed the old image');
      assert.deepEqual(page.errors, []);
    } finally {
      await page.close();
      await site.close();
    }
  });
});
