// usage: node stills.mjs SITE OUT_FOLDER
// The guide's still pictures of the overlay, pass by pass, taken from its
// live room: the built site (SITE, as `make web-site` makes it) served as a
// common host serves it, its guide opened in Chromium with WebGL in
// software, and the room's four panels saved as they show the masking
// program's frame: at the start (overlay-*.png), and with night vision
// switched on by the room's own key (night-*.png). The stills are thus
// drawn by the very code that draws the live panels that they stand for.
import fs from 'node:fs';
import path from 'node:path';
import { PNG } from 'pngjs';

import { launchChromium } from '../webhost/chromium.mjs';
import { StaticHost } from '../webhost/host.mjs';

const kNames = ['1-scene', '2-times-mask', '3-crosshair', '4-final'];
const [site, out] = process.argv.slice(2);
if (!out) {
  console.error('usage: node stills.mjs SITE OUT_FOLDER');
  process.exit(2);
}

// The panels' pixels, once two readings a moment apart agree.
async function settledPanels(page) {
  const read = () => page.evaluate(() =>
    [...document.querySelectorAll('table.live-room canvas')].map((canvas) =>
      Array.from(canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data)));
  let last = await read();
  for (;;) {
    await new Promise((resolve) => setTimeout(resolve, 300));
    const next = await read();
    if (next.every((panel, i) => panel.every((byte, j) => byte === last[i][j]))) {
      return next;
    }
    last = next;
  }
}

function save(pixels, name) {
  const png = new PNG({ width: 640, height: 480 });
  png.data = Buffer.from(pixels);
  const file = path.join(out, `${name}.png`);
  fs.writeFileSync(file, PNG.sync.write(png, { colorType: 2 }));
  console.log(file);
}

const host = await new StaticHost(site).listen();
const browser = await launchChromium();
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 768 });
  await page.goto(host.url('how-it-works.html#live-room'));
  await page.waitForSelector('table.live-room.running', { timeout: 60000 });
  fs.mkdirSync(out, { recursive: true });
  for (const [i, pixels] of (await settledPanels(page)).entries()) {
    save(pixels, `overlay-${kNames[i]}`);
  }
  await page.focus('table.live-room');
  await page.keyboard.press(' ');
  await page.waitForFunction(() => /night vision on/.test(
    document.querySelector('table.live-room canvas').getAttribute('aria-label')));
  for (const [i, pixels] of (await settledPanels(page)).entries()) {
    save(pixels, `night-${kNames[i]}`);
  }
} finally {
  await browser.close();
  await host.close();
}
