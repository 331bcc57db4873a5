// The page and the desktop program show the same first picture: the room with
// the project's own images, at the same size, on the same software renderer
// family. The desktop's picture is the tour's screenshot from Xvfb.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { PNG } from 'pngjs';

import { Picture, ProgramPage, Site, engine, launchBrowser } from './harness.js';

const desktopPictures = process.env.DESKTOP_PICTURES;

// Filtering and rasterisation differ a little between the desktop's Mesa and
// Chromium's SwiftShader: a small mean difference (0.18 of 255 measured) and
// a few stray edge pixels. Firefox and WebKit draw with the desktop's own
// Mesa on X and were measured to match it pixel for pixel; they are held
// close to that, with room only for another processor's rounding.
const tolerances = {
  chromium: { meanDifference: 1, strayShare: 0.002 },
  firefox: { meanDifference: 0.1, strayShare: 0.0005 },
  webkit: { meanDifference: 0.1, strayShare: 0.0005 },
};
const { meanDifference: kMeanDifference, strayShare: kStrayShare } = tolerances[engine];
const kStray = 24;  // a stray pixel differs by more than this in some channel

// With no window manager, the desktop's full-screen window keeps a black
// border at the screen's top left; its picture starts where the sky does.
function windowOffset(desktop) {
  let offset = 0;
  while (offset < 8 && desktop.at(offset, offset).every((channel) => channel === 0)) {
    ++offset;
  }
  return offset;
}

// The web picture against the desktop window's, over the part that both show.
function difference(web, desktop, offset) {
  let sum = 0;
  let stray = 0;
  let pixels = 0;
  for (let y = 0; y + offset < desktop.height; ++y) {
    for (let x = 0; x + offset < desktop.width; ++x) {
      const seen = web.at(x, y);
      const expected = desktop.at(x + offset, y + offset);
      const channels = [0, 1, 2].map((c) => Math.abs(seen[c] - expected[c]));
      sum += channels[0] + channels[1] + channels[2];
      stray += Math.max(...channels) > kStray ? 1 : 0;
      ++pixels;
    }
  }
  return { mean: sum / (pixels * 3), strayShare: stray / pixels };
}

test('the masking page at 1024 x 768 shows the desktop program\'s first picture', async () => {
  const desktop = new Picture(PNG.sync.read(
    fs.readFileSync(path.join(desktopPictures, 'masking-start.png'))));
  const browser = await launchBrowser();
  const site = await new Site({}, { withSiteImages: true }).start();
  try {
    const page = await ProgramPage.open(browser, site, 'masking',
      { width: desktop.width, height: desktop.height });
    const offset = windowOffset(desktop);
    const web = await page.waitForScreen(
      (p) => difference(p, desktop, offset).mean < kMeanDifference);

    const { mean, strayShare } = difference(web, desktop, offset);
    console.log(`mean difference ${mean.toFixed(3)}, ${(strayShare * 100).toFixed(3)}% stray`);
    assert.ok(mean < kMeanDifference, `mean difference ${mean.toFixed(3)} per channel`);
    assert.ok(strayShare < kStrayShare, `${(strayShare * 100).toFixed(2)}% of pixels differ`);
    // The room's four images came out of the page's compressed copy, none by itself.
    assert.deepEqual(await page.evaluate(() => performance.getEntriesByType('resource')
      .filter((entry) => entry.name.endsWith('.tga') && entry.decodedBodySize > 0)
      .map((entry) => entry.name.split('/').pop())), []);
    assert.deepEqual((await page.notes()).errors, []);
  } finally {
    await site.close();
    await browser.close();
  }
});
