// The masking page, used as a person uses it: real key events, judged by the
// pixels on the page. Every image is a plain colour so that every expected
// pixel is one too.
import assert from 'node:assert/strict';
import { describe as suite, test } from 'node:test';

import { near, programPages, tgaHeader } from './harness.js';
import {
  assertShows, black, centreProbe, floor, floorProbe, goodImages, greenOnly, overlaid, shows,
  showsStartView, sky, skyProbe, wall, wallProbe,
} from './room.js';

suite('masking page', () => {
  const pages = programPages('masking');
  let page;

  async function start() {
    page = await pages.open(goodImages());
    return page.waitForScreen(showsStartView);
  }

  test('starts in the room with the overlay composed, its canvas the whole tab', async () => {
    const first = await start();

    assertShows(first, skyProbe, sky);
    assertShows(first, wallProbe, wall);
    assertShows(first, floorProbe, floor);
    assertShows(first, centreProbe, overlaid(wall));
    assertShows(first, { what: 'beside the crosshair', x: 0.3, y: 0 }, wall);
    assert.deepEqual(await page.layout(), {
      left: 0, top: 0, width: 1024, height: 768, bufferWidth: 1024, bufferHeight: 768,
      scrollX: 0, scrollY: 0, focused: true,
    });
  });

  test('night vision leaves only green, and space twice restores the view', async () => {
    const first = await start();

    await page.press(' ');
    const night = await page.waitForScreen((p) => shows(p, skyProbe, black));

    assertShows(night, skyProbe, black);
    assertShows(night, wallProbe, greenOnly(wall));
    assertShows(night, floorProbe, greenOnly(floor));
    assertShows(night, centreProbe, greenOnly(overlaid(wall)));
    for (let i = 0; i < night.data.length; i += 4) {
      assert.ok(night.data[i] === 0 && night.data[i + 2] === 0, `red or blue left at byte ${i}`);
    }
    await page.press(' ');
    assert.ok((await page.waitForScreen((p) => p.equals(first))).equals(first),
      'space twice did not give back the first picture');
  });

  test('walking stops at the room\'s centre and two units from the wall', async () => {
    const first = await start();
    const wallFillsTheScreen = (p) => [[-0.95, 0.95], [0.95, 0.95], [0, 0.95], [0, -0.95],
      [-0.95, -0.95]].every(([x, y]) => near(wall, p.atNdc(x, y)));

    await page.press('ArrowUp', 26);  // zoom 13: the facing wall, 2 units ahead
    const atWall = await page.waitForScreen(wallFillsTheScreen);
    assert.ok(wallFillsTheScreen(atWall), 'the wall does not fill the screen at zoom 13');

    await page.press('ArrowUp', 4);
    await page.press('ArrowDown', 26);
    assert.ok((await page.waitForScreen((p) => p.equals(first))).equals(first),
      'walked past the far bound');

    await page.press('ArrowDown', 3);
    await page.press('ArrowUp', 26);
    assert.ok((await page.waitForScreen((p) => p.equals(atWall))).equals(atWall),
      'walked past the near bound');
  });

  test('turning swings the room about its centre', async () => {
    await start();
    await page.press('ArrowUp', 26);
    const atWall = await page.waitForScreen((p) => shows(p, { x: 0, y: 0.95 }, wall));

    // 22 turns of 2 degrees face a corner about 8 units away, not the nearby
    // wall that a turn about the eye would show.
    await page.press('ArrowLeft', 22);
    const corner = await page.waitForScreen((p) => shows(p, { x: 0, y: 0.5 }, sky));
    assertShows(corner, { what: 'sky above the corner', x: 0, y: 0.5 }, sky);
    assertShows(corner, { what: 'corner', x: 0, y: 0.2 }, wall);
    assertShows(corner, { what: 'floor', x: 0, y: -0.6 }, floor);

    await page.press('ArrowRight', 22);
    assert.ok((await page.waitForScreen((p) => p.equals(atWall))).equals(atWall),
      'turning back did not give back the wall view');
  });

  test('ignores other keys, never scrolls, lets Tab leave, and ends with status 0 on Escape',
    async () => {
    const first = await start();
    await page.press(' ');
    const night = await page.waitForScreen((p) => shows(p, skyProbe, black));
    await page.press(' ');
    await page.waitForScreen((p) => p.equals(first));

    for (const key of ['a', 'q', 'Enter', 'F1', 'Home', 'PageUp', 'PageDown', 'End', 'Insert']) {
      await page.press(key);
    }
    // Keys are handled in order, so the picture after a space shows whether
    // any of the keys before it changed the view.
    await page.press(' ');
    assert.ok((await page.waitForScreen((p) => p.equals(night))).equals(night),
      'a key other than space or an arrow changed the view');
    await page.press(' ');
    await page.waitForScreen((p) => p.equals(first));
    const { left, top, scrollX, scrollY } = await page.layout();
    assert.deepEqual({ left, top, scrollX, scrollY }, { left: 0, top: 0, scrollX: 0, scrollY: 0 });

    // A keyboard is never trapped in the room: Tab takes the focus away, and
    // Shift+Tab brings it back, the view as it was (a browser may ring it).
    await page.press('Tab');
    assert.equal((await page.layout()).focused, false, 'Tab did not leave the room');
    await page.pressShifted('Tab');
    assert.equal((await page.layout()).focused, true, 'Shift+Tab did not come back to the room');
    assert.ok(showsStartView(await page.screen()), 'Tab changed the view');

    await page.press('Escape');
    assert.deepEqual(await page.ending(),
      { status: 'masking ended with exit status 0', output: '' });
  });

  const refusals = [
    { name: 'a missing wall', replaced: { 'Wall.tga': null }, line: 'Error occurred = 13Wall.tga' },
    { name: 'a missing floor', replaced: { 'floor.tga': null }, line: 'Error occurred = 13floor.tga' },
    {
      name: 'a run-length encoded mask', replaced: { 'CrossHairMask.tga': tgaHeader(8, 8, 24, 10) },
      line: 'Error occurred = 14CrossHairMask.tga',
    },
    {
      name: 'a wall of the wrong size', replaced: { 'Wall.tga': tgaHeader(100, 8) },
      line: 'Error occurred = 15Wall.tga',
    },
    {
      name: 'a 16-bit floor', replaced: { 'floor.tga': tgaHeader(8, 8, 16) },
      line: 'Error occurred = 16floor.tga',
    },
    {
      name: 'a crosshair cut short', replaced: { 'CrossHair.tga': tgaHeader(8, 8) },
      line: 'Error occurred = 17CrossHair.tga',
    },
  ];
  for (const { name, replaced, line } of refusals) {
    test(`names ${name} and ends with status 1`, async () => {
      const images = { ...goodImages(), ...replaced };
      for (const [file, bytes] of Object.entries(images)) {
        if (bytes === null) {
          delete images[file];
        }
      }
      page = await pages.open(images);

      assert.deepEqual(await page.ending(),
        { status: 'masking ended with exit status 1', output: line });
      assert.deepEqual(page.printed, [line], 'the console shows the line as it is printed');
    });
  }
});
