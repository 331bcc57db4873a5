// The site after one visit: with the server gone its pages still run, from
// what the service worker kept, even after the browser has stopped the
// worker; with the server there, a changed file on it shows on the next
// load. The kept copy is the whole site as built or nothing, visits do not
// add to it, and a page keeps the copy that it came from.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe as suite, test } from 'node:test';

import { ProgramPage, Site, engine, launchBrowser, near, tga, until } from './harness.js';

const green = [30, 200, 60];
const showsCentre = (colour) => (p) => near(colour, p.atNdc(0, 0));
const builtFile = (name) => path.join(process.env.WEB_SITE_DIR, name);

// Once the worker controls the page, it has kept the whole site.
async function keptForOffline(page) {
  await page.waitFor(() => navigator.serviceWorker.controller !== null, 20000);
}

// The program's first picture, once it stands still.
async function firstPicture(page) {
  await page.waitFor(() =>
    document.getElementById('loading').getAttribute('aria-hidden') === 'true');
  return page.waitForScreen(() => true);
}

// Whether two screens show the same middle half, where the program draws
// and none of the page's controls lies (hover and focus draw those
// differently from one visit to the next).
function sameMiddle(a, b) {
  if (a.width !== b.width || a.height !== b.height) {
    return false;
  }
  for (let y = a.height / 4; y < a.height * 3 / 4; ++y) {
    for (let x = a.width / 4; x < a.width * 3 / 4; ++x) {
      if (!a.at(x, y).every((channel, i) => channel === b.at(x, y)[i])) {
        return false;
      }
    }
  }
  return true;
}

// Whether the page comes to show the program's `picture`.
async function comesToShow(page, picture) {
  return sameMiddle(picture, await page.waitForScreen((p) => sameMiddle(p, picture)));
}

// Stops the site's service worker, as a browser stops one that has been idle
// for a while; the page's next request starts it again. (Chromium's
// DevTools protocol can; elsewhere nothing happens.)
async function stopServiceWorker(page) {
  if (engine !== 'chromium') {
    return;
  }
  const stopped = new Promise((resolve) => {
    page.session.on('ServiceWorker.workerVersionUpdated', ({ versions }) => {
      if (versions.length > 0 && versions.every((v) => v.runningStatus === 'stopped')) {
        resolve();
      }
    });
  });
  await page.session.send('ServiceWorker.enable');
  await page.session.send('ServiceWorker.stopAllWorkers');
  await stopped;
}

// Until the worker has written down that the page, loaded since `since`
// (ms), came from the server the same as its copy's: it does so once the
// page has been answered.
async function recordedAsTheCopys(page, since) {
  await until(page, async (since) => {
    if (!await caches.has('pages-from-a-copy')) {
      return false;
    }
    const records = await caches.open('pages-from-a-copy');
    const found = await Promise.all((await records.keys()).map(async (key) =>
      (await records.match(key)).json()));
    return found.some((record) => record.serverFirst && record.since >= since);
  }, since);
}

// What the guide's file reader says of the site's Image.tga, picked by its button.
const imageTgaLoads = 'Image.tga: loads: 256 × 256, 24 bits, RGB, rows as stored';
async function readImageTga(page) {
  await page.pickFile(builtFile('Image.tga'), { button: '#open-tga', input: '#tga-picker' });
  const verdict = () => page.evaluate(() => document.getElementById('tga-verdict').textContent);
  try {
    await page.waitFor(() => /^Image\.tga: |^The loader could not start/.test(
      document.getElementById('tga-verdict').textContent));
  } catch (error) {
    const { errors, printed } = await page.notes();
    error.message += `; the reader said "${await verdict()}"; the page's errors: ` +
      `${JSON.stringify(errors)}; its logs: ${JSON.stringify(printed)}`;
    throw error;
  }
  return verdict();
}

// A browser that offers its pages no service worker keeps nothing offline.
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
    const site = await new Site({}, { withSiteImages: true }).start();
    // The viewer as it shows online, in a browser context of its own.
    const elsewhere = await ProgramPage.open(browser, site, 'texture');
    const texture = await firstPicture(elsewhere);
    await elsewhere.close();
    const page = await ProgramPage.open(browser, site, 'masking');
    try {
      if (await skipWithoutServiceWorker(t, page)) {
        return;
      }
      const masking = await firstPicture(page);
      await keptForOffline(page);
      const textureUrl = site.url('texture.html');
      await site.close();

      await page.reload();
      assert.ok(await comesToShow(page, masking), 'the masking page did not come back offline');
      // The viewer was never opened here, and yet it runs.
      await page.goto(textureUrl);
      assert.ok(await comesToShow(page, texture), 'the texture page did not run offline');
      assert.deepEqual((await page.notes()).errors, []);
    } finally {
      await page.close();
      await site.close();
    }
  });

  test('shows a changed image from the server on the next load', async (t) => {
    const site = await new Site({}, { withSiteImages: true }).start();
    const page = await ProgramPage.open(browser, site, 'texture');
    try {
      if (await skipWithoutServiceWorker(t, page)) {
        return;
      }
      await firstPicture(page);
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

  test('runs the guide\'s live room and reads files with the server gone, after the ' +
    'browser has stopped the service worker', async (t) => {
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
      // The reader's tgainspect comes once a file is picked, from the copy.
      await stopServiceWorker(page);
      assert.equal(await readImageTga(page), imageTgaLoads);
      assert.deepEqual((await page.notes()).errors, []);
    } finally {
      await page.close();
      await site.close();
    }
  });

  test('a guide page that came from the server, the same as the copy\'s, starts its later ' +
    'parts from the copy once the server is gone', async (t) => {
    const site = await new Site({}, { withSiteImages: true }).start();
    const page = await ProgramPage.open(browser, site, 'how-it-works');
    try {
      if (await skipWithoutServiceWorker(t, page)) {
        return;
      }
      await keptForOffline(page);
      // Online, at the top, far from the room: nothing of the room has come.
      const reloaded = Date.now();
      await page.reload();
      await page.waitFor(() => document.readyState === 'complete');
      await recordedAsTheCopys(page, reloaded);
      await site.close();
      await stopServiceWorker(page);

      await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
      await page.waitFor(() => document.querySelector('table.live-room.running') !== null, 30000);
      await page.waitFor(() => !document.getElementById('steps-live').hidden &&
        document.querySelector('#filters-part.running') !== null &&
        !document.querySelector('.history-box').hidden, 30000);
      assert.equal(await readImageTga(page), imageTgaLoads);
      assert.deepEqual((await page.notes()).errors, []);
    } finally {
      await page.close();
      await site.close();
    }
  });

  test('a page that a newer build left as it was does not take the older copy\'s files when ' +
    'the server is gone', async (t) => {
    const site = await new Site({}, { withSiteImages: true }).start();
    const page = await ProgramPage.open(browser, site, 'how-it-works');
    try {
      if (await skipWithoutServiceWorker(t, page)) {
        return;
      }
      await keptForOffline(page);
      // A release of a new tgainspect.js alone: the page's bytes stay, and
      // the older worker still answers the next visit.
      site.writeAsBuilt('tgainspect.js', `${fs.readFileSync(builtFile('tgainspect.js'), 'utf8')}
globalThis.tgainspectBuild = 'the new one';
`, { rebuilt: true });
      await page.reload();
      await page.waitFor(() => document.readyState === 'complete');
      // The page whole: its reader's module may run after the load.
      await page.evaluate(() =>
        import(new URL('guide/tga-file.js', document.baseURI).href).then(() => true));
      await site.close();
      await stopServiceWorker(page);
      // Offline, the reader's tgainspect.js is the new one or none: never the old copy's.
      const verdict = await readImageTga(page);
      assert.ok(verdict !== imageTgaLoads ||
        await page.evaluate(() => globalThis.tgainspectBuild === 'the new one'),
      'the page ran the older copy\'s tgainspect.js');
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
        // (Beside the copies, the worker notes which pages are the copy's:
        // a note a page, dropped a minute after the page is gone.)
        const copies = async () => (await kept(page)).filter(([name]) => name.startsWith('site-'));
        const before = await copies();
        assert.equal(before.length, 1, 'not one copy of the site');
        for (let visit = 1; visit <= 5; ++visit) {
          await page.goto(site.url(`index.html?utm_source=visit${visit}`));
        }
        await page.goto(site.url('masking.html'));
        assert.deepEqual(await copies(), before);
      } finally {
        await page.close();
        await site.close();
      }
    });

  // A file of the site that does not come, or that is not the one built, as
  // a server leaves it while an upload is under way (rsync sends the
  // service worker before the rest).
  for (const [fault, spoil] of [
    ['does not come', (site) => site.remove('texture.wasm')],
    ['is not the one built', (site) =>
      site.write('texture.wasm', fs.readFileSync(builtFile('masking.wasm')))],
  ]) {
    test(`keeps nothing when a file of the site ${fault}, so that offline nothing hangs or mixes`,
      async (t) => {
        const site = await new Site({}, { withSiteImages: true }).start();
        spoil(site);
        const page = await ProgramPage.open(browser, site, 'masking');
        try {
          if (await skipWithoutServiceWorker(t, page)) {
            return;
          }
          await firstPicture(page);
          // Once the worker's install has come to its end, whatever the end (a
          // worker that never installed leaves no registration).
          while (!site.requests.includes('GET /service-worker.js')) {
            await new Promise((resolve) => setTimeout(resolve, 50));
          }
          await page.waitFor(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            return !registration?.installing && !registration?.waiting;
          });
          assert.deepEqual(await kept(page), [], 'a copy was kept');
          assert.equal(await page.evaluate(() => navigator.serviceWorker.controller), null);

          // Offline, the browser may still have the page in its HTTP cache;
          // then the page says that its program cannot start.
          const textureUrl = site.url('texture.html');
          await site.close();
          await page.goto(textureUrl).catch(() => {});  // (or the browser's own error page)
          // Whichever commits, read (Firefox's own error page goes no further).
          await page.waitFor(() => document.readyState !== 'loading');
          if (await page.evaluate(() => document.getElementById('ending') !== null)) {
            const { status } = await page.ending();
            assert.match(status, /^Texture could not start: texture\.wasm could not be downloaded/);
          }
        } finally {
          await page.close();
          await site.close();
        }
      });
  }

  test('works offline at both addresses of a page, on a host that hides the .html of pages',
    async (t) => {
      const site = await new Site({}, { withSiteImages: true, cleanAddresses: true }).start();
      const page = await ProgramPage.open(browser, site, 'masking');  // sent on to /masking
      try {
        if (await skipWithoutServiceWorker(t, page)) {
          return;
        }
        const masking = await firstPicture(page);
        await keptForOffline(page);
        const addresses = [site.url('masking.html'), site.url('masking')];
        await site.close();
        const failed = [];
        for (const address of addresses) {
          if (!await page.goto(address).then(() => comesToShow(page, masking), () => false)) {
            failed.push(address);
          }
        }
        assert.deepEqual(failed, [], 'addresses that did not work offline');
        assert.deepEqual((await page.notes()).errors, []);
      } finally {
        await page.close();
        await site.close();
      }
    });

  test('downloads no image twice from a host that dates the files by their upload',
    { skip: engine === 'webkit' ? 'WebKit\'s driven MiniBrowser keeps no HTTP cache' : false },
    async (t) => {
      const site = await new Site({}, {
        withSiteImages: true,
        prepare(site) {
          // Uploaded an hour after the build: newer than the packed copy's dates.
          const uploaded = new Date(fs.statSync(builtFile('Image.tga')).mtimeMs + 3600e3);
          for (const name of fs.readdirSync(site.folder).filter((n) => n.endsWith('.tga'))) {
            fs.utimesSync(path.join(site.folder, name), uploaded, uploaded);
          }
        },
      }).start();
      const page = await ProgramPage.open(browser, site, 'masking');
      try {
        if (await skipWithoutServiceWorker(t, page)) {
          return;
        }
        const masking = await firstPicture(page);
        await keptForOffline(page);
        await page.goto(site.url('masking.html'));  // the second visit
        assert.ok(await comesToShow(page, masking));
        const inFull = site.answers.filter((answer) => /^GET \/.*\.tga 200$/.test(answer));
        assert.deepEqual(inFull.filter((answer, i) => inFull.indexOf(answer) !== i), [],
          'images downloaded again');
      } finally {
        await page.close();
        await site.close();
      }
    });

  test('gives a page the files of the copy that it came from, after a newer copy has come',
    async (t) => {
      const site = await new Site({}, { withSiteImages: true }).start();
      const page = await ProgramPage.open(browser, site, 'how-it-works');
      try {
        if (await skipWithoutServiceWorker(t, page)) {
          return;
        }
        await keptForOffline(page);
        site.reachable = false;
        await page.reload();  // from the copy
        // The site rebuilt with another tgainspect.js, uploaded whole; the
        // browser checks for a new worker and starts it at once.
        site.writeAsBuilt('tgainspect.js', `${fs.readFileSync(builtFile('tgainspect.js'), 'utf8')}
globalThis.tgainspectBuild = 'the new one';
`, { rebuilt: true });
        site.reachable = true;
        await page.evaluate(async () => {
          const claimed = new Promise((resolve) =>
            navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
          await (await navigator.serviceWorker.getRegistration()).update();
          await claimed;
        });

        assert.equal(await readImageTga(page), imageTgaLoads);
        assert.equal(await page.evaluate(() => globalThis.tgainspectBuild ?? null), null,
          'the page ran the new build\'s tgainspect.js');
        assert.deepEqual((await page.notes()).errors, []);
      } finally {
        await page.close();
        await site.close();
      }
    });
});
