// How long a phone waits for each program page's first picture, against an
// empty page that only creates a WebGL context and clears it, in the same run.
// The site (WEB_SITE_DIR, or build-web/site) is served as a common host serves
// it, gzip for text, scripts and WebAssembly; each load runs in a fresh browser
// context with no cache, Chromium's CPU slowed 4x and a slow-4G link (150 ms
// round trip, 1.6 Mbit/s down, 750 kbit/s up). The pages load in turn, five
// rounds; the medians, their ratios to the empty page and the bytes each page
// fetched are printed: as they crossed the link, and after the browser undid
// the server's gzip (the page unpacks the images' own gzip copies itself).
//
// "First picture" is the first clear or draw of WebGL into a canvas that
// fills the tab, timed from the start of the navigation.
//
// Then Lighthouse's mobile performance score of each page (its own simulated
// phone), the median of LIGHTHOUSE_RUNS runs (5) after two that warm the
// browser: the first loads in a fresh browser compile the software GPU's
// shaders cold. On a shared machine the score spreads by 20 points or more.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import lighthouse from 'lighthouse';
import puppeteer from 'puppeteer-core';

import { StaticHost } from '../../tools/webhost/host.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const siteDir = process.env.WEB_SITE_DIR ?? path.join(here, '../../build-web/site');
const kRounds = Number(process.env.ROUNDS ?? 5);
const kLighthouseRuns = Number(process.env.LIGHTHOUSE_RUNS ?? 5);
const kLighthouseWarmUps = 2;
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
// into a canvas as large as the tab's drawing buffer.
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
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

async function load(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const session = await page.createCDPSession();
  await page.setViewport(kPhone);
  await session.send('Network.enable');
  await session.send('Network.setCacheDisabled', { cacheDisabled: true });
  await session.send('Network.emulateNetworkConditions', kSlow4g);
  await session.send('Emulation.setCPUThrottlingRate', { rate: 4 });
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
    await page.waitForNetworkIdle({ idleTime: 500, timeout: 60000 }).catch(() => {});
    const total = { served: 0, unpacked: 0 };
    for (const size of sizes.values()) {
      total.served += size.served;
      total.unpacked += size.unpacked;
    }
    return { firstPicture, ...total };
  } finally {
    await context.close();
  }
}

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'first_picture.'));
fs.cpSync(siteDir, folder, { recursive: true, preserveTimestamps: true });
fs.writeFileSync(path.join(folder, 'empty-webgl.html'), emptyPage);
const host = await new StaticHost(folder).listen();
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium', headless: true,
  args: ['--no-sandbox', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
});
const pages = ['empty-webgl.html', 'masking.html', 'texture.html'];
const results = Object.fromEntries(pages.map((page) => [page, []]));
const auditedPages = ['index.html', 'masking.html', 'texture.html'];
const performanceScores = Object.fromEntries(auditedPages.map((page) => [page, []]));
try {
  await load(browser, host.url('empty-webgl.html'));  // warms the browser, not counted
  for (let round = 0; round < kRounds; ++round) {
    for (const page of pages) {
      results[page].push(await load(browser, host.url(page)));
    }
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
console.log('page               first picture    ratio    on the link    after HTTP gzip');
for (const page of pages) {
  const time = median(results[page].map((r) => r.firstPicture));
  const served = median(results[page].map((r) => r.served));
  const unpacked = median(results[page].map((r) => r.unpacked));
  console.log(`${page.padEnd(18)} ${`${(time / 1000).toFixed(2)} s`.padStart(13)} ` +
    `${`${(time / empty).toFixed(2)}x`.padStart(8)} ${kib(served).padStart(14)} ` +
    `${kib(unpacked).padStart(18)}`);
}
console.log();
console.log(`Lighthouse mobile performance, median of ${kLighthouseRuns} after ${kLighthouseWarmUps} warm-up runs:`);
for (const page of auditedPages) {
  console.log(`${page.padEnd(18)} ${String(median(performanceScores[page])).padStart(4)}` +
    `    by run: ${performanceScores[page].join(' ')}`);
}
