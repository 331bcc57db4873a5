// usage: node screenshot.js PAGE OUTPUT.png [WIDTHxHEIGHT] [touch]
// Saves what a visitor sees of one page of the site in WEB_SITE_DIR, with the
// site's own images, once the program has drawn its first picture; with
// "touch", as a phone or tablet of that size shows it.
import path from 'node:path';

import { ProgramPage, Site, launchBrowser } from './harness.js';

const [page, output, size = '1024x768', device = ''] = process.argv.slice(2);
const touch = device === 'touch';
const [width, height] = size.split('x').map(Number);

const browser = await launchBrowser();
const site = await new Site({}, { withSiteImages: true }).start();
try {
  const program = path.basename(page, '.html');
  const visit = await ProgramPage.open(browser, site, program,
    { width, height, touch });
  // The first picture is up once two screenshots in a row agree and show more than black.
  let previous = null;
  await visit.waitForScreen((picture) => {
    const settled = previous !== null && picture.equals(previous) &&
      picture.at(picture.width >> 1, picture.height >> 2).some((channel) => channel > 0);
    previous = picture;
    return settled;
  }, 30000);
  await visit.page.screenshot({ path: output });
  console.log(output);
} finally {
  await site.close();
  await browser.close();
}
