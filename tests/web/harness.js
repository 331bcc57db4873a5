// Runs the site's pages as a person would: served from 127.0.0.1, opened in
// a browser from Debian's packages, driven with real key and drop events, and
// judged by the pixels of the page's screenshots. WEB_ENGINE picks the
// browser: chromium (headless, the default), firefox (Firefox ESR, through
// puppeteer over WebDriver BiDi) or webkit (WebKitGTK's MiniBrowser, through
// WebKitWebDriver); the last two show their windows on a private Xvfb, where
// Mesa gives them WebGL.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';
import { after, afterEach, before } from 'node:test';

import { launchChromium } from '../../tools/webhost/chromium.mjs';
import { StaticHost } from '../../tools/webhost/host.mjs';
import { launchWebKit } from './webkit.js';

export const engine = process.env.WEB_ENGINE ?? 'chromium';
if (!['chromium', 'firefox', 'webkit'].includes(engine)) {
  throw new Error(`WEB_ENGINE is chromium, firefox or webkit, not ${engine}`);
}
// What only Chromium's DevTools protocol can do here: emulate a touch screen
// and a pixel ratio, and drag a file from disk onto a page.
export const chromiumOnly = engine === 'chromium' ? false : 'needs Chromium\'s emulation';

const siteDir = process.env.WEB_SITE_DIR;
if (!siteDir || !fs.existsSync(path.join(siteDir, 'masking.html'))) {
  throw new Error(`no site in WEB_SITE_DIR (${siteDir}): build it with make web-site`);
}

// WebKit's driver reports neither uncaught errors nor the console, so there
// each page notes them itself, from a script put first in its head.
const pageNotes = `window.pageNotes = { errors: [], logs: [] };
addEventListener('error', (event) => pageNotes.errors.push(event.message));
document.addEventListener('securitypolicyviolation', (event) => pageNotes.errors.push(
  'Content-Security-Policy: ' + event.violatedDirective + ' refused ' + event.blockedURI));
addEventListener('unhandledrejection', (event) => pageNotes.errors.push(String(event.reason)));
const log = console.log;
console.log = (...args) => { pageNotes.logs.push(args.join(' ')); log(...args); };
`;

// The programs and their pages, without the site's own images.
const programFiles = fs.readdirSync(siteDir).filter((name) => !name.endsWith('.tga'));
const siteImages = fs.readdirSync(siteDir).filter((name) => name.endsWith('.tga'));

// Dated as the build dated them: the images' compressed copy knows their dates.
function copyAsBuilt(name, folder) {
  fs.cpSync(path.join(siteDir, name), path.join(folder, name),
    { recursive: true, preserveTimestamps: true });
}

// Notes a file of the site in `folder`, as it is there now, in the site's
// service worker, as the build notes the files that it made: their SHA-256
// (the offline copy keeps only files whose bytes are those), the top's being
// index.html's; with `rebuilt`, the copy's name changes too, as a rebuilt
// site's does.
function noteAsBuilt(folder, name, { rebuilt = false } = {}) {
  const worker = path.join(folder, 'service-worker.js');
  const digest = crypto.createHash('sha256').update(fs.readFileSync(path.join(folder, name)))
    .digest('hex');
  let text = fs.readFileSync(worker, 'utf8');
  for (const entry of name === 'index.html' ? [name, './'] : [name]) {
    const at = text.indexOf(`['${entry}', '`) + `['${entry}', '`.length;
    text = text.slice(0, at) + digest + text.slice(at + digest.length);
  }
  if (rebuilt) {
    text = text.replace(/'site-[0-9a-f]{16}'/, `'site-${digest.slice(0, 16)}'`);
  }
  fs.writeFileSync(worker, text);
}

// A common host with the faults of a real link, where a test asks for them:
// a file whose every request is dropped, as a failing link drops it, or
// answered late, as a slow link answers it; or no file at all while the
// host is not `reachable`. It notes the status of every answer.
class TestHost extends StaticHost {
  constructor(folder, options) {
    super(folder, options);
    this.dropped = new Set();
    this.delays = new Map();  // file -> ms
    this.reachable = true;
    this.answers = [];  // "GET /Image.tga 200", in the order they were sent
  }

  serve(request, response) {
    const name = new URL(request.url, 'http://host').pathname.slice(1);
    if (!this.reachable || this.dropped.has(name)) {
      this.requests.push(`${request.method} /${name} (dropped)`);
      request.socket.destroy();
      return;
    }
    response.on('finish', () =>
      this.answers.push(`${request.method} /${name} ${response.statusCode}`));
    const delay = this.delays.get(name) ?? 0;
    setTimeout(() => super.serve(request, response), delay);
  }
}

// A folder served as a common host serves it: the site's pages and programs
// as the build made them, the site's own images too with `withSiteImages`, and
// the images that a test chooses, put there now. It notes every request.
// With `cleanAddresses`, its pages are served as /page, not /page.html.
export class Site {
  constructor(images, { withSiteImages = false, delays = {}, prepare = null,
    cleanAddresses = false } = {}) {
    this.folder = fs.mkdtempSync(path.join(os.tmpdir(), 'web_test.'));
    for (const name of [...programFiles, ...(withSiteImages ? siteImages : [])]) {
      copyAsBuilt(name, this.folder);
    }
    for (const [name, bytes] of Object.entries(images)) {
      this.write(name, bytes);
    }
    if (engine === 'webkit') {
      this.write('page-notes.js', pageNotes);
      for (const page of programFiles.filter((name) => name.endsWith('.html'))) {
        const file = path.join(this.folder, page);
        fs.writeFileSync(file, fs.readFileSync(file, 'utf8')
          .replace('<head>', '<head>\n<script src="page-notes.js"></script>'));
        noteAsBuilt(this.folder, page);
      }
    }
    this.host = new TestHost(this.folder, { cleanAddresses });
    for (const [name, ms] of Object.entries(delays)) {
      this.delay(name, ms);
    }
    prepare?.(this);  // the test's own changes to the site
  }

  async start() {
    await this.host.listen();
    return this;
  }

  url(page) {
    return this.host.url(page);
  }

  // "GET /Image.tga", "HEAD /Image.tga", ... in the order they came.
  get requests() {
    return this.host.requests;
  }

  // Puts a file on the server, in place of any of that name.
  write(name, bytes) {
    fs.writeFileSync(path.join(this.folder, name), bytes);
  }

  // Puts a file of the site on the server as a build would have made it:
  // the site's service worker notes it (see noteAsBuilt).
  writeAsBuilt(name, bytes, { rebuilt = false } = {}) {
    this.write(name, bytes);
    noteAsBuilt(this.folder, name, { rebuilt });
  }

  remove(name) {
    fs.rmSync(path.join(this.folder, name));
  }

  // "GET /Image.tga 200", "GET /Image.tga 304", ... in the order they were sent.
  get answers() {
    return this.host.answers;
  }

  // With false, every request fails from now on, as when the link is down;
  // with true, the host answers again at the same address.
  set reachable(reachable) {
    this.host.reachable = reachable;
  }

  // From now on every request for `name` fails as on a broken link.
  drop(name) {
    this.host.dropped.add(name);
  }

  // From now on `name` comes `ms` late.
  delay(name, ms) {
    this.host.delays.set(name, ms);
  }

  async close() {
    await this.host.close();
    fs.rmSync(this.folder, { recursive: true, force: true });
  }
}

// A private X server for a browser's windows; `name` is its DISPLAY.
async function startDisplay() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1200x24',
    '-nolisten', 'tcp'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    server.stdio[3].once('data', (data) => resolve(String(data).trim()));
    server.once('exit', () => reject(new Error('Xvfb did not start')));
  });
  return { name: `:${number}`, stop: () => server.kill() };
}

// The engine's browser, with WebGL, or with `webgl: false` with WebGL turned
// off, as a user or a policy can turn it off.
export async function launchBrowser({ webgl = true } = {}) {
  if (engine === 'chromium') {
    return launchChromium(webgl ? [] : ['--disable-webgl']);
  }
  const display = await startDisplay();
  let browser;
  try {
    browser = engine === 'firefox'
      ? await puppeteer.launch({
        browser: 'firefox',
        executablePath: '/usr/bin/firefox-esr',
        headless: false,
        env: { ...process.env, DISPLAY: display.name },
        extraPrefsFirefox: webgl ? {} : { 'webgl.disabled': true },
      })
      : await launchWebKit({ display: display.name, webgl });
  } catch (error) {
    display.stop();  // no browser: no X server left behind
    throw error;
  }
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    display.stop();
  };
  return browser;
}

// The legacy-GL emulation's harmless chatter, kept out of the test log.
const emulationNoise = /glVertexAttrib4f|using emscripten GL/;

// Runs in every page before its scripts: a breach of the page's
// Content-Security-Policy becomes an uncaught error, which fails the test.
function reportPolicyViolations() {
  document.addEventListener('securitypolicyviolation', (event) => setTimeout(() => {
    throw new Error(`Content-Security-Policy: ${event.violatedDirective} refused ${event.blockedURI}`);
  }));
}

// A page of a program, in a browser context of its own, at the given size;
// with `touch`, on an emulated touch screen (a phone or a tablet); with
// `beforeLoad`, a function that runs in the page before its own scripts
// (puppeteer's engines); with `wait` false, given back as soon as its
// navigation has begun, not once it has loaded (puppeteer's engines).
export class ProgramPage {
  static async open(browser, site, program, { width = 1024, height = 768, ratio = 1,
    touch = false, beforeLoad = null, wait = true } = {}) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    const session = engine === 'chromium' ? await page.createCDPSession() : null;
    const programPage = new ProgramPage(context, page, session, touch);
    await programPage.resize(width, height, ratio);
    if (engine !== 'webkit') {  // (there, page-notes.js does it)
      await page.evaluateOnNewDocument(reportPolicyViolations);
    }
    if (beforeLoad) {
      await page.evaluateOnNewDocument(beforeLoad);
    }
    const [name, anchor] = program.split('#');  // how-it-works#live-room
    const loaded = page.goto(site.url(`${name}.html${anchor ? `#${anchor}` : ''}`));
    if (wait) {
      await loaded;
    } else {
      loaded.catch(() => {});
    }
    return programPage;
  }

  constructor(context, page, session, touch) {
    this.context = context;
    this.page = page;
    this.session = session;  // for drag and drop, and cancelled touches
    this.touch = touch;
    this.errors = [];  // uncaught exceptions in the page
    this.printed = [];  // what the program printed, as the console shows it
    if (engine === 'webkit') {
      return;  // they come from page-notes.js: see notes()
    }
    page.on('pageerror', (error) => this.errors.push(error.message));
    page.on('console', (message) => {
      const text = message.text();
      if (message.type() === 'log') {
        this.printed.push(text);
      } else if (!emulationNoise.test(text) && !text.includes('404')) {
        console.log(`page ${message.type()}: ${text}`);
      }
    });
  }

  // On WebKit, takes what page-notes.js noted into `errors` and `printed`.
  async notes() {
    if (engine === 'webkit') {
      const { errors, logs } = await this.page.noted();
      this.errors = errors;
      this.printed = logs;
    }
    return this;
  }

  async evaluate(fn, ...args) {
    return this.page.evaluate(fn, ...args);
  }

  async reload() {
    await this.page.reload();
  }

  async goto(url) {
    await this.page.goto(url);
  }

  // Waits until `fn`, run in the page, gives a true value.
  async waitFor(fn, timeout = 20000) {
    await this.page.waitForFunction(fn, { timeout });
  }

  // The tab's size and pixel ratio. (The program fills the tab, so the
  // headless screen's own size, 800 x 600, plays no part.)
  async resize(width, height, ratio = 1) {
    await this.page.setViewport({
      width, height, deviceScaleFactor: ratio, hasTouch: this.touch, isMobile: this.touch,
    });
  }

  async press(key, times = 1) {
    if (engine === 'webkit') {
      await this.page.pressKeys(Array(times).fill(key));  // one round trip
      return;
    }
    for (let i = 0; i < times; ++i) {
      await this.page.keyboard.press(key);
    }
  }

  // A key pressed with Shift held, as Shift+Tab.
  async pressShifted(key) {
    if (engine === 'webkit') {
      await this.page.pressShifted(key);
      return;
    }
    await this.page.keyboard.down('Shift');
    await this.page.keyboard.press(key);
    await this.page.keyboard.up('Shift');
  }

  // Drops a file from disk on the page, as a person drags one from a file
  // manager. Only Chromium's driver drags files; elsewhere the page gets the
  // same drop events from a script, with the file's bytes.
  async dropFile(filePath) {
    if (engine === 'chromium') {
      const data = { items: [], files: [filePath], dragOperationsMask: 1 };
      for (const type of ['dragEnter', 'dragOver', 'drop']) {
        await this.session.send('Input.dispatchDragEvent', { type, x: 100, y: 100, data });
      }
      return;
    }
    await this.page.evaluate((name, base64) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], name));
      const target = document.elementFromPoint(100, 100);
      for (const type of ['dragenter', 'dragover', 'drop']) {
        target.dispatchEvent(new DragEvent(type,
          { dataTransfer: transfer, bubbles: true, cancelable: true, clientX: 100, clientY: 100 }));
      }
    }, path.basename(filePath), fs.readFileSync(filePath).toString('base64'));
  }

  // Picks a file with the viewer's button, as a person does in the file
  // chooser that it opens; where the driver cannot answer a file chooser,
  // the file goes to the button's file input as the chooser would put it.
  async pickFile(filePath, { button = '#open-picture', input = '#picture-file' } = {}) {
    if (engine === 'chromium') {
      const [chooser] = await Promise.all([
        this.page.waitForFileChooser(),
        this.page.click(button),
      ]);
      await chooser.accept([filePath]);
    } else if (engine === 'firefox') {
      await (await this.page.$(input)).uploadFile(filePath);
    } else {
      await this.page.setFiles(input, [filePath]);
    }
  }

  // A click, or on a touch screen a tap, at a point of the viewport.
  async clickAt(x, y) {
    if (this.touch) {
      await this.page.touchscreen.tap(x, y);
    } else if (engine === 'webkit') {
      await this.page.clickAt(x, y);
    } else {
      await this.page.mouse.click(x, y);
    }
  }

  // The centre of the button whose accessible name is `name`.
  async buttonCentre(name) {
    const box = await (await this.page.$(`::-p-aria(${name})`)).boundingBox();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  async tap(name, times = 1) {
    const { x, y } = await this.buttonCentre(name);
    for (let i = 0; i < times; ++i) {
      await this.page.touchscreen.tap(x, y);
    }
  }

  // Puts a finger on a button and leaves it there; the handle moves and lifts it.
  async hold(name) {
    const { x, y } = await this.buttonCentre(name);
    return this.page.touchscreen.touchStart(x, y);
  }

  // Puts a finger on a button; the browser then takes the touch away, as when
  // a system gesture begins, once `cancel` is called.
  async holdUntilCancelled(name) {
    const { x, y } = await this.buttonCentre(name);
    const touch = (type, touchPoints) => this.session.send('Input.dispatchTouchEvent',
      { type, touchPoints });
    await touch('touchStart', [{ x, y, id: 0 }]);
    return { cancel: () => touch('touchCancel', []) };
  }

  // Takes the GL context away, as a GPU reset or a backgrounded tab does.
  async loseContext() {
    await this.page.evaluate(() => {
      document.getElementById('canvas').getContext('webgl')
        .getExtension('WEBGL_lose_context').loseContext();
    });
  }

  // The notice line, or null when none shows.
  async notice() {
    return this.page.$eval('#notice', (notice) => (notice.hidden ? null : notice.textContent));
  }

  // The screenshot as the browser encoded it, a PNG file.
  async screenshot() {
    const png = await this.page.screenshot({ type: 'png' });
    return Buffer.from(png.buffer, png.byteOffset, png.byteLength);
  }

  async screen() {
    return new Picture(PNG.sync.read(await this.screenshot()));
  }

  // Two of the page's animation frames, or a second where it draws none: a
  // frame that the keys already handed to it asked for is drawn by then.
  async nextFrames() {
    await this.page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(resolve));
      setTimeout(resolve, 1000);
    }));
  }

  // Takes screenshots, once the page has drawn the frames that the keys
  // already handed to it asked for, until `done` holds for one that the next
  // one repeats, or the time is up; gives the last. A repeated picture is a
  // settled one: a browser may hand key events on faster than it draws their
  // frames, and on a busy machine two screenshots in a row can both be of a
  // frame that a later key replaces.
  // A file that repeats the last one byte for byte holds its very pixels, and
  // is not decoded again. The time running out is said in the log: the
  // caller's own checks judge the picture, but a wait that always runs out
  // costs its whole timeout on every run.
  async waitForScreen(done, timeout = 20000) {
    const deadline = Date.now() + timeout;
    await this.nextFrames();
    let file = await this.screenshot();
    let picture = new Picture(PNG.sync.read(file));
    for (;;) {
      if (Date.now() >= deadline) {
        console.log(`waitForScreen: no settled picture met its condition in ${timeout} ms`);
        return picture;
      }
      const nextFile = await this.screenshot();
      const next = nextFile.equals(file) ? picture : new Picture(PNG.sync.read(nextFile));
      if (done(picture) && (next === picture || next.equals(picture))) {
        return picture;
      }
      picture = next;
      file = nextFile;
    }
  }

  // The status line and the printed lines, once the program has ended.
  async ending(timeout = 20000) {
    await this.page.waitForSelector('#ending:not([hidden])', { timeout });
    await this.notes();
    return this.page.evaluate(() => ({
      status: document.getElementById('status').textContent,
      output: document.getElementById('output').textContent,
    }));
  }

  // Where the canvas sits, how big its drawing buffer is, and what has focus.
  async layout() {
    return this.page.evaluate(() => {
      const canvas = document.getElementById('canvas');
      const box = canvas.getBoundingClientRect();
      return {
        left: box.left, top: box.top, width: box.width, height: box.height,
        bufferWidth: canvas.width, bufferHeight: canvas.height,
        scrollX: window.scrollX, scrollY: window.scrollY,
        focused: document.activeElement === canvas,
      };
    });
  }

  async close() {
    await this.context.close();
  }
}

export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Until `fn`, run in the page with `args`, gives a true value; fails after
// 30 s, quoting `fn`.
export async function until(page, fn, ...args) {
  const deadline = Date.now() + 30000;
  while (!await page.evaluate(fn, ...args)) {
    assert.ok(Date.now() < deadline, `never: ${fn}`);
    await pause(50);
  }
}

// Registers, in the suite that calls it, a folder of its own for the files
// that its tests pick or drop, removed after it; gives a function that
// writes one there and returns its path.
export function scratchFiles(prefix) {
  let folder;
  before(() => {
    folder = fs.mkdtempSync(path.join(os.tmpdir(), prefix));
  });
  after(() => {
    fs.rmSync(folder, { recursive: true, force: true });
  });
  return (name, bytes) => {
    const at = path.join(folder, name);
    fs.writeFileSync(at, bytes);
    return at;
  };
}

// Registers, in the suite that calls it, one browser for the suite and, for
// each test, the sites and pages of `program` that it opens, closed after it
// once the test has checked that no uncaught exception reached a page.
export function programPages(program) {
  let browser;
  let opened = [];
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser.close();
  });
  async function close(closing) {
    try {
      for (const { page } of closing) {
        assert.deepEqual((await page.notes()).errors, [], 'uncaught exceptions in the page');
      }
    } finally {
      for (const { site, page } of closing) {
        await page.close();
        await site.close();
      }
    }
  }
  afterEach(async () => {
    const closing = opened;
    opened = [];
    await close(closing);
  });
  return {
    // Closes a page before the test ends (WebKit's driver has one page at a time).
    async close(page) {
      const closing = opened.filter((open) => open.page === page);
      opened = opened.filter((open) => open.page !== page);
      await close(closing);
    },
    async open(images, size, siteOptions, other = program) {
      const site = await new Site(images, siteOptions).start();
      const page = await ProgramPage.open(browser, site, other, size);
      page.site = site;
      opened.push({ site, page });
      return page;
    },
  };
}

export class Picture {
  constructor(png) {
    this.width = png.width;
    this.height = png.height;
    this.data = png.data;
  }

  at(x, y) {
    const i = (y * this.width + x) * 4;
    return [this.data[i], this.data[i + 1], this.data[i + 2]];
  }

  // A point in normalised device coordinates (-1 to 1, y up).
  atNdc(x, y) {
    return this.at(Math.round((x + 1) / 2 * this.width - 0.5),
      Math.round((1 - y) / 2 * this.height - 0.5));
  }

  equals(other) {
    return this.width === other.width && this.height === other.height &&
      this.data.equals(other.data);
  }
}

// How close the browser's picture is held to the desktop program's.
// Filtering and rasterisation differ a little between the desktop's Mesa and
// Chromium's SwiftShader: a small mean difference (0.18 of 255 measured) and
// a few stray edge pixels. Firefox and WebKit draw with the desktop's own
// Mesa on X and were measured to match it pixel for pixel; they are held
// close to that, with room only for another processor's rounding.
const parityTolerances = {
  chromium: { meanDifference: 1, strayShare: 0.002 },
  firefox: { meanDifference: 0.1, strayShare: 0.0005 },
  webkit: { meanDifference: 0.1, strayShare: 0.0005 },
};
const kStray = 24;  // a stray pixel differs by more than this in some channel

// The browser's picture against the desktop's over the part that both show,
// the desktop's `offset` pixels down and to the right, as the parity check
// holds this engine to it.
export function matchesDesktop(web, desktop, offset = 0) {
  return matchesWithin(web, desktop, parityTolerances[engine], offset);
}

// A picture of this engine against one that Chromium drew with SwiftShader
// (the guide's stills): no closer than SwiftShader comes to Mesa.
export function matchesChromium(web, chromium) {
  return matchesWithin(web, chromium, parityTolerances.chromium);
}

function matchesWithin(web, desktop, { meanDifference, strayShare: strayAllowed }, offset = 0) {
  let sum = 0;
  let stray = 0;
  let pixels = 0;
  for (let y = 0; y < web.height && y + offset < desktop.height; ++y) {
    for (let x = 0; x < web.width && x + offset < desktop.width; ++x) {
      const seen = web.at(x, y);
      const expected = desktop.at(x + offset, y + offset);
      const channels = [0, 1, 2].map((c) => Math.abs(seen[c] - expected[c]));
      sum += channels[0] + channels[1] + channels[2];
      stray += Math.max(...channels) > kStray ? 1 : 0;
      ++pixels;
    }
  }
  const mean = sum / (pixels * 3);
  const strayShare = stray / pixels;
  return {
    ok: mean < meanDifference && strayShare < strayAllowed,
    says: `mean difference ${mean.toFixed(3)}, ${(strayShare * 100).toFixed(3)}% stray`,
  };
}

export function near(expected, observed, tolerance = 3) {
  return expected.every((channel, i) => Math.abs(channel - observed[i]) <= tolerance);
}

export function describe(colour) {
  return `(${colour.join(', ')})`;
}

// TGA files of our own: a header, then B, G, R (, A) rows, bottom row first
// unless the descriptor says top-down.
export function tgaHeader(width, height, bitsPerPixel = 24, imageType = 2, descriptor = 0) {
  const header = Buffer.alloc(18);
  header[2] = imageType;
  header.writeUInt16LE(width, 12);
  header.writeUInt16LE(height, 14);
  header[16] = bitsPerPixel;
  header[17] = descriptor;
  return header;
}

const kTopLeftOrigin = 0x20;

// `colourAt(x, y)` gives [r, g, b] with y counted from the top, as a person reads.
export function tga(width, height, colourAt,
  { bitsPerPixel = 24, topDown = false, identification = '' } = {}) {
  const bytesPerPixel = bitsPerPixel / 8;
  const descriptor = (bitsPerPixel === 32 ? 8 : 0) | (topDown ? kTopLeftOrigin : 0);
  const pixels = Buffer.alloc(width * height * bytesPerPixel);
  for (let row = 0; row < height; ++row) {
    const y = topDown ? row : height - 1 - row;
    for (let x = 0; x < width; ++x) {
      const [r, g, b] = colourAt(x, y);
      const texel = bytesPerPixel === 4 ? [b, g, r, 255] : [b, g, r];
      pixels.set(texel, (row * width + x) * bytesPerPixel);
    }
  }
  const header = tgaHeader(width, height, bitsPerPixel, 2, descriptor);
  header[0] = identification.length;  // the field between the header and the pixels
  return Buffer.concat([header, Buffer.from(identification, 'latin1'), pixels]);
}

export function plainTga(colour, size = 8) {
  return tga(size, size, () => colour);
}
