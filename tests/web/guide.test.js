// The guide's page (how-it-works.html), used as a learner uses it: the live
// room's four panels against the guide's still pictures and against
// masking.html after the same keys, the arithmetic of chosen pixels, other
// blend factors, and files of every kind opened in section 1.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe as suite, test } from 'node:test';
import { PNG } from 'pngjs';

import {
  Picture, chromiumOnly, engine, matchesChromium, matchesDesktop, near, pause, programPages,
  scratchFiles, tga, tgaHeader, until,
} from './harness.js';

const stills = new URL('../../docs/how-it-works/', import.meta.url);
const kPanels = ['1-scene', '2-times-mask', '3-crosshair', '4-final'];
const kWidth = 640;
const kHeight = 480;

const inspected = (x, y) => document.querySelector('#inspector output').textContent === `(${x}, ${y})`;
const withOtherFactors = (other) => document.querySelector('table.live-room canvas')
  .getAttribute('aria-label').includes('other blend factors') === other;

function still(name) {
  return new Picture(PNG.sync.read(fs.readFileSync(new URL(`${name}.png`, stills))));
}

// The live room, scrolled to as a reader does: it starts as it comes near.
async function reachTheRoom(page) {
  await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
  await until(page, () => document.querySelector('table.live-room.running') !== null);
}

// The four live panels as the page shows them, once it has drawn them.
async function panels(page) {
  await reachTheRoom(page);
  const encoded = await page.evaluate(() =>
    [...document.querySelectorAll('table.live-room canvas')].map((canvas) => {
      const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
      let text = '';
      for (let i = 0; i < data.length; i += 0x8000) {
        text += String.fromCharCode(...data.subarray(i, i + 0x8000));
      }
      return btoa(text);
    }));
  return encoded.map((base64) =>
    new Picture({ width: kWidth, height: kHeight, data: Buffer.from(base64, 'base64') }));
}

// The panels once two readings in a row agree: keys may still be on their way.
async function settledPanels(page) {
  const deadline = Date.now() + 20000;
  let last = await panels(page);
  for (;;) {
    await pause(300);
    const next = await panels(page);
    if (next.every((panel, i) => panel.equals(last[i]))) {
      return next;
    }
    assert.ok(Date.now() < deadline, 'the panels never settled');
    last = next;
  }
}

async function focusTheRoom(page) {
  await page.evaluate(() => document.querySelector('table.live-room').focus());
}

// Where pixel (x, y) of a panel's picture is on the screen, scrolled into view.
async function onScreen(page, panel, x, y) {
  return page.evaluate((index, px, py, width, height) => {
    const canvas = document.querySelectorAll('table.live-room canvas')[index];
    canvas.scrollIntoView({ block: 'center' });
    const box = canvas.getBoundingClientRect();
    const border = parseFloat(getComputedStyle(canvas).borderLeftWidth);  // the picture is inside it
    return {
      x: Math.round(box.left + border + (px + 0.5) * (box.width - 2 * border) / width),
      y: Math.round(box.top + border + (py + 0.5) * (box.height - 2 * border) / height),
    };
  }, panel, x, y, kWidth, kHeight);
}

// Points at a pixel of the final panel, or as near as a pointer reaches on
// the screen, and from there steps to it with the inspector's arrow keys;
// gives what the inspector then says.
async function inspect(page, x, y) {
  const point = await onScreen(page, 3, x, y);
  await page.clickAt(point.x, point.y);
  await until(page, () => document.querySelector('#inspector output').textContent !== '(320, 240)');
  const [nearX, nearY] = (await page.evaluate(() =>
    document.querySelector('#inspector output').textContent)).match(/\d+/g).map(Number);
  assert.ok(Math.abs(nearX - x) <= 2 && Math.abs(nearY - y) <= 2,
    `pointed at (${x}, ${y}), the inspector shows (${nearX}, ${nearY})`);
  await page.evaluate(() => document.getElementById('inspector').focus());
  for (const [key, steps] of [['ArrowRight', x - nearX], ['ArrowLeft', nearX - x],
    ['ArrowDown', y - nearY], ['ArrowUp', nearY - y]]) {
    if (steps > 0) {
      await page.press(key, steps);
    }
  }
  await until(page, inspected, x, y);
  return readInspector(page);
}

async function readInspector(page) {
  return page.evaluate(() => {
    const numbers = (text) => text.match(/\d+/g).map(Number);
    const rows = Object.fromEntries([...document.querySelectorAll('#inspector tbody tr')].filter((tr) => !tr.hidden)
      .map((tr) => [tr.cells[0].textContent, numbers(tr.cells[2].textContent)]));
    return {
      rows,
      differs: document.querySelectorAll('#inspector .differs').length,
      said: document.getElementById('inspector-said').textContent,
      sums: [...document.querySelectorAll('#inspector .sums p')].map((p) => p.textContent).join('\n'),
      rounding: document.querySelector('#inspector .rounding').textContent,
    };
  });
}

const rgb = (picture, x, y) => picture.at(x, y);

// The program's own blend written out in two lines that a learner can check
// by hand: the product, exact, beside the whole number that the frame kept
// of it (one step away at most, as the page says); then a sum of the frame's
// whole numbers, which is the final colour.
function addsUpByHand(sums, afterMask, final, what) {
  const triples = (text) => [...text.matchAll(/\(([\d., ]+)\)/g)]
    .map((match) => match[1].split(', ').map(Number));
  const product = sums.match(/after the mask pass = scene × [^\n]*?÷ 255 = .*?which the frame keeps as \([\d, ]+\)/);
  assert.ok(product, `${what}: no product line in ${sums}`);
  const [scene, mask, exact, kept] = triples(product[0]);
  assert.deepEqual(kept, afterMask, `${what}: the kept product is not the frame's`);
  for (let c = 0; c < 3; ++c) {
    assert.ok(Math.abs(scene[c] * mask[c] / 255 - exact[c]) < 0.01, `${what}: ${product[0]}`);
    assert.ok(Math.abs(exact[c] - kept[c]) <= 1, `${what}: ${product[0]}`);
  }
  const sum = sums.match(/final = after the mask pass \+ [^=]*= \([\d, ]+\) \+ \([\d, ]+\) = \([\d, ]+\)/);
  assert.ok(sum, `${what}: no sum line in ${sums}`);
  const [before, added, total] = triples(sum[0]);
  assert.deepEqual(before, afterMask);
  assert.deepEqual(total, before.map((c, i) => Math.min(255, c + added[i])), `${what}: ${sum[0]}`);
  assert.deepEqual(total, final, `${what}: the sum is not the frame's final colour`);
}
const dark = (colour) => Math.max(...colour) < 24;

// glBlendFunc's arithmetic over 8-bit colours (alpha is 1 everywhere here).
const factors = {
  GL_ZERO: () => [0, 0, 0],
  GL_ONE: () => [1, 1, 1],
  GL_SRC_COLOR: (s) => s,
  GL_DST_COLOR: (s, d) => d,
  GL_SRC_ALPHA: () => [1, 1, 1],
  GL_ONE_MINUS_SRC_ALPHA: () => [0, 0, 0],
};
function blend(source, destination, [sourceFactor, destinationFactor]) {
  const s = source.map((c) => c / 255);
  const d = destination.map((c) => c / 255);
  const sf = factors[sourceFactor](s, d);
  const df = factors[destinationFactor](s, d);
  return s.map((c, i) => Math.round(Math.min(1, c * sf[i] + d[i] * df[i]) * 255));
}

async function chooseFactors(page, pass, source, destination) {
  // The menus are filled, and shown, once the inspector's module has come.
  await until(page, () => !document.querySelector('#room-controls .factors').hidden);
  await page.evaluate((index, names) => {
    const menus = document.querySelectorAll(`.factors select[data-pass="${index}"]`);
    for (const [i, menu] of menus.entries()) {
      menu.value = [...menu.options].find((option) => option.text === names[i]).value;
      menu.dispatchEvent(new Event('change', { bubbles: true }));
    }
  }, pass, [source, destination]);
}

suite('the guide\'s live room', () => {
  const pages = programPages('how-it-works');

  test('at the start, each panel is the guide\'s still picture of its pass', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true }, 'how-it-works#live-room');
    const live = await panels(page);
    // Opened at the room, the stills of its frames waited for it: the ones
    // that it replaces never came, and the night ones after its images.
    const fetched = await page.evaluate(() => {
      const entries = performance.getEntriesByType('resource');
      const roomReady = Math.max(...entries.filter((entry) => /\.(tga|tar\.gz)$/.test(entry.name))
        .map((entry) => entry.responseEnd));
      const stills = (kind) => entries.filter((entry) => entry.name.includes(`/how-it-works/${kind}-`));
      return {
        replaced: stills('overlay').length,
        nightTooEarly: stills('night').filter((entry) => entry.startTime < roomReady).length,
      };
    });
    assert.deepEqual(fetched, { replaced: 0, nightTooEarly: 0 });
    for (const [i, name] of kPanels.entries()) {
      const { ok, says } = matchesChromium(live[i], still(`overlay-${name}`));
      console.log(`overlay-${name}: ${says}`);
      assert.ok(ok, `panel ${name}: ${says}`);
    }
    // Each says what it shows.
    const labels = await page.evaluate(() =>
      [...document.querySelectorAll('table.live-room canvas')].map((c) => c.getAttribute('aria-label')));
    assert.match(labels[1], /^Live, as the masking program draws it: the room after the mask pass/);

    // The night table's stills are the same panels with night vision on: the
    // scene alone keeps its violet sky, which pass 1 turns black.
    await focusTheRoom(page);
    await page.press(' ');
    await until(page, () => /night vision on/.test(
      document.querySelector('table.live-room canvas').getAttribute('aria-label')));
    const night = await settledPanels(page);
    assert.deepEqual(rgb(night[0], 60, 20), [102, 0, 255], 'the scene alone lost its sky');
    for (const [i, name] of kPanels.entries()) {
      const { ok, says } = matchesChromium(night[i], still(`night-${name}`));
      console.log(`night-${name}: ${says}`);
      assert.ok(ok, `night panel ${name}: ${says}`);
    }
  });

  test('after the same keys, the final panel is masking.html\'s picture, night vision too',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      await panels(page);
      await focusTheRoom(page);
      const keys = ['ArrowUp', 'ArrowUp', 'ArrowUp', 'ArrowLeft', 'ArrowLeft', ' '];
      for (const key of keys) {
        await page.press(key);
      }
      const [, afterMask, crosshair, final] = await settledPanels(page);
      // Night vision: passes 1 and 2 as the night stills show them, here walked and turned.
      assert.ok(dark(rgb(afterMask, 40, 20)), 'the sky did not turn black in pass 1');
      assert.equal(rgb(crosshair, 40, 20)[1], 0);
      await pages.close(page);

      const program = await pages.open({}, { width: kWidth, height: kHeight },
        { withSiteImages: true }, 'masking');
      await program.waitForScreen((p) => !dark(p.at(40, 20)));
      for (const key of keys) {
        await program.press(key);
      }
      const shown = await program.waitForScreen((p) => dark(p.at(40, 20)));
      const { ok, says } = matchesDesktop(final, shown);
      console.log(`final panel against masking.html: ${says}`);
      assert.ok(ok, says);
    });

  test('writes out the arithmetic of a pixel of the sky, a wall, the crosshair\'s rim and its outline',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      const [scene, afterMask, crosshair, final] = await panels(page);
      // Around the centre: a pixel of the crosshair's black outline (the mask
      // black there, nothing added) and one of its rim (the mask black, the
      // crosshair image bright).
      const find = (holds) => {
        for (let y = kHeight / 4; y < kHeight * 3 / 4; ++y) {
          for (let x = kWidth / 4; x < kWidth * 3 / 4; ++x) {
            if (holds(x, y)) {
              return [x, y];
            }
          }
        }
        throw new Error(`no such pixel: ${holds}`);
      };
      const masked = (x, y) => dark(rgb(afterMask, x, y)) && Math.min(...rgb(scene, x, y)) > 96;
      const outline = find((x, y) => masked(x, y) && dark(rgb(crosshair, x, y)));
      const rim = find((x, y) => masked(x, y) && Math.max(...rgb(crosshair, x, y)) > 150);
      // The edge of the hole: the scene neither kept whole nor cut out.
      const partly = find((x, y) => {
        const [s, m] = [rgb(scene, x, y)[0], rgb(afterMask, x, y)[0]];
        return s > 120 && m > s * 0.1 && m < s * 0.8 && !dark(rgb(crosshair, x, y));
      });
      let wall = 0;
      while (rgb(scene, 60, wall).join() === '102,0,255') ++wall;
      const points = { sky: [60, 20], wall: [60, wall + 10], outline, rim, partly };

      for (const [what, [x, y]] of Object.entries(points)) {
        const { rows, differs, said, sums } = await inspect(page, x, y);
        const expected = {
          'the scene': rgb(scene, x, y),
          'after the mask pass': rgb(afterMask, x, y),
          'the crosshair texel': rgb(crosshair, x, y),
          'the final colour': rgb(final, x, y),
        };
        for (const [name, colour] of Object.entries(expected)) {
          assert.deepEqual(rows[name], colour, `${what}: ${name}`);
        }
        assert.equal(differs, 0, `${what}: the sum does not hold`);
        assert.match(said, new RegExp(`^Pixel ${x}, ${y}: scene .*the sums hold\\.$`));
        addsUpByHand(sums, expected['after the mask pass'], expected['the final colour'], what);
        if (what === 'sky') {
          assert.deepEqual(rows['the scene'], [102, 0, 255]);
          assert.deepEqual(rows['the mask texel'], [255, 255, 255]);
          assert.deepEqual(rows['the final colour'], [102, 0, 255]);
        } else if (what === 'outline') {
          assert.ok(dark(rows['the mask texel']) && dark(rows['the final colour']),
            `${what}: ${JSON.stringify(rows)}`);
        } else if (what === 'rim') {
          // The scene all but masked out: the final colour is the crosshair's.
          assert.ok(near(rows['the crosshair texel'], rows['the final colour']),
            `${what}: ${JSON.stringify(rows)}`);
        }
      }

      // The keyboard moves the pixel while the inspector has the focus.
      await page.evaluate(() => document.getElementById('inspector').focus());
      await page.press('ArrowRight', 2);
      await page.press('ArrowUp');
      const [x, y] = points.partly;
      await until(page, inspected, x + 2, y - 1);
    });

  test('other factors redraw the panels, and the final pixels are their blend of the panels',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      const own = await panels(page);

      // The same product, seen from the other side.
      await chooseFactors(page, 0, 'GL_ZERO', 'GL_SRC_COLOR');
      await until(page, withOtherFactors, true);
      const swapped = await settledPanels(page);
      const { ok, says } = matchesDesktop(swapped[3], own[3]);
      assert.ok(ok, `GL_ZERO, GL_SRC_COLOR: ${says}`);

      // The crosshair painted over, by its alpha of 1.
      const chosen = ['GL_SRC_ALPHA', 'GL_ONE_MINUS_SRC_ALPHA'];
      await chooseFactors(page, 1, ...chosen);
      await until(page, (names) => [...document.querySelectorAll('.factors select')]
        .slice(2).map((menu) => menu.selectedOptions[0].text).join() === names.join(), chosen);
      await pause(300);  // the frame that the menus already show
      const [, afterMask, crosshair, final] = await settledPanels(page);
      let off = 0;
      for (let y = 0; y < kHeight; y += 3) {
        for (let x = 0; x < kWidth; x += 3) {
          const expected = blend(rgb(crosshair, x, y), rgb(afterMask, x, y), chosen);
          if (expected.some((c, i) => Math.abs(c - rgb(final, x, y)[i]) > 1)) {
            ++off;
          }
        }
      }
      assert.equal(off, 0, 'final pixels that are not the blend of the panels');
      const { differs, sums } = await inspect(page, kWidth / 2 + 30, kHeight / 2);
      assert.equal(differs, 0, sums);

      await page.evaluate(() => document.getElementById('own-factors').click());
      await until(page, withOtherFactors, false);
      const back = await settledPanels(page);
      assert.ok(back[3].equals(own[3]), 'the program\'s own factors did not come back');
      assert.deepEqual(await page.evaluate(() =>
        [...document.querySelectorAll('.factors select')].map((m) => m.selectedOptions[0].text)),
      ['GL_DST_COLOR', 'GL_ZERO', 'GL_ONE', 'GL_ONE']);
    });

  test('each panel is the frame at its step, frame after frame, whatever the factors',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      await panels(page);
      // Pairs that leave the frame's alpha below 1, and pairs that add nothing.
      const cases = [
        { pass: 1, chosen: ['GL_ZERO', 'GL_ONE_MINUS_SRC_COLOR'] },
        { pass: 0, chosen: ['GL_ZERO', 'GL_ZERO'] },
        { pass: 1, chosen: ['GL_ZERO', 'GL_ZERO'] },
      ];
      for (const { pass, chosen } of cases) {
        const what = `pass ${pass + 1} as ${chosen.join(', ')}`;
        await page.evaluate(() => document.getElementById('own-factors').click());
        await until(page, withOtherFactors, false);
        await chooseFactors(page, pass, ...chosen);
        await until(page, withOtherFactors, true);
        // More frames of the same view: night vision on, then off again.
        await focusTheRoom(page);
        await page.press(' ', 2);
        const shown = await settledPanels(page);
        await page.press(' ', 2);
        const later = await settledPanels(page);
        assert.ok(shown.every((panel, i) => panel.equals(later[i])), `${what}: the panels drift`);
        for (const [x, y] of [[60, 20], [330, 250]]) {
          const { rows } = await inspect(page, x, y);
          assert.deepEqual(rgb(shown[0], x, y), rows['the scene'], `${what}: the scene at ${x}, ${y}`);
          assert.deepEqual(rgb(shown[1], x, y), rows['after the mask pass'],
            `${what}: after the mask pass at ${x}, ${y}`);
          assert.deepEqual(rgb(shown[3], x, y), rows['the final colour'],
            `${what}: the final colour at ${x}, ${y}`);
        }
        const allBlack = (picture) => picture.data.every((byte, i) => i % 4 === 3 || byte === 0);
        if (pass === 0 && chosen[1] === 'GL_ZERO') {
          assert.ok(allBlack(shown[1]), `${what}: the frame is black after pass 1`);
        }
        if (pass === 1 && chosen[0] === 'GL_ZERO') {
          assert.ok(allBlack(shown[2]), `${what}: pass 2 adds nothing`);
          assert.match(await page.evaluate(() => document.querySelectorAll('table.live-room canvas')[2]
            .getAttribute('aria-label')), /× GL_ZERO/);
        }
      }
    });

  test('a keyboard leaves the room with Tab either way, the page keeps its keys and its title',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      await reachTheRoom(page);
      assert.equal(await page.evaluate(() => document.title),
        'How it works: a TGA file, a room and a crosshair in OpenGL');
      const focused = () => page.evaluate(() => {
        const active = document.activeElement;
        return active.matches('table.live-room') ? 'room' : active.outerHTML.slice(0, 60);
      });
      await focusTheRoom(page);
      await page.press('Tab');
      const next = await focused();
      assert.notEqual(next, 'room', 'Tab did not leave the room');
      await page.pressShifted('Tab');
      assert.equal(await focused(), 'room', 'Shift+Tab did not come back to the room');
      await page.pressShifted('Tab');
      assert.notEqual(await focused(), 'room', 'Shift+Tab did not leave the room');

      // The room's own keys are its; the page's scrolling keys and Escape are
      // the page's, which does with them what it does anywhere.
      await page.evaluate(() => {
        window.keys = [];
        window.addEventListener('keydown', (event) => window.keys.push(
          `${event.key}: ${event.defaultPrevented ? 'the room\'s' : 'the page\'s'}`));
      });
      const keys = ['PageDown', 'End', 'Home', 'Escape', 'ArrowLeft', ' '];
      for (const key of keys) {
        await focusTheRoom(page);
        await page.press(key);
      }
      await until(page, (count) => window.keys.length === count, keys.length);
      assert.deepEqual(await page.evaluate(() => window.keys), ['PageDown: the page\'s',
        'End: the page\'s', 'Home: the page\'s', 'Escape: the page\'s', 'ArrowLeft: the room\'s',
        ' : the room\'s']);
      await until(page, () => /night vision on/.test(
        document.querySelector('table.live-room canvas').getAttribute('aria-label')));
      assert.equal(await page.evaluate(() => document.title),
        'How it works: a TGA file, a room and a crosshair in OpenGL');
    });

  test('the inspector speaks on a key or a tap, not as a mouse passes; a pointer picks the ' +
    'pixel under it, inside the panel\'s border', { skip: engine === 'webkit' ?
    'its driver moves no mouse but to click' : false }, async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await panels(page);
    await page.evaluate(() => {
      window.spoken = 0;
      new MutationObserver(() => { window.spoken += 1; }).observe(
        document.getElementById('inspector-said'), { childList: true, characterData: true, subtree: true });
    });
    const box = await page.evaluate(() => {
      const canvas = document.querySelectorAll('table.live-room canvas')[3];
      canvas.scrollIntoView({ block: 'center' });
      const { left, top, width, height } = canvas.getBoundingClientRect();
      const border = parseFloat(getComputedStyle(canvas).borderLeftWidth);
      return { left: left + border, top: top + border, width: width - 2 * border,
        height: height - 2 * border };
    });
    await page.page.mouse.move(box.left + 10, box.top + 10);
    await page.page.mouse.move(box.left + box.width - 10, box.top + box.height - 10, { steps: 40 });
    await until(page, () => document.querySelector('#inspector output').textContent !== '(320, 240)');
    await pause(300);
    assert.equal(await page.evaluate(() => window.spoken), 0, 'a passing mouse was spoken');

    // By the picture's corners, not its border's: the first and the last
    // whole screen pixels inside the border. A browser may place the
    // pointer a little off where the driver put it, so the pixel expected
    // is the one under the point that the page was told of.
    await page.evaluate(() => addEventListener('pointerdown', (event) => {
      window.pointedAt = [event.clientX, event.clientY];
    }, true));
    const frameAt = (at, from, size, pixels) => Math.floor((at - from) / size * pixels);
    const corners = [[Math.ceil(box.left) + 1, Math.ceil(box.top) + 1],
      [Math.ceil(box.left + box.width) - 2, Math.ceil(box.top + box.height) - 2]];
    for (const [x, y] of corners) {
      const before = await page.evaluate(() => window.spoken);
      await page.clickAt(x, y);
      await until(page, () => window.pointedAt);
      const [atX, atY] = await page.evaluate(() => window.pointedAt);
      const expected = `(${frameAt(atX, box.left, box.width, kWidth)}, ` +
        `${frameAt(atY, box.top, box.height, kHeight)})`;
      assert.match(expected, /^\(([0-4]|63[5-9]), ([0-4]|47[5-9])\)$/);
      await until(page, (said) => document.querySelector('#inspector output').textContent === said,
        expected);
      await until(page, (count) => window.spoken > count, before);
      await page.evaluate(() => { window.pointedAt = null; });
    }
    await page.evaluate(() => document.getElementById('inspector').focus());
    const before = await page.evaluate(() => window.spoken);
    await page.press('ArrowLeft');
    await until(page, (count) => window.spoken > count, before);
  });

  test('a live part whose file does not come, or does not run, says so in its own line; the ' +
    'others run', async () => {
    // Each done before the page opens: the page may ask for its later parts
    // as soon as it has loaded.
    // `lost`: the files that the browsers' own errors name.
    const cases = [
      { prepare: (site) => site.remove('guide/filters.js'), says: /^This live part did not download/,
        lost: /guide\/filters\.js/ },
      { prepare: (site) => site.write('guide/filters.js', 'throw new Error(\'no\');'),
        says: /^This live part could not start in this browser\.$/, lost: /guide\/filters\.js|\bno$/ },
      // The module comes, one that it imports does not.
      { prepare: (site) => site.remove('guide/levels.js'), says: /^This live part did not download/,
        lost: /guide\/(filters|levels|history|texture-view)\.js/ },
      // Section 3's inspector, whose box and factor menus stay hidden: empty.
      { prepare: (site) => site.remove('guide/pixel.js'),
        says: /^One pixel's arithmetic, and the other factors to try, did not download/,
        lost: /guide\/pixel\.js/, line: '[data-module="guide/pixel.js"]',
        hidden: ['#inspector', '#room-controls .factors'] },
      // Section 1's reader, whose button would do nothing.
      { prepare: (site) => site.remove('guide/tga-file.js'),
        says: /^The file reader did not download/, lost: /guide\/tga-file\.js/,
        line: '#tga-verdict' },
    ];
    for (const { prepare, says, lost, line = '#filters-status', hidden = [] } of cases) {
      const page = await pages.open({}, undefined, { withSiteImages: true, prepare });
      await panels(page);
      await until(page, (source, selector) => new RegExp(source).test(
        document.querySelector(selector).textContent), says.source, line);
      await until(page, () => !document.getElementById('steps-live').hidden);
      assert.deepEqual(await page.evaluate((selectors) =>
        selectors.filter((selector) => !document.querySelector(selector).hidden), hidden), []);
      // The browsers report the module's failure as an error of their own;
      // nothing else may be one.
      const { errors } = await page.notes();
      assert.deepEqual(errors.filter((error) => !lost.test(error)), []);
      page.errors = [];
      await pages.close(page);
    }
  });

  test('the later parts wait for the room\'s first frame while it is on its way, but not for ' +
    'a room that ends or does not come', async () => {
    // In the page: whether every later module has been asked for, and those
    // asked for before the room's images had come.
    const asked = () => {
      const names = ['offline/offline.js', ...document.getElementById('live-room').dataset.later
        .split(' ')];
      const entries = performance.getEntriesByType('resource');
      const images = entries.find((entry) => entry.name.endsWith('/masking-images.tar.gz'));
      const of = (name) => entries.find((entry) => entry.name.endsWith(`/${name}`));
      return {
        all: names.every(of),
        early: names.filter((name) => of(name) && !(images?.responseEnd <= of(name).startTime)),
      };
    };
    const cases = [
      // The images come long after the page has loaded and been idle.
      { delays: { 'masking-images.tar.gz': 3000 }, early: [] },
      // The program ends before its first frame, as an image is missing:
      // its stills stand in for it.
      { prepare: (site) => site.remove('CrossHair.tga'), status: /ended with exit status 1/,
        stills: true },
      // The images do not come for longer than the later parts wait.
      { delays: { 'masking-images.tar.gz': 20000 }, status: /^The panels above are stills/,
        stills: false },
    ];
    for (const { delays = {}, prepare, early, status, stills } of cases) {
      const page = await pages.open({}, undefined, { withSiteImages: true, delays, prepare },
        'how-it-works#live-room');
      const deadline = Date.now() + 15000;
      while (!(await page.evaluate(asked)).all) {
        assert.ok(Date.now() < deadline, 'the later parts never came');
        await pause(50);
      }
      if (early) {
        assert.deepEqual((await page.evaluate(asked)).early, early);
        await reachTheRoom(page);
      } else {
        assert.match(await page.evaluate(() =>
          document.getElementById('room-status').textContent), status);
        assert.equal(await page.evaluate(() =>
          !document.documentElement.classList.contains('room-first')), stills);
      }
      await pages.close(page);
    }
  });

  test('the inspector that comes while the context is lost stays hidden until the room is back, ' +
    'then shows its numbers', async () => {
    const page = await pages.open({}, undefined,
      { withSiteImages: true, delays: { 'guide/pixel.js': 3000 } }, 'how-it-works#live-room');
    await reachTheRoom(page);
    // The room's context, as a second getContext gives it; a lost context
    // has no extensions, so the one that gives it back is kept.
    await page.evaluate(() => {
      window.loser = document.getElementById('canvas').getContext('webgl')
        .getExtension('WEBGL_lose_context');
      window.loser.loseContext();
    });
    await until(page, () => performance.getEntriesByType('resource')
      .some((entry) => entry.name.endsWith('/guide/pixel.js')));
    await pause(1000);  // the module runs, and is given the last frame
    const shown = () => page.evaluate(() => ['#inspector', '#room-controls .factors']
      .filter((selector) => !document.querySelector(selector).hidden));
    assert.deepEqual(await shown(), [], 'shown while the context is lost');
    await page.evaluate(() => window.loser.restoreContext());
    await until(page, () => document.querySelector('#inspector .sums p')?.textContent);
    assert.deepEqual(await shown(), ['#inspector', '#room-controls .factors']);
    assert.ok(await page.evaluate(() => [...document.querySelectorAll('#inspector tbody tr')]
      .filter((row) => !row.hidden).every((row) => /\d/.test(row.textContent))), 'a row without numbers');
    await pages.close(page);
  });

  test('a lost context, before the program has come or while it runs: one program runs again, ' +
    'and the status says so', { skip: engine === 'webkit' ? 'its driver runs no script before a page\'s'
    : false }, async () => {
    // The room's own frames are the clears of its window; the page's copies
    // clear framebuffers of their own.
    const beforeLoad = () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (...args) {
        const made = getContext.apply(this, args);
        if (this.id === 'canvas' && made) {
          window.roomContext = made;
        }
        return made;
      };
      window.windowClears = 0;
      const clear = WebGLRenderingContext.prototype.clear;
      WebGLRenderingContext.prototype.clear = function (mask) {
        if (this.canvas.id === 'canvas' && (mask & this.COLOR_BUFFER_BIT) &&
            this.getParameter(this.FRAMEBUFFER_BINDING) === null) {
          window.windowClears += 1;
        }
        return clear.call(this, mask);
      };
    };
    const page = await pages.open({}, { beforeLoad, wait: false },
      { withSiteImages: true, delays: { 'masking.js': 4000 } }, 'how-it-works#live-room');
    const loseAndRestore = () => page.evaluate(async () => {
      const lose = window.roomContext.getExtension('WEBGL_lose_context');
      lose.loseContext();
      await new Promise((resolve) => setTimeout(resolve, 300));
      lose.restoreContext();
    });
    await page.waitFor(() => window.roomContext !== undefined);
    await loseAndRestore();
    assert.equal(await page.evaluate(() => document.querySelector('table.live-room.running')), null,
      'the program came before the loss');
    await reachTheRoom(page);
    const oneFrame = async () => {
      await pause(1000);  // the frames of a start
      await page.evaluate(() => { window.windowClears = 0; });
      await focusTheRoom(page);
      await page.press(' ');
      await pause(1000);
      return page.evaluate(() => window.windowClears);
    };
    assert.equal(await oneFrame(), 1, 'a key drew more than one frame: two programs run');

    // While the context is lost, the frame's copies are gone with it: a tap
    // on section 5's frame then changes neither its picture nor its numbers,
    // and nothing is said; a step chosen in section 4 waits for the context.
    const caption = () => page.evaluate(() => document.getElementById('step-caption').textContent);
    await page.evaluate(() => document.getElementById('steps-part').scrollIntoView());
    await until(page, () => !document.getElementById('steps-live').hidden);
    await page.evaluate(() => document.getElementById('steps-list').focus());
    await page.press('End');
    const lastStep = await caption();
    assert.doesNotMatch(lastStep, /step 1 /);
    await page.evaluate(() => document.getElementById('history-part').scrollIntoView());
    await until(page, () => document.querySelector('.history-steps') !== null);
    const history = () => page.evaluate(() => {
      const canvas = document.querySelector('.history-frame canvas');
      const copy = document.createElement('canvas');
      [copy.width, copy.height] = [canvas.width, canvas.height];
      const context = copy.getContext('2d');
      context.drawImage(canvas, 0, 0);
      const { data } = context.getImageData(0, 0, copy.width, copy.height);
      const box = canvas.getBoundingClientRect();
      return {
        lit: data.some((value, i) => i % 4 !== 3 && value > 0),
        pixel: document.querySelector('.history-steps').dataset.pixel,
        said: document.querySelector('#history-part [aria-live]').textContent,
        point: [box.left + box.width * 0.3, box.top + box.height * 0.7],
      };
    });
    const before = await history();
    assert.ok(before.lit, 'section 5 showed no frame before the loss');
    await page.evaluate(() => {
      window.losing = window.roomContext.getExtension('WEBGL_lose_context');
      window.losing.loseContext();
    });
    await until(page, () => /lost/.test(document.getElementById('room-status').textContent));
    await page.clickAt(...before.point);
    await pause(500);
    const { point, ...whileLost } = await history();
    assert.deepEqual(whileLost, { lit: true, pixel: before.pixel, said: before.said },
      'a tap while the context was lost');
    await page.evaluate(() => document.getElementById('steps-list').focus());
    await page.press('Home');
    assert.equal(await caption(), lastStep, 'a step chosen while the context was lost');
    await page.evaluate(() => window.losing.restoreContext());
    await until(page, () => /came back/.test(document.getElementById('room-status').textContent));
    await until(page, () => /step 1 /.test(document.getElementById('step-caption').textContent));

    await loseAndRestore();
    await until(page, () => /came back/.test(document.getElementById('room-status').textContent));
    assert.doesNotMatch(await page.evaluate(() => document.getElementById('room-status').textContent),
      /lost/);
    assert.equal(await oneFrame(), 1, 'after the restore, more than one program runs');
  });

  test('on a phone: the panels two by two and the walk buttons under them on one screen, ' +
    'the buttons walk every panel, a tap gives numbers beside them', { skip: chromiumOnly }, async () => {
    const page = await pages.open({}, { width: 390, height: 844, ratio: 3, touch: true },
      { withSiteImages: true });
    const first = await panels(page);
    const layout = await page.evaluate(() => {
      document.querySelector('table.live-room').scrollIntoView();
      const box = (element) => element.getBoundingClientRect().toJSON();
      return {
        panels: [...document.querySelectorAll('table.live-room canvas')].map(box),
        buttons: [...document.querySelectorAll('.room-keys button')].map(box),
        compact: box(document.getElementById('pixel-compact')),
        height: innerHeight,
      };
    });
    const [a, b, c, d] = layout.panels;
    assert.ok(a.top === b.top && c.top === d.top && a.left === c.left && b.left > a.right &&
      c.top > a.bottom, `the panels are not two by two: ${JSON.stringify(layout.panels)}`);
    for (const box of [...layout.panels, ...layout.buttons, layout.compact]) {
      assert.ok(box.top >= 0 && box.bottom <= layout.height,
        `not on the same screen as the panels: ${JSON.stringify(box)}`);
    }

    await page.tap('Turn left', 3);
    const turned = await settledPanels(page);
    assert.ok(turned.every((panel, i) => i === 2 || !panel.equals(first[i])),
      'a panel did not turn');
    const { rows } = await inspect(page, 100, 100);
    assert.deepEqual(rows['the final colour'], rgb(turned[3], 100, 100));
    assert.match(await page.evaluate(() => document.getElementById('pixel-compact').textContent),
      new RegExp(`^\\(100, 100\\): .* final ${rgb(turned[3], 100, 100).join(', ')}$`));
  });

  test('on a wide screen, the numbers beside the panels: a click gives them, and each ' +
    'panel\'s marker sits on the pixel', async () => {
    const page = await pages.open({}, { width: 1280, height: 800 }, { withSiteImages: true });
    const [, , , final] = await panels(page);
    for (const [x, y] of [[0, 0], [330, 250], [639, 479]]) {
      const { rows } = await inspect(page, x, y);
      assert.deepEqual(rows['the final colour'], rgb(final, x, y), `(${x}, ${y})`);
      const off = await page.evaluate((px, py, width, height) =>
        [...document.querySelectorAll('table.live-room canvas')].map((canvas) => {
          const box = canvas.getBoundingClientRect();
          const style = getComputedStyle(canvas);
          const inset = (side) => parseFloat(style[`border${side}Width`]) +
            parseFloat(style[`padding${side}`]);
          const centre = [
            box.left + inset('Left') + (px + 0.5) * (box.width - inset('Left') - inset('Right')) / width,
            box.top + inset('Top') + (py + 0.5) * (box.height - inset('Top') - inset('Bottom')) / height];
          const ring = canvas.nextElementSibling.getBoundingClientRect();
          return Math.max(Math.abs(ring.left + ring.width / 2 - centre[0]),
            Math.abs(ring.top + ring.height / 2 - centre[1]));
        }), x, y, kWidth, kHeight);
      assert.ok(off.every((by) => by < 0.5), `(${x}, ${y}): markers off by ${off.join(', ')} px`);
    }
  });
});

suite('section 1: a file of your own, read by the loader', () => {
  const pages = programPages('how-it-works');
  const file = scratchFiles('web_guide.');

  async function open(page, at) {
    await page.evaluate(() => { document.getElementById('tga-verdict').textContent = ''; });
    await page.pickFile(at, { button: '#open-tga', input: '#tga-picker' });
    await until(page, () => /: (loads|refused)/.test(document.getElementById('tga-verdict').textContent));
    return page.evaluate(() => {
      const kind = document.getElementById('tga-kind');
      const table = document.getElementById('tga-header');
      const shown = (element) => element.getClientRects().length > 0;
      return {
        verdict: document.getElementById('tga-verdict').textContent,
        // What the file is, as a reader sees it before the table.
        kind: kind && shown(kind) &&
          (kind.compareDocumentPosition(table) & Node.DOCUMENT_POSITION_FOLLOWING) ? kind.textContent : null,
        head: [...table.querySelectorAll('thead th')].map((th) => th.textContent),
        rows: shown(table) ? [...table.querySelectorAll('tbody tr')]
          .map((tr) => [...tr.cells].map((td) => td.textContent)) : [],
      };
    });
  }

  const check2 = 'colour-map type 0 and image type 2';
  const check3 = 'width, then height: a power of two from 2 to 512';
  const readable = 'A TGA file: uncompressed true colour, the one image type the loader reads.';
  const onlyTwo = ' The loader looks at its bytes 1 and 2 only.';
  const tooShort = '; the file is too short for it, and the loader reads the missing bytes as zeros';
  const all = ['0', '1', '2', '3-7', '8-9', '10-11', '12-13', '14-15', '16', '17'];
  // Each file, what the page says it is, the offsets of the rows it shows, and the verdict.
  const cases = [
    // Another format's picture is named as one, and its bytes are not read as a header.
    ['picture.png', fs.readFileSync(new URL('wall.png', stills)),
      `A PNG picture, not a TGA file.${onlyTwo}`,
      ['1', '2'], `picture.png: refused with code 14, check 2: ${check2}`],
    // A whole header and pixels: refused for its image type alone, not as too short.
    ['rle.tga', Buffer.concat([tgaHeader(8, 4, 24, 10), Buffer.alloc(8 * 4 * 3)]),
      `A TGA file of an image type the loader does not read: run-length true colour.${onlyTwo}`,
      ['1', '2'], `rle.tga: refused with code 14, check 2: ${check2}`],
    ['turned.tga', tga(8, 4, () => [1, 2, 3], { bitsPerPixel: 32, topDown: true }), readable,
      all, 'turned.tga: loads: 8 × 4, 32 bits, RGBA, rows turned over'],
    ['empty.tga', Buffer.alloc(0), 'An empty file: it has no bytes.',
      [], `empty.tga: refused with code 14, check 2: ${check2}${tooShort}`],
    ['two.tga', Buffer.from([0, 0]),
      `Too short to be a TGA file: it has 2 bytes, and a TGA file's header alone has 18.${onlyTwo}`,
      ['1'], `two.tga: refused with code 14, check 2: ${check2}${tooShort}`],
    ['cut.tga', tgaHeader(8, 8).subarray(0, 13),
      `${readable} It ends after 13 bytes, inside the 18-byte header.`,
      all.slice(0, 7), `cut.tga: refused with code 15, check 3: ${check3}${tooShort}`],
    ['wide.tga', tgaHeader(1024, 4), readable,
      all, `wide.tga: refused with code 15, check 3: ${check3}`],
    ['deep.tga', tgaHeader(8, 8, 16), readable,
      all, 'deep.tga: refused with code 16, check 4: bits per pixel: 24 or 32'],
    ['short.tga', tgaHeader(8, 8), readable, all, 'short.tga: refused with code 17, check 5: ' +
      'the pixel block is all there: width × height × 3 (or 4) bytes'],
  ];

  test('gives the loader\'s verdict in one line, too short only for a file that is', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    // What the page reads of a file, to hold it to what the loader can need.
    await page.evaluate(() => {
      const read = Blob.prototype.arrayBuffer;
      window.bytesRead = [];
      Blob.prototype.arrayBuffer = function () {
        window.bytesRead.push(this.size);
        return read.call(this);
      };
    });
    for (const [name, bytes, , , verdict] of cases) {
      assert.equal((await open(page, file(name, bytes))).verdict, verdict);
    }

    // 100 MB, of which the loader needs the header and 1 MB of pixels.
    const huge = file('huge.tga', tgaHeader(512, 512, 32));
    fs.truncateSync(huge, 100 * 1024 ** 2);
    assert.equal((await open(page, huge)).verdict,
      'huge.tga: loads: 512 × 512, 32 bits, RGBA, rows as stored');
    const mostRead = Math.max(...await page.evaluate(() => window.bytesRead));
    assert.ok(mostRead <= 18 + 255 + 512 * 512 * 4, `read ${mostRead} bytes of it`);
  });

  test('names the file before its table, and shows only the bytes that the loader looks at', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    const seen = new Map();
    for (const [name, bytes, kind, offsets] of cases) {
      const shown = await open(page, file(name, bytes));
      assert.equal(shown.kind, kind, `${name}: what the file is, before the table`);
      assert.deepEqual(shown.rows.map(([at]) => at), offsets, `${name}: the rows shown`);
      seen.set(name, shown);
    }
    assert.deepEqual(seen.get('picture.png').rows, [
      ['1', '50', 'colour-map type', '80: unknown'], ['2', '4e', 'image type', '78: unknown']]);
    assert.deepEqual(seen.get('rle.tga').rows[1],
      ['2', '0a', 'image type', '10: run-length true colour']);
  });

  test('reads a file picked before the reader\'s module has come, once it comes', async () => {
    const page = await pages.open({}, { wait: false },
      { withSiteImages: true, delays: { 'guide/tga-file.js': 4000 } });
    await page.waitFor(() => location.pathname.endsWith('/how-it-works.html') &&
      document.readyState !== 'loading');
    await page.pickFile(path.join(process.env.WEB_SITE_DIR, 'Image.tga'),
      { button: '#open-tga', input: '#tga-picker' });
    assert.equal(await page.evaluate(() => document.getElementById('tga-verdict').textContent),
      '', 'the reader had run before the pick');
    await until(page, () => /: (loads|refused)/.test(document.getElementById('tga-verdict').textContent));
    assert.equal(await page.evaluate(() => document.getElementById('tga-verdict').textContent),
      'Image.tga: loads: 256 × 256, 24 bits, RGB, rows as stored');
  });

  test('shows Image.tga as the guide\'s table shows it, its bytes labelled as hexadecimal', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    const image = await open(page, path.join(process.env.WEB_SITE_DIR, 'Image.tga'));
    assert.equal(image.verdict, 'Image.tga: loads: 256 × 256, 24 bits, RGB, rows as stored');
    const guideTable = await page.evaluate(() => {
      const table = document.querySelectorAll('main table')[0];
      return {
        head: [...table.querySelectorAll('thead th')].map((th) => th.textContent),
        rows: [...table.querySelectorAll('tbody tr')]
          .map((tr) => [...tr.cells].map((td) => td.textContent)),
      };
    });
    assert.deepEqual(guideTable.head, ['Offset', 'Bytes (hex)', 'Field', 'Value']);
    assert.deepEqual({ head: image.head, rows: image.rows }, guideTable);
    assert.equal(image.kind, readable);
  });
});
