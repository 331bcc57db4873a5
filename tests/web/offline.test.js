// The site after one visit: with the server gone its pages still run, from
// what the service worker kept; with the server there, a changed file on it
// shows on the next load. The kept copy is the whole site or nothing, and
// visits do not add to it.
import assert from 'node:assert/strict';
import path from 'node:path';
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
    const site = await new Site({ 'Image.tga': tga(8, 8, () => red) },
      { withSiteImages: true }).start();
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

  test('runs the guide\'s live room and reads files with the server gone', async (t) => {
    const site = await new Site({}, { withSiteImages: true }).start();
    const page = await ProgramPage.open(browser, site, 'how-it-works');
    try {
      if (await skipWithoutServiceWorker(t, page)) {
        return;
      }
      const reachTheRoom = () => page.evaluate(() =>
        document.querySelector('table.live-room').scrollIntoView());
      await reachTheRoom();
      await page.waitFor(() => document.querySelector('table.live-room.running') !== null);
      await keptForOffline(page);
      await site.close();

      await page.reload();
      await reachTheRoom();
      await page.waitFor(() => document.querySelector('table.live-room.running') !== null);
      await page.pickFile(path.join(process.env.WEB_SITE_DIR, 'Image.tga'),
        { button: '#open-tga', input: '#tga-picker' });
      await page.waitFor(() => document.getElementById('tga-verdict').textContent ===
        'Image.tga: loads: 256 × 256, 24 bits, RGB, rows as stored');
      assert.deepEqual((await page.notes()).errors, []);
    } finally {
      await page.close();
      await site.close();
    }
  });

  // The kept copy's entries, by cache.
  const kept = (page) => page.evaluate(async () => Promise.all((await caches.keys()).map(
    async (name) => [name, (await (await caches.open(name)).keys()).length])));

  test('keeps one copy of the site, however many addresses its pages are visited by',
    async (t) => {
      const site = await new Site({}, { withSiteImages: true }).start();
      const page = await ProgramPage.open(browser, site, 'masking');
      try {
        if (await skipWithoutServiceWorker(t, page)) {
          return;
        }
        await keptForOffline(page);
        const before = await kept(page);
        assert.equal(before.length, 1, 'not one copy of the site');
        for (let visit = 1; visit <= 5; ++visit) {
          await page.goto(site.url(`index.html?utm_source=visit${visit}`));
        }
        await page.goto(site.url('masking.html'));
        assert.deepEqual(await kept(page), before);
      } finally {
        await page.close();
        await site.close();
      }
    });

  test('keeps nothing when a file of the site does not come, so that offline nothing hangs',
    async (t) => {
      const site = await new Site({}, { withSiteImages: true }).start();
      site.remove('texture.wasm');
      const page = await ProgramPage.open(browser, site, 'masking');
      try {
        if (await skipWithoutServiceWorker(t, page)) {
          return;
        }
        await page.waitForScreen(showsStartView);
        // Once the worker's install has come to its end, whatever the end (a
        // worker that never installed leaves no registration).
        while (!site.requests.includes('GET /service-worker.js')) {
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
        await page.waitFor(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          return !registration?.installing && !registration?.waiting;
        });
        assert.deepEqual(await kept(page), [], 'a partial copy was kept');
        assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null);

        // Offline, the browser may still have the page in its HTTP cache;
        // then the page says that its program cannot start.
        const textureUrl = site.url('texture.html');
        await site.close();
        await page.goto(textureUrl).catch(() => {});  // (or the browser's own error page)
        await page.waitFor(() => document.readyState === 'complete');  // whichever commits
        if (await page.evaluate(() => document.getElementById('ending') !== null)) {
          const { status } = await page.ending();
          assert.match(status, /^Texture could not start: texture\.wasm could not be downloaded/);
        }
      } finally {
        await page.close();
        await site.close();
      }
    });
});
