// The viewer's page, used as a person uses it: its own image, one dropped on
// the page, photos and pictures of other kinds picked or dropped, a
// high-density screen and a resized tab, judged by the pixels.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe as suite, test } from 'node:test';
import { promisify } from 'node:util';

import { chromiumOnly, describe, engine, near, programPages, tga, tgaHeader } from './harness.js';

const topLeft = [200, 40, 40];
const topRight = [40, 200, 40];
const bottomLeft = [40, 40, 200];
const bottomRight = [220, 200, 40];
const black = [0, 0, 0];

function quadrants(colours, options, size = 64) {
  const [tl, tr, bl, br] = colours;
  const half = size / 2;
  return tga(size, size, (x, y) => (y < half ? (x < half ? tl : tr) : (x < half ? bl : br)),
    options);
}

// The square spans about +-0.4 of the window each way (eye 6 units away, 45
// degree field of view); the quadrants' centres lie at +-0.2.
function probes([tl, tr, bl, br]) {
  return [
    [-0.2, 0.2, tl], [0.2, 0.2, tr], [-0.2, -0.2, bl], [0.2, -0.2, br],
    [-0.6, 0, black], [0.6, 0, black], [0, 0.6, black], [0, -0.6, black],
  ];
}

const ours = [topLeft, topRight, bottomLeft, bottomRight];
const showsQuadrants = (colours, tolerance = 3) => (p) =>
  probes(colours).every(([x, y, c]) => near(c, p.atNdc(x, y), tolerance));

function assertShowsQuadrants(picture, colours, tolerance = 3) {
  for (const [x, y, expected] of probes(colours)) {
    const seen = picture.atNdc(x, y);
    assert.ok(near(expected, seen, tolerance),
      `at (${x}, ${y}): expected ${describe(expected)}, observed ${describe(seen)}`);
  }
}

// A picture file of the four colours in quadrants, width x height, made by
// ImageMagick, with `extra` options before the file is written.
async function quadrantPicture(file, width, height, [tl, tr, bl, br], extra = []) {
  const half = `${width / 2}x${height / 2}`;
  const rgb = (colour) => `xc:rgb(${colour.join(',')})`;
  await promisify(execFile)('convert', ['(', '-size', half, rgb(tl), rgb(tr), '+append', ')',
    '(', '-size', half, rgb(bl), rgb(br), '+append', ')', '-append', ...extra, file]);
  return file;
}

// A camera's 24-megapixel JPEG, made once for the file (ImageMagick takes
// seconds over it) when a test first asks for it.
const photoColours = [bottomRight, topLeft, topRight, bottomLeft];
let photoFolder;
let photoMade = null;
function cameraPhoto() {
  photoFolder ??= fs.mkdtempSync(path.join(os.tmpdir(), 'web_photo.'));
  photoMade ??= quadrantPicture(path.join(photoFolder, 'camera.jpg'), 6000, 4000, photoColours,
    ['-quality', '90']);
  return photoMade;
}

// A JPEG file with an EXIF orientation tag (1 to 8), as a camera writes one:
// an APP1 segment right after the start of the image, holding one IFD entry.
function tagOrientation(file, orientation) {
  const jpeg = fs.readFileSync(file);
  const tiff = Buffer.alloc(26);
  tiff.write('MM\0*', 0, 'latin1');  // big-endian TIFF
  tiff.writeUInt32BE(8, 4);  // IFD0 right after this header
  tiff.writeUInt16BE(1, 8);  // one entry:
  tiff.writeUInt16BE(0x0112, 10);  // Orientation,
  tiff.writeUInt16BE(3, 12);  // a SHORT,
  tiff.writeUInt32BE(1, 14);  // one of them,
  tiff.writeUInt16BE(orientation, 18);  // this one; no next IFD
  const app1 = Buffer.concat([Buffer.from([0xff, 0xe1, 0, 2 + 6 + tiff.length]),
    Buffer.from('Exif\0\0', 'latin1'), tiff]);
  fs.writeFileSync(file, Buffer.concat([jpeg.subarray(0, 2), app1, jpeg.subarray(2)]));
  return file;
}

// One browser for both suites.
const pages = programPages('texture');
after(() => {
  if (photoFolder) {
    fs.rmSync(photoFolder, { recursive: true, force: true });
  }
});

suite('texture page', () => {
  let page;
  let scratch;  // the files that the tests drop on the page

  before(() => {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web_drop.'));
  });
  after(() => {
    fs.rmSync(scratch, { recursive: true, force: true });
  });

  async function open(images, size, siteOptions) {
    page = await pages.open(images, size, siteOptions);
  }

  for (const [name, options] of [['a 24-bit image, bottom row first', {}],
    ['a 32-bit image, top row first', { bitsPerPixel: 32, topDown: true }],
    ['a 24-bit image after an identification field', { identification: 'four quadrants' }]]) {
    test(`shows ${name} upright on the square`, async () => {
      await open({ 'Image.tga': quadrants(ours, options) });
      assertShowsQuadrants(await page.waitForScreen(showsQuadrants(ours)), ours);
    });
  }

  test('ignores every key but Escape, which ends it with status 0', async () => {
    await open({ 'Image.tga': quadrants(ours) });
    const first = await page.waitForScreen(showsQuadrants(ours));

    for (const key of ['a', ' ', 'Enter', 'ArrowUp', 'ArrowLeft', 'F1', 'q']) {
      await page.press(key);
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.ok((await page.screen()).equals(first), 'a key other than Escape changed the picture');

    await page.press('Escape');
    assert.deepEqual(await page.ending(),
      { status: 'texture ended with exit status 0', output: '' });
  });

  test('with no Image.tga says 13 and ends with status 1', async () => {
    await open({});
    assert.deepEqual(await page.ending(),
      { status: 'texture ended with exit status 1', output: 'Error occurred = 13' });
    assert.deepEqual(page.printed, ['Error occurred = 13']);
  });

  test('runs again on a dropped file, and refuses a dropped file it cannot load', async () => {
    await open({ 'Image.tga': quadrants(ours) });
    await page.waitForScreen(showsQuadrants(ours));

    const theirs = [topRight, bottomRight, topLeft, bottomLeft];
    const dropped = path.join(scratch, 'mine.tga');
    fs.writeFileSync(dropped, quadrants(theirs));
    await page.dropFile(dropped);
    assertShowsQuadrants(await page.waitForScreen(showsQuadrants(theirs)), theirs);

    const refused = path.join(scratch, 'wide.tga');
    fs.writeFileSync(refused, tgaHeader(640, 480));
    await page.dropFile(refused);
    assert.deepEqual(await page.ending(),
      { status: 'texture ended with exit status 1', output: 'Error occurred = 15' });
  });

  test('takes Image.tga from the compressed copy only while the server has the very file packed',
    async () => {
      // The bytes of Image.tga itself that the page fetched (a HEAD brings none).
      const fetchedInFull = () => page.evaluate(() => performance
        .getEntriesByType('resource').filter((entry) => entry.name.endsWith('/Image.tga'))
        .some((entry) => entry.decodedBodySize > 0));
      await open({}, undefined, { withSiteImages: true });
      await page.waitForScreen((p) => !near(black, p.atNdc(0, 0)));
      assert.equal(await fetchedInFull(), false, 'the image came in full beside its copy');

      // Put there after the copy, the same size: only its date tells them apart.
      page.site.write('Image.tga', quadrants(ours, {}, 256));
      await page.reload();
      assertShowsQuadrants(await page.waitForScreen(showsQuadrants(ours)), ours);
      // Firefox gives no body size for what the service worker, which holds
      // the page after its first picture, answered; the picture tells there.
      if (engine !== 'firefox') {
        assert.equal(await fetchedInFull(), true, 'the replaced image was not fetched');
      }

      // The same size again, and older than the copy, as cp -p, rsync -a or an
      // unpacked archive leave a picture.
      const theirs = [bottomLeft, bottomRight, topLeft, topRight];
      page.site.write('Image.tga', quadrants(theirs, {}, 256));
      const longAgo = new Date('2001-02-03T04:05:06Z');
      fs.utimesSync(path.join(page.site.folder, 'Image.tga'), longAgo, longAgo);
      await page.reload();
      assertShowsQuadrants(await page.waitForScreen(showsQuadrants(theirs)), theirs);
    });

  test('after the picker is cancelled, Escape ends the program again', { skip: chromiumOnly },
    async () => {
      await open({ 'Image.tga': quadrants(ours) });
      await page.waitForScreen(showsQuadrants(ours));
      const [chooser] = await Promise.all([
        page.page.waitForFileChooser(),
        page.page.click('#open-picture'),
      ]);
      await chooser.cancel();
      await page.press('Escape');
      assert.deepEqual(await page.ending(),
        { status: 'texture ended with exit status 0', output: '' });
    });

  test('the newest pick wins: a slow photo, then a quick .tga', async () => {
    await open({ 'Image.tga': quadrants(ours) });
    await page.waitForScreen(showsQuadrants(ours));
    // Each photo's end, however it ends, is counted: its last decode.
    await page.evaluate(() => {
      const decode = window.createImageBitmap;
      window.decoded = 0;
      window.createImageBitmap = (...args) =>
        decode(...args).finally(() => { window.decoded += args.length > 2 ? 1 : 0; });
    });
    const slow = await cameraPhoto();
    const theirs = [topLeft, bottomRight, bottomLeft, topRight];  // each unlike the photo's
    const quick = path.join(scratch, 'quick.tga');
    fs.writeFileSync(quick, quadrants(theirs));
    await page.pickFile(slow);
    await page.pickFile(quick);
    await page.waitFor(() => window.decoded === 1, 60000);
    assertShowsQuadrants(await page.waitForScreen(showsQuadrants(theirs)), theirs);
  });

  test('reads of a 2 GB .tga only what the loader can need', async () => {
    await open({ 'Image.tga': quadrants(ours) });
    await page.waitForScreen(showsQuadrants(ours));
    const theirs = [topRight, bottomRight, topLeft, bottomLeft];
    const huge = path.join(scratch, 'huge.tga');
    fs.writeFileSync(huge, quadrants(theirs));
    fs.truncateSync(huge, 2 * 1024 ** 3);  // the rest a hole, which takes no disk
    await page.pickFile(huge);
    assertShowsQuadrants(await page.waitForScreen(showsQuadrants(theirs)), theirs);
  });

  test('shows a file picked while the program is still loading, once it has loaded',
    { skip: engine === 'webkit' ? 'its driver waits for the page to load' : false }, async () => {
      page = await pages.open({ 'Image.tga': quadrants(ours) }, { wait: false },
        { delays: { 'texture.js': 3000 } });
      // The page's scripts run, the program's is on its way.
      while (!page.site.requests.includes('GET /program-pages/page.js')) {
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      await new Promise((resolve) => setTimeout(resolve, 500));
      const theirs = [bottomLeft, topRight, bottomRight, topLeft];
      const early = path.join(scratch, 'early.tga');
      fs.writeFileSync(early, quadrants(theirs));
      await page.pickFile(early);
      assertShowsQuadrants(await page.waitForScreen(showsQuadrants(theirs)), theirs);
    });

  test('opens a picked .tga file, and refuses a picked file it cannot load', async () => {
    await open({ 'Image.tga': quadrants(ours) });
    await page.waitForScreen(showsQuadrants(ours));
    // .tga files, and the pictures a phone's gallery and camera give.
    assert.equal(await page.evaluate(() => document.querySelector('input[type=file]').accept),
      '.tga,image/*');

    const theirs = [bottomRight, topLeft, bottomLeft, topRight];
    const picked = path.join(scratch, 'picked.tga');
    fs.writeFileSync(picked, quadrants(theirs, { bitsPerPixel: 32 }));
    await page.pickFile(picked);
    assertShowsQuadrants(await page.waitForScreen(showsQuadrants(theirs)), theirs);
    assert.equal((await page.layout()).focused, true, 'the new run does not have the keys');

    const refused = path.join(scratch, 'cut-short.tga');
    fs.writeFileSync(refused, tgaHeader(64, 64));
    await page.pickFile(refused);
    assert.deepEqual(await page.ending(),
      { status: 'texture ended with exit status 1', output: 'Error occurred = 17' });

    await page.pickFile(picked);  // from the ending, the picker runs it again
    assertShowsQuadrants(await page.waitForScreen(showsQuadrants(theirs)), theirs);
  });

  test('on a touch screen, Quit ends it with status 0', { skip: chromiumOnly }, async () => {
    await open({ 'Image.tga': quadrants(ours) }, { width: 390, height: 844, touch: true });
    await page.waitForScreen(showsQuadrants(ours));
    await page.tap('Quit');
    assert.deepEqual(await page.ending(),
      { status: 'texture ended with exit status 0', output: '' });
  });

  test('draws at the screen\'s real pixels when the device pixel ratio is 2',
    { skip: chromiumOnly }, async () => {
      await open({ 'Image.tga': quadrants(ours) }, { width: 1024, height: 768, ratio: 2 });
      const picture = await page.waitForScreen(showsQuadrants(ours));

      assert.equal(picture.width, 2048);
      assertShowsQuadrants(picture, ours);
      const { width, height, bufferWidth, bufferHeight } = await page.layout();
      assert.deepEqual({ width, height, bufferWidth, bufferHeight },
        { width: 1024, height: 768, bufferWidth: 2048, bufferHeight: 1536 });
    });

  test('follows the tab when it is resized, the viewport with it', async () => {
    await open({ 'Image.tga': quadrants(ours) });
    await page.waitForScreen(showsQuadrants(ours));

    await page.resize(640, 800);
    const resized = await page.waitForScreen((p) => p.width === 640 && showsQuadrants(ours)(p));

    assertShowsQuadrants(resized, ours);
    const { width, height, bufferWidth, bufferHeight } = await page.layout();
    assert.deepEqual({ width, height, bufferWidth, bufferHeight },
      { width: 640, height: 800, bufferWidth: 640, bufferHeight: 800 });
  });
});

suite('texture page, a picture of your own', () => {
  let page;
  let scratch;
  const theirs = [bottomRight, topLeft, topRight, bottomLeft];
  // Lossy formats blur flat colours a little.
  const kLossy = 12;

  before(() => {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'web_picture.'));
  });
  after(() => {
    fs.rmSync(scratch, { recursive: true, force: true });
  });

  async function openOurs() {
    page = await pages.open({ 'Image.tga': quadrants(ours) });
    await page.waitForScreen(showsQuadrants(ours));
  }

  const pictures = [
    { name: 'a wide PNG, picked', file: 'wide.png', width: 300, height: 200, via: 'pickFile' },
    { name: 'a tall WebP, dropped', file: 'tall.webp', width: 200, height: 300, via: 'dropFile' },
    {
      name: 'a JPEG stored on its side, upright by its EXIF orientation', file: 'photo.jpg',
      width: 320, height: 240, via: 'pickFile',
      // Stored turned a quarter left; orientation 6 tells viewers to turn it right.
      extra: ['-rotate', '-90', '-quality', '95'], orientation: 6,
    },
  ];
  for (const { name, file, width, height, via, extra, orientation } of pictures) {
    test(`shows the centre square of ${name}`, async () => {
      await openOurs();
      let picture = await quadrantPicture(path.join(scratch, file), width, height, theirs, extra);
      if (orientation) {
        picture = tagOrientation(picture, orientation);
      }
      await page[via](picture);
      assertShowsQuadrants(await page.waitForScreen(showsQuadrants(theirs, kLossy)), theirs,
        kLossy);
    });
  }

  test('says plainly that a file is no picture, and keeps the picture on screen', async () => {
    await openOurs();
    const broken = path.join(scratch, 'holiday.jpg');
    fs.writeFileSync(broken, Buffer.from('not a JPEG at all, only its name'));
    await page.pickFile(broken);
    await page.waitFor(() => !document.getElementById('notice').hidden);
    assert.equal(await page.notice(),
      'Cannot show holiday.jpg: this browser cannot read it as a picture.');
    assertShowsQuadrants(await page.screen(), ours);
    assert.equal(await page.evaluate(() => document.getElementById('ending').hidden), true);
  });

  test('keeps a transparent picture\'s alpha: a 32-bit TGA', async () => {
    page = await pages.open({ 'Image.tga': quadrants(ours) });
    page.site.write('clear.png', fs.readFileSync(await quadrantPicture(
      path.join(scratch, 'clear.png'), 64, 32, ours,
      ['-alpha', 'set', '-channel', 'A', '-evaluate', 'set', '50%', '+channel'])));
    const header = await page.evaluate(async () => {
      const picture = await (await fetch('clear.png')).blob();
      const { pictureToTga } = await import('./program-pages/picture-to-tga.js');
      return Array.from((await pictureToTga(picture)).subarray(0, 18));
    });
    // 32 x 32 (the shorter side), 32 bits a pixel with 8 of alpha, bottom row first.
    assert.deepEqual(header, [0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 32, 0, 32, 8]);
  });

  test('shows a 24-megapixel photo within seconds', async () => {
    await openOurs();
    const photo = await cameraPhoto();
    const start = Date.now();
    await page.pickFile(photo);
    assertShowsQuadrants(await page.waitForScreen(showsQuadrants(photoColours, kLossy), 60000),
      photoColours, kLossy);
    console.log(`a 24-megapixel JPEG, from pick to picture: ${Date.now() - start} ms`);
  });
});
