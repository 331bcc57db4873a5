// How long a phone waits for each program page's first picture, against an
// empty page that only creates a WebGL context and clears it, in the same run.
// The site (WEB_SITE_DIR, or build-web/site) is served as a common host serves
// it, gzip for text, scripts and WebAssembly; each load runs in a fresh browser
// context with no cache, Chromium's CPU slowed 4x and a slow-4G link (150 ms
// round trip, 1.6 Mbit/s down, 750 kbit/s up). The pages load in turn, five
// rounds; the medians, their ratios to the empty page and the bytes each page
// fetched are printed: before its first picture, and in all until the network
// was idle (the page's own requests; the service worker's copy of the site
// comes after), as they crossed the link and after the browser undid the
// server's gzip (the page unpacks the images' own compressed copy itself).
//
// "First picture" is the first clear or draw of WebGL into a canvas that
// fills the tab, timed from the start of the navigation; on the guide's page,
// it is its live room's first frame in its four panels, the page opened at
// the room (how-it-works.html#live-room: the room starts as a reader comes
// near it),
// and beside it the guide's first text on screen (first contentful paint)
// against that of the same page made static (its scripts and preloads
// taken out), and the index's.
//
// Then, on the same phone, each page's longest main-thread task from the
// navigation until the network is idle (the median over TRACED_LOADS loads,
// 3, each traced), and how long the masking room takes to answer a key:
// from the keydown to its last draw, and whether that draw made the first
// frame after the key (KEY_PRESSES presses, 30, of the arrows and space);
// the same for the guide's live room, to the last of its four panels; and
// how long the guide's pixel inspector takes from a tap on a panel to its
// numbers, and its pixel history from a tap on its frame to the history,
// and whether they made the first frame after the tap (TAPS taps each, 30).
//
// Then what the guide's shimmer figure (section 6: the far floor's pixels
// that change in a walking step) costs each frame: the live room walked
// WALK_STEPS steps (20) forward and as many back, each step's key sent by
// a button as soon as the last frame is done, section 6 in view, on the guide and
// on the same page without its filters part (guide/filters.js taken out of
// the modules that come after the room's first frame), ROUNDS times each;
// the median ms from one frame to the next, with and without, and their
// ratio. The GPU works while the page waits for the next frame, so this is
// the time between frames, not the main thread's alone.
//
// Then Lighthouse's mobile performance score of each page (its own simulated
// phone), the median of LIGHTHOUSE_RUNS runs (5) after two that warm the
// browser: the first loads in a fresh browser compile the software GPU's
// shaders cold. On a shared machine the score spreads by 20 points or more.
// LIGHTHOUSE_RUNS=0 leaves Lighthouse out.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import lighthouse from 'lighthouse';

import { launchChromium } from '../../tools/webhost/chromium.mjs';
import { StaticHost } from '../../tools/webhost/host.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = process.env.WEB_SITE_DIR ?? path.join(here, '../../build-web/site');
const kRounds = Number(process.env.ROUNDS ?? 5);
const kLighthouseRuns = Number(process.env.LIGHTHOUSE_RUNS ?? 5);
const kLighthouseWarmUps = kLighthouseRuns > 0 ? 2 : 0;
const kTracedLoads = Number(process.env.TRACED_LOADS ?? 3);
const kKeyPresses = Number(process.env.KEY_PRESSES ?? 30);
const kTaps = Number(process.env.TAPS ?? 30);
const kWalkSteps = Number(process.env.WALK_STEPS ?? 20);
const kPhone = { width: 412, height: 823, deviceScaleFactor: 1.75, isMobile: true, hasTouch: true };
const kSlow4g = {
  offline: false, latency: 150,
  downloadThroughput: 1.6 * 1024 * 1024 / 8, uploadThroughput: 750 * 1024 / 8,
};

const emptyPage = `<!doctype html>
<html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Empty WebGL page</title>
<style>html, body { margin: 0; height: 100%; overflow: hidden; background: #000; }
canvas { position: fixed; left: 0; top: 0; }</style></head>
<body><canvas></canvas><script>
const canvas = document.querySelector('canvas');
canvas.width = Math.round(innerWidth * devicePixelRatio);
canvas.height = Math.round(innerHeight * devicePixelRatio);
canvas.style.width = innerWidth + 'px';
canvas.style.height = innerHeight + 'px';
const gl = canvas.getContext('webgl');
gl.clearColor(0, 0, 0, 1);
gl.clear(gl.COLOR_BUFFER_BIT);
</script></body></html>
`;

// Runs in every page before its own scripts: notes the first clear or draw
// into a canvas as large as the tab's drawing buffer, or the guide's live
// room's first frame, shown in its panels.
function watchFirstPicture() {
  const fillsTheTab = (canvas) =>
    canvas.width === Math.round(innerWidth * devicePixelRatio) &&
    canvas.height === Math.round(innerHeight * devicePixelRatio);
  for (const name of ['clear', 'drawArrays', 'drawElements']) {
    const original = WebGLRenderingContext.prototype[name];
    WebGLRenderingContext.prototype[name] = function (...args) {
      if (window.firstPicture === undefined && fillsTheTab(this.canvas)) {
        window.firstPicture = performance.now();
      }
      return original.apply(this, args);
    };
  }
  new MutationObserver(() => {
    if (window.firstPicture === undefined && document.querySelector('table.live-room.running')) {
      window.firstPicture = performance.now();
    }
  }).observe(document, { subtree: true, attributes: true, attributeFilter: ['class'] });
}

// Runs in the guide's page: for each keydown, as watchKeys does, and the
// time of each picture put into one of its live panels.
function watchPanels() {
  window.keys = [];
  window.draws = [];
  for (const name of ['drawImage', 'putImageData']) {
    const original = CanvasRenderingContext2D.prototype[name];
    CanvasRenderingContext2D.prototype[name] = function (...args) {
      const drawn = original.apply(this, args);
      if (this.canvas.closest?.('table.live-room')) {
        window.draws.push(performance.now());
      }
      return drawn;
    };
  }
  addEventListener('keydown', (event) => {
    const key = { down: event.timeStamp };
    window.keys.push(key);
    requestAnimationFrame(() => requestAnimationFrame(() => { key.nextFrame = performance.now(); }));
  }, { capture: true });
}

// Runs in the masking page: for each keydown, when the event was made and
// when the frame after the one that should show its picture starts, and the
// time of each draw.
function watchKeys() {
  window.keys = [];
  window.draws = [];
  const drawArrays = WebGLRenderingContext.prototype.drawArrays;
  WebGLRenderingContext.prototype.drawArrays = function (...args) {
    window.draws.push(performance.now());
    return drawArrays.apply(this, args);
  };
  addEventListener('keydown', (event) => {
    const key = { down: event.timeStamp };
    window.keys.push(key);
    // Registered before the program's own handler asks for its frame.
    requestAnimationFrame(() => requestAnimationFrame(() => { key.nextFrame = performance.now(); }));
  }, { capture: true });
}

function percentile(values, fraction) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * fraction))];
}

const median = (values) => percentile(values, 0.5);

// Until the page has asked for nothing for half a second, or a minute has gone.
const networkIdle = (page) =>
  page.waitForNetworkIdle({ idleTime: 500, timeout: 60000 }).catch(() => {});

// A fresh tab on the phone: its own context, no cache, slow 4G, CPU 4x slower.
async function phonePage(browser) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const session = await page.createCDPSession();
  await page.setViewport(kPhone);
  await session.send('Network.enable');
  await session.send('Network.setCacheDisabled', { cacheDisabled: true });
  await session.send('Network.emulateNetworkConditions', kSlow4g);
  await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  return { context, page, session };
}

async function load(browser, url) {
  const { context, page, session } = await phonePage(browser);
  const sizes = new Map();  // request -> { served, unpacked }
  session.on('Network.dataReceived', ({ requestId, dataLength }) => {
    const size = sizes.get(requestId) ?? { served: 0, unpacked: 0 };
    size.unpacked += dataLength;
    sizes.set(requestId, size);
  });
  session.on('Network.loadingFinished', ({ requestId, encodedDataLength }) => {
    const size = sizes.get(requestId) ?? { served: 0, unpacked: 0 };
    size.served = encodedDataLength;
    sizes.set(requestId, size);
  });
  await page.evaluateOnNewDocument(watchFirstPicture);
  try {
    await page.goto(url);
    await page.waitForFunction(() => window.firstPicture !== undefined,
      { timeout: 60000, polling: 50 });
    const firstPicture = await page.evaluate(() => window.firstPicture);
    // What crossed the link before the picture, from the page's own timings.
    const beforePicture = await page.evaluate(() => performance.getEntries()
      .filter((entry) => 'transferSize' in entry && entry.responseEnd <= window.firstPicture)
      .reduce((sum, entry) => sum + entry.transferSize, 0));
    await networkIdle(page);
    const total = { served: 0, unpacked: 0 };
    for (const size of sizes.values()) {
      total.served += size.served;
      total.unpacked += size.unpacked;
    }
    return { firstPicture, beforePicture, ...total };
  } finally {
    await context.close();
  }
}

// The longest task that the page's main thread ran while it loaded, in ms.
async function longestTask(browser, url) {
  const { context, page } = await phonePage(browser);
  try {
    await page.tracing.start({
      categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'],
    });
    await page.goto(url);
    await networkIdle(page);
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString()).traceEvents;
    // The page's own renderer: the main thread that loaded its URL.
    const thread = (e) => `${e.pid}:${e.tid}`;
    const rendererMains = new Set(trace
      .filter((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain').map(thread));
    const mainThreads = new Set(trace
      .filter((e) => rendererMains.has(thread(e)) && JSON.stringify(e.args ?? {}).includes(url.split('#')[0]))
      .map(thread));
    return Math.max(0, ...trace
      .filter((e) => e.name === 'RunTask' && e.ph === 'X' && mainThreads.has(thread(e)))
      .map((e) => e.dur / 1000));
  } finally {
    await context.close();
  }
}

// For each key press in the masking room (`watch` watchKeys), or in the
// guide's live room (watchPanels): ms from the keydown to the last draw it
// caused (in the guide, the last picture put into its panels: three, and the
// crosshair's too when night vision switches), and whether that came before
// the second frame after the key.
async function keyToPicture(browser, url, watch, room = null) {
  const { context, page } = await phonePage(browser);
  try {
    await page.evaluateOnNewDocument(watch);
    await page.goto(url);
    if (room) {
      await page.waitForSelector(`${room}.running`, { timeout: 60000 });
    }
    await networkIdle(page);
    if (room) {
      await page.focus(room);
    }
    const keys = ['ArrowLeft', 'ArrowUp', ' ', 'ArrowRight', 'ArrowDown', ' '];
    for (let press = 0; press < kKeyPresses; ++press) {
      await page.keyboard.press(keys[press % keys.length]);
      await new Promise((resolve) => setTimeout(resolve, 300));
    }
    const { keys: pressed, draws } = await page.evaluate(() => ({ keys, draws }));
    return pressed.map((key, i) => {
      const until = pressed[i + 1]?.down ?? Infinity;
      const last = Math.max(...draws.filter((t) => t > key.down && t < until));
      return { delay: last - key.down, sameFrame: last < key.nextFrame };
    });
  } finally {
    await context.close();
  }
}

// For each tap on a pixel of a picture of the live room's frame (a panel of
// section 3, or section 5's frame): ms from the touch to the numbers for
// that pixel (the inspector's, or the pixel's history, once written), to the
// end of the frame that shows them, and whether that was the first frame
// after the tap.
async function tapToNumbers(browser, url, { picture, numbers, ready }) {
  const { context, page } = await phonePage(browser);
  try {
    await page.goto(url);
    await page.waitForSelector('table.live-room.running', { timeout: 60000 });
    // A part's numbers are worked out once it is near (its picture may be
    // hidden until the room's first frame).
    await page.evaluate((selector) => {
      const shown = document.querySelector(selector);
      (shown.closest('.live') ?? shown).scrollIntoView();
    }, picture);
    await page.waitForSelector(ready, { timeout: 60000 });
    await networkIdle(page);
    await page.evaluate((selector) => document.querySelector(selector).scrollIntoView(), picture);
    const times = [];
    for (let tap = 0; tap < kTaps; ++tap) {
      await new Promise((resolve) => setTimeout(resolve, 300));
      const point = await page.evaluate((fraction, pictures, written) => {
        const canvas = [...document.querySelectorAll(pictures)]
          .find((panel) => panel.getBoundingClientRect().bottom <= innerHeight);
        const box = canvas.getBoundingClientRect();
        window.tapped = new Promise((resolve) => {
          addEventListener('pointerdown', (event) => {
            const touched = event.timeStamp;
            const reached = performance.now();
            // The first frame after the tap; asked for before the page's own
            // handler runs. The numbers are in it when they were written
            // before it began: in the tap's own handler, or in any task
            // before the frame (toFrame says how long that frame took).
            let firstFrame = null;
            requestAnimationFrame((frame) => {
              firstFrame = frame;
            });
            new MutationObserver((changes, observer) => {
              observer.disconnect();
              const now = performance.now();
              // The frame that shows the numbers: its rendering done once a
              // task that its animation frame posted runs.
              requestAnimationFrame((frame) => setTimeout(() => resolve({
                fromTouch: now - touched,
                fromPage: now - reached,
                toFrame: performance.now() - touched,
                sameFrame: frame === firstFrame,
              })));
            }).observe(document.querySelector(written), { childList: true });
          }, { once: true, capture: true });
        });
        return { x: box.left + box.width * fraction, y: box.top + box.height * fraction };
      }, 0.2 + 0.6 * (tap / kTaps), picture, numbers);
      await page.touchscreen.tap(point.x, point.y);
      times.push(await page.evaluate(() => window.tapped));
    }
    return times;
  } finally {
    await context.close();
  }
}

// For each tap on an empty WebGL page, ms from the touch to the page's
// first sight of it, and to the end of the next frame: the browser's own
// share of a tap's time.
async function tapDelivery(browser, url) {
  const { context, page } = await phonePage(browser);
  try {
    await page.goto(url);
    await networkIdle(page);
    const times = [];
    for (let tap = 0; tap < kTaps; ++tap) {
      await new Promise((resolve) => setTimeout(resolve, 300));
      await page.evaluate(() => {
        window.tapped = new Promise((resolve) => addEventListener('pointerdown', (event) => {
          const reached = performance.now() - event.timeStamp;
          requestAnimationFrame(() => setTimeout(() =>
            resolve({ reached, toFrame: performance.now() - event.timeStamp })));
        }, { once: true, capture: true }));
      });
      await page.touchscreen.tap(100, 100);
      times.push(await page.evaluate(() => window.tapped));
    }
    return times;
  } finally {
    await context.close();
  }
}

// ms from each frame of the guide's live room to the next, walking
// kWalkSteps steps forward and back with its buttons, each press as soon as
// the last frame is done. With `filters`, once section 6's part runs.
async function walkFrames(browser, url, filters) {
  const { context, page } = await phonePage(browser);
  try {
    await page.goto(url);
    await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
    await page.waitForSelector(filters ? '#filters-part.running' : 'table.live-room.running',
      { timeout: 60000 });
    await networkIdle(page);
    // The figure is worked out only while its part is near: walk there, with
    // its own step buttons (without the part, at its section, with the room's).
    await page.evaluate(() => (document.querySelector('.filter-walk') ??
      [...document.querySelectorAll('h2')].find((h) => h.textContent.startsWith('6.')))
      .scrollIntoView());
    return await page.evaluate(async (steps) => {
      const buttons = document.querySelector('.filter-walk') ?? document.querySelector('.room-keys');
      const frames = (await import('./guide/room.js')).liveRoom.recorder();
      const intervals = [];
      let last = null;
      for (const key of [...Array(steps).fill('ArrowUp'), ...Array(steps).fill('ArrowDown')]) {
        const before = frames.number;
        buttons.querySelector(`[data-key="${key}"]`).click();
        while (frames.number === before) {
          await new Promise((resolve) => setTimeout(resolve));
        }
        const now = performance.now();
        if (last !== null) {
          intervals.push(now - last);
        }
        last = now;
      }
      return intervals;
    }, kWalkSteps);
  } finally {
    await context.close();
  }
}

// The first text on screen (first contentful paint), in ms.
async function firstText(browser, url) {
  const { context, page } = await phonePage(browser);
  try {
    await page.goto(url);
    return await page.evaluate(() => new Promise((resolve) => {
      new PerformanceObserver((list) => {
        const paint = list.getEntries().find((entry) => entry.name === 'first-contentful-paint');
        if (paint) {
          resolve(paint.startTime);
        }
      }).observe({ type: 'paint', buffered: true });
    }));
  } finally {
    await context.close();
  }
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'first_picture.'));
fs.cpSync(siteDir, folder, { recursive: true, preserveTimestamps: true });
fs.writeFileSync(path.join(folder, 'empty-webgl.html'), emptyPage);
fs.writeFileSync(path.join(folder, 'how-it-works-static.html'),
  fs.readFileSync(path.join(folder, 'how-it-works.html'), 'utf8')
    .replace(/<script\b[^>]*>[^<]*<\/script>/g, '').replace(/<link rel="preload"[^>]*>/g, ''));
fs.writeFileSync(path.join(folder, 'how-it-works-no-filters.html'),
  fs.readFileSync(path.join(folder, 'how-it-works.html'), 'utf8').replace(' guide/filters.js', ''));
const host = await new StaticHost(folder).listen();
const browser = await launchChromium();
const pages = ['empty-webgl.html', 'masking.html', 'texture.html', 'how-it-works.html#live-room'];
const results = Object.fromEntries(pages.map((page) => [page, []]));
const textPages = ['how-it-works-static.html', 'how-it-works.html', 'index.html'];
const firstTexts = Object.fromEntries(textPages.map((page) => [page, []]));
const auditedPages = ['index.html', 'masking.html', 'texture.html', 'how-it-works.html'];
const performanceScores = Object.fromEntries(auditedPages.map((page) => [page, []]));
const longestTasks = Object.fromEntries(pages.map((page) => [page, []]));
let keyAnswers = [];
let panelAnswers = [];
let tapAnswers = [];
let historyAnswers = [];
let emptyTaps = [];
const walks = { with: [], without: [] };
try {
  await load(browser, host.url('empty-webgl.html'));  // warms the browser, not counted
  for (let round = 0; round < kRounds; ++round) {
    for (const page of pages) {
      results[page].push(await load(browser, host.url(page)));
    }
    for (const page of textPages) {
      firstTexts[page].push(await firstText(browser, host.url(page)));
    }
  }
  for (let load = 0; load < kTracedLoads; ++load) {
    for (const page of pages) {
      longestTasks[page].push(await longestTask(browser, host.url(page)));
    }
  }
  keyAnswers = await keyToPicture(browser, host.url('masking.html'), watchKeys);
  panelAnswers = await keyToPicture(browser, host.url('how-it-works.html#live-room'), watchPanels,
    'table.live-room');
  emptyTaps = await tapDelivery(browser, host.url('empty-webgl.html'));
  tapAnswers = await tapToNumbers(browser, host.url('how-it-works.html#live-room'),
    { picture: 'table.live-room canvas', numbers: '#inspector-said', ready: '#inspector .sums p' });
  historyAnswers = await tapToNumbers(browser, host.url('how-it-works.html#live-room'),
    { picture: '.history-frame canvas', numbers: '.history', ready: '.history-steps' });
  for (let round = 0; round < kRounds; ++round) {
    walks.with.push(...await walkFrames(browser, host.url('how-it-works.html#live-room'), true));
    walks.without.push(...await walkFrames(browser,
      host.url('how-it-works-no-filters.html#live-room'), false));
  }
  const port = Number(new URL(browser.wsEndpoint()).port);
  for (const page of auditedPages) {
    for (let run = 0; run < kLighthouseWarmUps + kLighthouseRuns; ++run) {
      const { lhr } = await lighthouse(host.url(page),
        { port, output: 'json', logLevel: 'error', onlyCategories: ['performance'] });
      if (run >= kLighthouseWarmUps) {
        performanceScores[page].push(Math.round(lhr.categories.performance.score * 100));
      }
    }
  }
} finally {
  await browser.close();
  await host.close();
  fs.rmSync(folder, { recursive: true, force: true });
}

const empty = median(results['empty-webgl.html'].map((r) => r.firstPicture));
const kib = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
console.log(`First picture on a phone (CPU 4x slower, slow 4G, no cache), medians of ${kRounds}:`);
console.log(`${'page'.padEnd(28)}first picture    ratio    before it    on the link    after HTTP gzip`);
for (const page of pages) {
  const time = median(results[page].map((r) => r.firstPicture));
  const before = median(results[page].map((r) => r.beforePicture));
  const served = median(results[page].map((r) => r.served));
  const unpacked = median(results[page].map((r) => r.unpacked));
  console.log(`${page.padEnd(28)}${`${(time / 1000).toFixed(2)} s`.padStart(13)} ` +
    `${`${(time / empty).toFixed(2)}x`.padStart(8)} ${kib(before).padStart(12)} ` +
    `${kib(served).padStart(14)} ` +
    `${kib(unpacked).padStart(18)}`);
}
console.log();
console.log(`Longest main-thread task while loading, median of ${kTracedLoads} traced loads:`);
for (const page of pages) {
  console.log(`${page.padEnd(28)}${`${median(longestTasks[page]).toFixed(0)} ms`.padStart(13)}` +
    `    by load: ${longestTasks[page].map((t) => t.toFixed(0)).join(' ')}`);
}
console.log();
console.log(`First text on screen (first contentful paint), medians of ${kRounds}, ` +
  'against the guide made static:');
const staticText = median(firstTexts['how-it-works-static.html']);
for (const page of textPages) {
  const time = median(firstTexts[page]);
  console.log(`${page.padEnd(26)} ${`${(time / 1000).toFixed(2)} s`.padStart(8)} ` +
    `${`${(time / staticText).toFixed(2)}x`.padStart(8)}`);
}
console.log();
for (const [what, answers] of [['masking.html, last draw', keyAnswers],
  ['how-it-works.html, the last of the four panels', panelAnswers]]) {
  const delays = answers.map((answer) => answer.delay);
  console.log(`Key to picture in ${what}, ${answers.length} presses: ` +
    `${median(delays).toFixed(1)} ms after the keydown (median), ` +
    `${percentile(delays, 0.95).toFixed(1)} ms (p95); ` +
    `${answers.filter((answer) => answer.sameFrame).length} of ${answers.length} ` +
    'drawn in the first frame after the key');
}
// A tap's time from the touch to its numbers written, and to the end of
// the frame that shows them, beside an empty WebGL page's own time to have
// a tap and to end the next frame; and the page's own share: from its
// having the tap to the numbers.
const emptyReached = median(emptyTaps.map((tap) => tap.reached));
const emptyFrame = median(emptyTaps.map((tap) => tap.toFrame));
console.log(`An empty WebGL page, ${emptyTaps.length} taps: has a tap ${emptyReached.toFixed(1)} ` +
  `ms after the touch, and ends the next frame ${emptyFrame.toFixed(1)} ms after it (medians)`);
for (const [what, answers] of [['how-it-works.html\'s inspector', tapAnswers],
  ['how-it-works.html\'s pixel history', historyAnswers]]) {
  const fromPage = answers.map((answer) => answer.fromPage);
  const toFrame = answers.map((answer) => answer.toFrame);
  console.log(`Tap to numbers in ${what}, ${answers.length} taps: ` +
    `${answers.filter((answer) => answer.sameFrame).length} of ${answers.length} in the first ` +
    `frame after the tap; on screen at the end of a ` +
    `frame ${median(toFrame).toFixed(1)} ms after the touch (median), ` +
    `${percentile(toFrame, 0.95).toFixed(1)} ms (p95), ` +
    `${(median(toFrame) - emptyFrame).toFixed(1)} ms after the empty page's frame; written ` +
    `${median(answers.map((answer) => answer.fromTouch)).toFixed(1)} ms after the touch, ` +
    `${median(fromPage).toFixed(1)} ms after the page had it (medians)`);
}
const walkWith = median(walks.with);
const walkWithout = median(walks.without);
console.log(`Frame to frame walking how-it-works.html's live room, ${walks.with.length} and ` +
  `${walks.without.length} frames: ${walkWith.toFixed(1)} ms with the shimmer figure, ` +
  `${walkWithout.toFixed(1)} ms without (medians), ${(walkWith / walkWithout).toFixed(2)}x`);
console.log();
if (kLighthouseRuns > 0) {
  console.log(`Lighthouse mobile performance, median of ${kLighthouseRuns} after ${kLighthouseWarmUps} warm-up runs:`);
  for (const page of auditedPages) {
    console.log(`${page.padEnd(18)} ${String(median(performanceScores[page])).padStart(4)}` +
      `    by run: ${performanceScores[page].join(' ')}`);
  }
}
