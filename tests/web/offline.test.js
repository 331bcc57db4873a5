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
  await page.waitFor(() => navigator.serviceWorker.controller !== null, 20000);
}

// WebKitGTK's MiniBrowser, driven, offers pages no service worker.
async function skipWithoutServiceWorker(t, page) {
  if (!await page.evaluate(() => 'serviceWorker' in navigator)) {
    t.skip('this browser, driven, offers no service worker');
    return true;
  }
  return false;
}

suite('the site, after one visit', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser.close();
  });

  test('runs both programs with the server gone', async (t) => {
    const site = await new Site({ ...goodImages(), 'Image.tga': tga(8, 8, () => red) }).start();
    const page = await ProgramPage.open(browser, site, 'masking');
    try {
      if (await skipWithoutServiceWorker(t, page)) {
        return;
      }
      await page.waitForScreen(showsStartView);
      await keptForOffline(page);
      const textureUrl = site.url('texture.html');
      await site.close();

      await page.reload();
      assert.ok(showsStartView(await page.waitForScreen(showsStartView)),
        'the masking page did not come back offline');
      // The viewer was never opened, and yet it runs.
      await page.goto(textureUrl);
      assert.ok(showsCentre(red)(await page.waitForScreen(showsCentre(red))),
        'the texture page did not run offline');
      assert.deepEqual((await page.notes()).errors, []);
    } finally {
      await page.close();
      await site.close();
    }
  });

  test('shows a changed image from the server on the next load', async (t) => {
    const site = await new Site({ 'Image.tga': tga(8, 8, () => red) }).start();
    const page = await ProgramPage.open(browser, site, 'texture');
    try {
      if (await skipWithoutServiceWorker(t, page)) {
        return;
      }
      await page.waitForScreen(showsCentre(red));
      await keptForOffline(page);

      site.write('Image.tga', tga(8, 8, () => green));
      await page.reload();
      assert.ok(showsCentre(green)(await page.waitForScreen(showsCentre(green))),
        'the reload showed the old image');
      assert.deepEqual((await page.notes()).errors, []);
    } finally {
      await page.close();
      await site.close();
    }
  });
});
