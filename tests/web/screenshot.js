// usage: node screenshot.js PAGE OUTPUT.png [WIDTHxHEIGHT] [touch]
// Saves what a visitor sees of one page of the site in WEB_SITE_DIR, with the
// site's own images, once the program has drawn its first picture; with
// "touch", as a phone or tablet of that size shows it.
// Of the guide's page (how-it-works.html), it saves its live room, from the
// panels (on a touch screen, the last) to the pixel inspector, pointed at
// the crosshair's rim; with a part named after a # (how-it-works.html#steps,
// #history, #filters, #tga-file), that live part of the guide, once the
// room has drawn (the history pointed at a pixel of the floor, the steps at
// the floor's, the filters after a walk with GL_NEAREST and then with
// GL_LINEAR_MIPMAP_LINEAR).
import path from 'node:path';

import { ProgramPage, Site, launchBrowser } from './harness.js';

const [page, output, size = '1024x768', device = ''] = process.argv.slice(2);
const touch = device === 'touch';
const [width, height] = size.split('x').map(Number);

// The guide's live room: the inspector pointed, with the keyboard, at the
// first pixel of the crosshair's rim left of the right edge, on the middle row.
async function liveRoom(visit) {
  await visit.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
  await visit.waitFor(() => document.querySelector('table.live-room.running') !== null);
  await visit.waitFor(() => document.querySelector('#inspector .sums p')?.textContent);
  const rim = await visit.evaluate(() => {
    const panel = document.querySelectorAll('table.live-room canvas')[2];
    const row = panel.getContext('2d').getImageData(0, panel.height / 2, panel.width, 1).data;
    let x = panel.width - 1;
    while (Math.max(row[x * 4], row[x * 4 + 1], row[x * 4 + 2]) < 150) --x;
    return x;
  });
  await visit.evaluate(() => document.getElementById('inspector').focus());
  await visit.press('ArrowRight', rim - 320);
  await visit.waitFor(() => /^Pixel \d+, 240: .*hold\.$/.test(
    document.getElementById('inspector-said').textContent));
  const clip = await visit.evaluate((oneColumn) => {
    const from = oneColumn ? document.querySelectorAll('table.live-room th, table.live-room td')[6]
      : document.querySelector('table.live-room');
    const top = from.getBoundingClientRect().top + scrollY;
    const bottom = document.getElementById('inspector').getBoundingClientRect().bottom + scrollY;
    return { x: 0, y: top - 8, width: innerWidth, height: bottom - top + 16 };
  }, touch);
  await visit.page.screenshot({ path: output, clip, captureBeyondViewport: true });
}

// A live part of the guide, whole, once it shows the room's frame.
async function guidePart(visit, part) {
  await visit.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
  await visit.waitFor(() => document.querySelector('table.live-room.running') !== null);
  const selectors = { steps: '#steps-part', history: '#history-part', filters: '#filters-part',
    'tga-file': '#tga-file' };
  const selector = selectors[part];
  if (!selector) {
    throw new Error(`no such part of the guide: ${part}`);
  }
  await visit.evaluate((s) => document.querySelector(s).scrollIntoView(), selector);
  if (part === 'history') {
    await visit.waitFor(() => document.querySelector('.history-steps') !== null);
    await visit.evaluate(() => document.querySelector('.history-box').focus());
    await visit.press('ArrowDown', 4);  // 10 at a time: from the crosshair down to the floor
    await visit.page.keyboard.down('Shift');
    await visit.press('ArrowDown', 16);
    await visit.page.keyboard.up('Shift');
  }
  if (part === 'steps') {
    // The floor's step, outlined on the frame after it.
    await visit.waitFor(() => !document.getElementById('steps-live').hidden);
    await visit.evaluate(() => document.getElementById('steps-list').focus());
    await visit.press('ArrowDown', 2);
  }
  if (part === 'filters') {
    // Two filters measured on the same walk, the second one's levels shown.
    await visit.waitFor(() => document.querySelector('#filters-part.running') !== null);
    for (const filter of [0x2600, 0x2703]) {
      await visit.evaluate((value) =>
        document.querySelector(`#min-filters input[value="${value}"]`).click(), filter);
      for (const key of ['ArrowUp', 'ArrowUp', 'ArrowDown', 'ArrowDown']) {
        await visit.evaluate((k) => document.querySelector(`#filters-part button[data-key="${k}"]`)
          .click(), key);
        await new Promise((resolve) => setTimeout(resolve, 400));
      }
    }
    await visit.evaluate(() => document.getElementById('levels-view').scrollIntoView());
  }
  await new Promise((resolve) => setTimeout(resolve, 2000));  // its pictures, drawn
  const clip = await visit.evaluate((s) => {
    const box = document.querySelector(s).getBoundingClientRect();
    return { x: 0, y: box.top + scrollY - 8, width: innerWidth, height: box.height + 16 };
  }, selector);
  await visit.page.screenshot({ path: output, clip, captureBeyondViewport: true });
}

const browser = await launchBrowser();
const site = await new Site({}, { withSiteImages: true }).start();
try {
  const [name, part] = page.split('#');
  const program = path.basename(name, '.html');
  const visit = await ProgramPage.open(browser, site, program, { width, height, touch });
  if (program === 'how-it-works' && part) {
    await guidePart(visit, part);
  } else if (program === 'how-it-works') {
    await liveRoom(visit);
  } else {
    // The first picture is up once two screenshots in a row agree and show more than black.
    let previous = null;
    await visit.waitForScreen((picture) => {
      const settled = previous !== null && picture.equals(previous) &&
        picture.at(picture.width >> 1, picture.height >> 2).some((channel) => channel > 0);
      previous = picture;
      return settled;
    }, 30000);
    await visit.page.screenshot({ path: output });
  }
  console.log(output);
} finally {
  await site.close();
  await browser.close();
}
