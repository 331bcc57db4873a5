// WebKitGTK, the engine of Safari, driven through Debian's WebKitWebDriver
// and its MiniBrowser over plain W3C WebDriver: each browser context is a
// session (a MiniBrowser of its own), and its page answers the few calls of
// puppeteer's Page that the harness makes.
import { spawn } from 'node:child_process';
import net from 'node:net';

const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// W3C WebDriver's codes for the keys that the tests press.
const kKeys = {
  Escape: '\uE00C', Enter: '\uE007', Tab: '\uE004', F1: '\uE031', Home: '\uE011',
  End: '\uE010', PageUp: '\uE00E', PageDown: '\uE00F', Insert: '\uE016',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015',
};

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer().listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    }).on('error', reject);
  });
}

async function until(condition, timeout, what) {
  const deadline = Date.now() + timeout;
  for (;;) {
    const value = await condition();
    if (value) {
      return value;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// No call takes this long but one that never ends: a MiniBrowser that hangs
// as it starts, on a machine under load, leaves its session's creation
// waiting for good.
const kCallTimeout = 120000;  // ms
const kStartTimeout = 45000;  // ms for a MiniBrowser to start, which takes seconds

class WebDriver {
  constructor(port) {
    this.base = `http://127.0.0.1:${port}`;
  }

  async call(method, path, body, timeout = kCallTimeout) {
    const response = await fetch(this.base + path, {
      method,
      headers: { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeout),
    });
    const { value } = await response.json();
    if (!response.ok) {
      throw new Error(`WebDriver ${method} ${path}: ${value?.error}: ${value?.message}`);
    }
    return value;
  }
}

class WebKitPage {
  constructor(driver, session) {
    this.driver = driver;
    this.session = session;
    this.chrome = null;  // the window's size beyond its viewport, once known
    this.keyboard = { press: (key) => this.pressKeys([key]) };
  }

  call(method, path, body) {
    return this.driver.call(method, `/session/${this.session}${path}`, body);
  }

  goto(url) {
    return this.call('POST', '/url', { url });
  }

  reload() {
    return this.call('POST', '/refresh', {});
  }

  url() {
    return this.call('GET', '/url');
  }

  // Runs `fn` in the page with JSON arguments; a promise that it returns is awaited.
  evaluate(fn, ...args) {
    return this.call('POST', '/execute/sync',
      { script: `return (${fn}).apply(null, arguments);`, args });
  }

  $eval(selector, fn) {
    return this.call('POST', '/execute/sync',
      { script: `return (${fn})(document.querySelector(arguments[0]));`, args: [selector] });
  }

  waitForFunction(fn, { timeout = 30000 } = {}) {
    return until(() => this.evaluate(fn), timeout, String(fn));
  }

  waitForSelector(selector, { timeout = 30000 } = {}) {
    return until(() => this.evaluate((s) => document.querySelector(s) !== null, selector),
      timeout, selector);
  }

  // Moves the mouse onto the element's centre and clicks there, as a hand does.
  async click(selector) {
    const { x, y } = await this.evaluate((s) => {
      const box = document.querySelector(s).getBoundingClientRect();
      return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
    }, selector);
    await this.clickAt(x, y);
  }

  async clickAt(x, y) {
    await this.call('POST', '/actions', {
      actions: [{
        type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', origin: 'viewport', x, y },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
      }],
    });
  }

  // Sets the files of a file input, as the browser's file chooser does.
  async setFiles(selector, paths) {
    const element = await this.call('POST', '/element', { using: 'css selector', value: selector });
    await this.call('POST', `/element/${Object.values(element)[0]}/value`,
      { text: paths.join('\n') });
  }

  async pressKeys(keys) {
    const actions = keys.flatMap((key) => {
      const value = kKeys[key] ?? key;
      return [{ type: 'keyDown', value }, { type: 'keyUp', value }];
    });
    await this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keys', actions }] });
  }

  async pressShifted(key) {
    const shift = '\uE008';
    const value = kKeys[key] ?? key;
    await this.call('POST', '/actions', { actions: [{ type: 'key', id: 'keys', actions: [
      { type: 'keyDown', value: shift }, { type: 'keyDown', value }, { type: 'keyUp', value },
      { type: 'keyUp', value: shift }] }] });
  }

  // The viewport's size: the window's, less MiniBrowser's own toolbar.
  async setViewport({ width, height }) {
    if (this.chrome === null) {
      this.chrome = await this.evaluate(() =>
        ({ width: outerWidth - innerWidth, height: outerHeight - innerHeight }));
    }
    await this.call('POST', '/window/rect',
      { width: width + this.chrome.width, height: height + this.chrome.height });
  }

  async screenshot() {
    return Buffer.from(await this.call('GET', '/screenshot'), 'base64');
  }

  // What the harness's page-notes.js noted: uncaught errors and the console's log lines.
  async noted() {
    return (await this.evaluate(() => window.pageNotes)) ?? { errors: [], logs: [] };
  }

  close() {
    return this.call('DELETE', '');
  }
}

class WebKitContext {
  constructor(browser) {
    this.browser = browser;
    this.pages = [];
  }

  async newPage() {
    const capabilities = {
      alwaysMatch: {
        browserName: 'MiniBrowser',
        'webkitgtk:browserOptions': {
          binary: kMiniBrowser,
          args: ['--automation', ...(this.browser.webgl ? [] : ['--enable-webgl=false'])],
        },
      },
    };
    // A MiniBrowser that did not start is tried once more.
    const session = () =>
      this.browser.driver.call('POST', '/session', { capabilities }, kStartTimeout);
    const { sessionId } = await session().catch((error) => {
      console.log(`# WebKit: a MiniBrowser did not start (${error.message}); once more`);
      return session();
    });
    const page = new WebKitPage(this.browser.driver, sessionId);
    await page.goto('about:blank');
    this.pages.push(page);
    return page;
  }

  async close() {
    await Promise.all(this.pages.map((page) => page.close().catch(() => {})));
  }
}

// WebKitWebDriver on a free port, showing its browsers on `display`.
export async function launchWebKit({ display, webgl = true }) {
  const port = await freePort();
  const server = spawn('WebKitWebDriver', [`--port=${port}`],
    { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  server.unref();  // a driver stuck with a hung MiniBrowser does not keep the tests waiting
  const driver = new WebDriver(port);
  await until(() => driver.call('GET', '/status').then((status) => status.ready, () => false),
    10000, 'WebKitWebDriver');
  return {
    driver,
    webgl,
    async createBrowserContext() {
      return new WebKitContext(this);
    },
    async close() {
      server.kill();
    },
  };
}
