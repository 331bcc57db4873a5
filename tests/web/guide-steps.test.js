// Section 4 of the guide, one frame step by step, used as a learner uses it:
// the list of the live room's steps walked with the keys, a click or a tap,
// the picture after each step against the room's panels, what each step
// drew with, the list following the walk, and the plain line without WebGL.
import assert from 'node:assert/strict';
import { after, before, describe as suite, test } from 'node:test';

import {
  Picture, ProgramPage, Site, engine, launchBrowser, pause, programPages, until,
} from './harness.js';

const kWidth = 640;
const kHeight = 480;
const sky = [102, 0, 255];  // the clear colour, (0.4, 0, 1)

// The steps, live: the room is scrolled to first, as it starts when it comes near.
async function reachTheSteps(page) {
  await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
  await until(page, () => document.querySelector('table.live-room.running') !== null);
  await until(page, () => document.querySelectorAll('#steps-list [role="option"]').length > 0);
  await page.evaluate(() => document.getElementById('steps-part').scrollIntoView());
}

const chosen = (index) => document.getElementById('steps-list')
  .getAttribute('aria-activedescendant') === `step-${index}`;

// The step's picture and the room's four panels, read at one moment.
async function pictures(page) {
  const encoded = await page.evaluate(() =>
    [document.getElementById('step-picture'), ...document.querySelectorAll('table.live-room canvas')]
      .map((canvas) => {
        const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        let text = '';
        for (let i = 0; i < data.length; i += 0x8000) {
          text += String.fromCharCode(...data.subarray(i, i + 0x8000));
        }
        return btoa(text);
      }));
  const [step, ...panels] = encoded.map((base64) =>
    new Picture({ width: kWidth, height: kHeight, data: Buffer.from(base64, 'base64') }));
  return { step, panels };
}

// What the part says of the chosen step: its state, line by line, and the
// outline over the picture.
async function shown(page) {
  return page.evaluate(() => {
    const terms = [...document.querySelectorAll('#step-state dt')];
    return {
      state: Object.fromEntries(terms.map((dt) => [dt.textContent, dt.nextElementSibling.textContent])),
      outlines: [...document.querySelectorAll('.step-outline polygon.over')]
        .map((polygon) => polygon.getAttribute('points')),
      said: document.getElementById('steps-said').textContent,
    };
  });
}

const allOf = (picture, colour) => {
  for (let i = 0; i < picture.data.length; i += 4) {
    if (colour.some((channel, c) => picture.data[i + c] !== channel)) {
      return false;
    }
  }
  return true;
};

suite('section 4: one frame, step by step', () => {
  const pages = programPages('how-it-works');

  test('the arrow keys walk the five steps, each with what it drew with; Tab leaves the list; ' +
    'the last step\'s picture is the final panel', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await reachTheSteps(page);
    assert.deepEqual(await page.evaluate(() =>
      [...document.querySelectorAll('#steps-list .step-name')].map((name) => name.textContent)),
    ['glClear', 'The walls', 'The floor', 'Pass 1: the mask', 'Pass 2: the crosshair']);

    // Each step, its state as the program set it, and the outline of its primitive.
    const expected = [
      { Call: /^glClear\(GL_COLOR_BUFFER_BIT \| GL_DEPTH_BUFFER_BIT\)$/,
        Colour: /clear colour \(0\.4, 0, 1, 1\), \(102, 0, 255\)/, Depth: /^every pixel to 1/ },
      { 'Drawn as': /^GL_QUADS: 4 quads, 16 vertices/, Texture: /^Wall\.tga, 128 × 128, RGB/,
        Filters: /^min GL_LINEAR, mag GL_LINEAR$/, Wrap: /^s GL_REPEAT, t GL_REPEAT$/,
        'Current colour': /^\(1, 1, 1, 1\)/, Blending: /^off/, 'Depth test': /^on/,
        Where: /^x from −15 to 15, y from −1 to 1, z from −15 to 15, in the room's units$/,
        'On the screen': /^x from 0 to 640, y from \d+ to \d+/ },
      { 'Drawn as': /^GL_QUADS: 1 quad, 4 vertices/, Texture: /^floor\.tga/,
        Filters: /^min GL_LINEAR, mag GL_LINEAR$/, Blending: /^off/, 'Depth test': /^on/ },
      { Texture: /^CrossHairMask\.tga/, Blending: /^on: glBlendFunc\(GL_DST_COLOR, GL_ZERO\)$/,
        'Depth test': /^off$/, Where: /^x from 0 to 640, y from 0 to 480, z 0, in its own flat space/,
        'On the screen': /^x from 0 to 640, y from 0 to 480, .*: the whole window/ },
      { Texture: /^CrossHair\.tga/, Blending: /^on: glBlendFunc\(GL_ONE, GL_ONE\)$/ },
    ];
    await page.evaluate(() => document.getElementById('steps-list').focus());
    await page.press('Home');
    await until(page, chosen, 1);
    let previous = null;
    for (const [i, lines] of expected.entries()) {
      if (i > 0) {
        await page.press('ArrowDown');
        await until(page, chosen, i + 1);
      }
      const { state, outlines, said } = await shown(page);
      for (const [what, line] of Object.entries(lines)) {
        assert.match(state[what] ?? '', line, `step ${i + 1}, ${what}`);
      }
      assert.match(said, new RegExp(`^Step ${i + 1} of 5, `), 'the key was not said');
      const { step } = await pictures(page);
      if (i === 0) {
        assert.ok(allOf(step, sky), 'the clear\'s picture is not all violet');
        assert.deepEqual(outlines, [], 'the clear has an outline');
      } else {
        assert.ok(!step.equals(previous), `step ${i + 1} shows the picture of step ${i}`);
        assert.ok(outlines.length > 0, `step ${i + 1} has no outline`);
      }
      if (i === 3) {
        // The pass's one quad, not its two triangles.
        assert.deepEqual(outlines.map((points) => points.split(' ').sort()),
          [['0.0,0.0', '0.0,480.0', '640.0,0.0', '640.0,480.0']]);
      }
      previous = step;
    }
    await page.press('ArrowDown');  // past the last: it stays
    await page.press('Home');
    await until(page, chosen, 1);
    await page.press('End');
    await until(page, chosen, 5);
    const { step, panels } = await pictures(page);
    assert.ok(step.equals(panels[3]), 'the last step\'s picture is not the final panel');

    await page.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id === 'steps-list'), false,
      'Tab did not leave the list');
  });

  test('a click, or on a phone a tap, chooses a step: the floor\'s picture is the room alone',
    async () => {
      const phone = engine === 'chromium';
      const page = await pages.open({}, phone ? { width: 390, height: 844, touch: true } : undefined,
        { withSiteImages: true });
      await reachTheSteps(page);
      const centre = await page.evaluate(() => {
        const option = document.getElementById('step-3');
        option.scrollIntoView({ block: 'center' });
        const box = option.getBoundingClientRect();
        return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
      });
      await page.clickAt(centre.x, centre.y);
      await until(page, chosen, 3);
      assert.match((await shown(page)).said, /^Step 3 of 5, the floor: /);
      const { step, panels } = await pictures(page);
      assert.ok(step.equals(panels[0]), 'the floor\'s step is not the room alone');
      if (phone) {
        // One column, within the screen: the picture over the list, as wide as it.
        const layout = await page.evaluate(() => {
          const box = (id) => document.getElementById(id).getBoundingClientRect().toJSON();
          return { picture: box('step-picture'), list: box('steps-list'), width: innerWidth,
            scrollWidth: document.documentElement.scrollWidth };
        });
        assert.ok(layout.scrollWidth <= layout.width, `the page is wider than the screen: ${
          JSON.stringify(layout)}`);
        assert.ok(layout.picture.bottom <= layout.list.top &&
          Math.abs(layout.picture.width - layout.list.width) <= 2 && layout.picture.right <= layout.width,
        `not one column: ${JSON.stringify(layout)}`);
      }
    });

  test('the chosen step follows the walk: its picture and state are each new frame\'s, unsaid',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      await reachTheSteps(page);
      await page.evaluate(() => document.getElementById('steps-list').focus());
      await page.press('Home');
      await page.press('ArrowDown', 2);
      await until(page, chosen, 3);
      const before = await pictures(page);
      assert.ok(before.step.equals(before.panels[0]));
      const { said } = await shown(page);

      await page.evaluate(() => document.querySelector('table.live-room').focus());
      await page.press('ArrowLeft');
      await page.press(' ');
      await until(page, () => /^\(0, 1, 0, 1\)/.test([...document.querySelectorAll('#step-state dt')]
        .find((dt) => dt.textContent === 'Current colour')?.nextElementSibling.textContent));
      let after;
      const deadline = Date.now() + 20000;
      do {
        assert.ok(Date.now() < deadline, 'the step\'s picture never followed the walk');
        await pause(100);
        after = await pictures(page);
      } while (after.step.equals(before.step) || !after.step.equals(after.panels[0]));
      assert.ok(await page.evaluate(chosen, 3), 'the walk chose another step');
      assert.equal((await shown(page)).said, said, 'a frame of the walk was said');
    });
});

suite('section 4 without WebGL', () => {
  let browser;
  before(async () => {
    browser = await launchBrowser({ webgl: false });
  });
  after(async () => {
    await browser.close();
  });

  test('a plain line says that the steps need the live room', async () => {
    const site = await new Site({}, { withSiteImages: true }).start();
    const page = await ProgramPage.open(browser, site, 'how-it-works');
    try {
      await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
      await until(page, () => /^The live room needs WebGL/.test(
        document.getElementById('room-status').textContent));
      // The part's module has come, and run.
      await until(page, () => performance.getEntriesByType('resource')
        .some((entry) => entry.name.endsWith('/guide/steps.js')));
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      assert.deepEqual(await page.evaluate(() => {
        const shows = (element) => element.getClientRects().length > 0;
        return {
          line: shows(document.getElementById('steps-status')) &&
            document.getElementById('steps-status').textContent.replace(/\s+/g, ' '),
          live: shows(document.getElementById('steps-live')),
        };
      }), { line: 'The live steps need the live room of section 3, which runs the masking program ' +
        'with WebGL; until it runs, the table above says what each step draws with.', live: false });
      assert.deepEqual((await page.notes()).errors, [], 'uncaught exceptions in the page');
    } finally {
      await page.close();
      await site.close();
    }
  });
});
