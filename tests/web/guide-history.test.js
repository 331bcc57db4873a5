// The guide's section 5, used as a learner uses it: a pixel of the room's
// frame chosen by a tap or the keys, and its history read back from the
// page: every texel line's bytes are the file's own, and the history's
// colours rebuild the frame's pixel, over a grid of the room's pixels.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe as suite, test } from 'node:test';

import { engine, pause, programPages, until } from './harness.js';

const kWidth = 640;
const kHeight = 480;
const kAgreement = 2;

// The history part, once it shows the room's frame: the room started, then
// the reader at the part.
async function reachTheHistory(page) {
  await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
  await until(page, () => document.querySelector('table.live-room.running') !== null);
  // The parts above it may still grow as their modules come after the
  // room's first frame, and WebKit keeps no scroll anchor: it is scrolled to
  // until it shows.
  await until(page, () => {
    document.getElementById('history-part').scrollIntoView();
    return !document.querySelector('.history-box').hidden &&
      document.querySelector('.history-steps') !== null;
  });
}

// Chooses pixel (x, y) with a click or a tap on the history's own frame.
async function choose(page, x, y) {
  const point = await page.evaluate((px, py, width, height) => {
    const canvas = document.querySelector('.history-frame canvas');
    canvas.scrollIntoView({ block: 'center' });
    const box = canvas.getBoundingClientRect();
    const border = parseFloat(getComputedStyle(canvas).borderLeftWidth);
    const scale = (box.width - 2 * border) / width;
    return { x: box.left + border + (px + 0.5) * scale, y: box.top + border + (py + 0.5) * scale,
      scale };
  }, x, y, kWidth, kHeight);
  // Whole screen pixels, where a driver needs them: the pixel under one.
  const [cx, cy] = engine === 'webkit' ? [Math.round(point.x), Math.round(point.y)] :
    [point.x, point.y];
  const before = await page.evaluate(() =>
    document.querySelector('#history-title output').textContent);
  await page.clickAt(cx, cy);
  await until(page, (was) => document.querySelector('#history-title output').textContent !== was,
    before);
  const chosen = (await page.evaluate(() =>
    document.querySelector('#history-title output').textContent)).match(/\d+/g).map(Number);
  return chosen;
}

// The history as the page shows it: for each step that wrote the pixel, the
// numbers of its lines.
async function readHistory(page) {
  return page.evaluate(() => {
    const numbers = (text) => [...text.matchAll(/\(([\d., -]+)\)/g)]
      .map((match) => match[1].split(', ').map(Number));
    return [...document.querySelectorAll('.history-steps > li')].map((item) => {
      const text = item.innerText;
      return {
        title: item.querySelector('strong').textContent,
        hidden: item.classList.contains('hidden-step'),
        differs: item.querySelector('.differs') !== null,
        written: /writes \(([\d, ]+)\); the frame holds \(([\d, ]+)\)/.exec(text)?.slice(1)
          .map((triple) => triple.split(', ').map(Number)) ?? null,
        read: /Σ weight × colour = \(([\d., ]+)\); the GPU read \(([\d, ]+)\)/.exec(text)?.slice(1)
          .map((triple) => triple.split(', ').map(Number)) ?? null,
        lines: [...item.querySelectorAll('.texel-lines code')].map((code) => code.textContent),
        numbers: numbers(text).length,
      };
    });
  });
}

const site = process.env.WEB_SITE_DIR;
const fileBytes = new Map();
function file(name) {
  if (!fileBytes.has(name)) {
    fileBytes.set(name, fs.readFileSync(path.join(site, name)));
  }
  return fileBytes.get(name);
}

// A texel line: "floor.tga texel (37, 100): offset 38,637, bytes 5a 6e 8c (blue, green, red)".
function checkLine(line) {
  const match = /^(\S+) texel \((\d+), (\d+)\): offset ([\d,]+), bytes ([0-9a-f ]+) \(/.exec(line);
  assert.ok(match, `not a texel line: ${line}`);
  const [, name, , , offset, bytes] = match;
  const at = Number(offset.replaceAll(',', ''));
  const stored = bytes.trim().split(' ').map((byte) => parseInt(byte, 16));
  assert.deepEqual([...file(name).subarray(at, at + stored.length)], stored,
    `${line}: the file holds other bytes there`);
}

suite('the guide\'s section 5: a pixel\'s history', () => {
  const pages = programPages('how-it-works');

  // Checks the history of every pixel of a grid, `step` pixels apart; gives
  // the number of wall and floor steps traced, and how many of them read
  // level 0, the one level whose texels are the file's.
  async function checkGrid(page, [stepX, stepY], filter = 'the program\'s own filters') {
    let roomSteps = 0;
    let fromTheFile = 0;
    for (let y = 20; y < kHeight; y += stepY) {
      for (let x = 30; x < kWidth; x += stepX) {
        const [cx, cy] = await choose(page, x, y);
        await until(page, (px, py) => document.querySelector('#history-title output')
          .textContent === `(${px}, ${py})` &&
          document.querySelector('.history-steps')?.dataset.pixel === `${px},${py}`, cx, cy);
        const history = await readHistory(page);
        const where = `pixel (${cx}, ${cy}) with ${filter}`;
        assert.match(history[0].title, /glClear/, where);
        for (const step of history.filter((entry) => !entry.hidden && entry.written)) {
          assert.equal(step.differs, false, `${where}, ${step.title}: the page says it differs`);
          const [worked, held] = step.written;
          assert.ok(worked.every((c, i) => Math.abs(c - held[i]) <= kAgreement),
            `${where}, ${step.title}: worked ${worked}, the frame ${held}`);
          if (step.read) {
            const [filtered, read] = step.read;
            assert.ok(filtered.every((c, i) => Math.abs(c - read[i]) <= kAgreement),
              `${where}, ${step.title}: filtered ${filtered}, the GPU read ${read}`);
          }
          step.lines.forEach(checkLine);
          if (/Wall\.tga|floor\.tga/.test(step.title)) {
            ++roomSteps;
            fromTheFile += step.lines.length > 0 ? 1 : 0;
          }
        }
      }
    }
    return { roomSteps, fromTheFile };
  }

  test('over a grid of the room\'s pixels, the history rebuilds the frame within ±2, ' +
    'and each texel line\'s bytes are the file\'s', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await reachTheHistory(page);
    const { roomSteps, fromTheFile } = await checkGrid(page, [96, 76]);
    assert.ok(roomSteps >= 20, `only ${roomSteps} wall and floor steps were traced`);
    assert.equal(fromTheFile, roomSteps, 'a wall or floor step read no texel of level 0');
  });

  test('with other texture filters chosen in section 6, one without mipmaps and two that blend ' +
    'levels, the history still rebuilds the frame within ±2', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await reachTheHistory(page);
    // Mipmapped, the far floor reads smaller levels only, which the GPU made.
    for (const [name, value, mipmapped] of [['GL_LINEAR', 0x2601, false],
      ['GL_NEAREST_MIPMAP_LINEAR', 0x2702, true], ['GL_LINEAR_MIPMAP_LINEAR', 0x2703, true]]) {
      // A click on the filter's line, once the page stands still around it.
      const where = () => page.evaluate((filter) => {
        const line = document.querySelector(`#min-filters input[value="${filter}"]`).closest('label');
        line.scrollIntoView({ block: 'center' });
        const box = line.getBoundingClientRect();
        return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
      }, value);
      let point = await where();
      for (let next; (next = await pause(300).then(where)).join() !== point.join();) {
        point = next;
      }
      await page.clickAt(...point);
      await until(page, (said) => document.getElementById('levels-view').getAttribute('aria-label')
        .includes(said), `with ${name}:`);
      const { roomSteps, fromTheFile } = await checkGrid(page, [192, 152], name);
      assert.ok(roomSteps >= 6, `with ${name}, only ${roomSteps} wall and floor steps were traced`);
      assert.ok(mipmapped ? fromTheFile > 0 && fromTheFile < roomSteps : fromTheFile === roomSteps,
        `with ${name}, ${fromTheFile} of ${roomSteps} wall and floor steps read level 0`);
    }
  });

  test('the arrow keys move the pixel and say its history; a tap on the frame chooses one',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      await reachTheHistory(page);
      const [cx, cy] = await choose(page, 100, 400);
      assert.ok(Math.abs(cx - 100) <= 1 && Math.abs(cy - 400) <= 1, `a tap chose (${cx}, ${cy})`);
      await page.evaluate(() => document.querySelector('.history-box').focus());
      await page.press('ArrowRight', 3);
      await page.pressShifted('ArrowUp');
      const moved = await page.evaluate(() => document.querySelector('#history-title output').textContent);
      const [x, y] = moved.match(/\d+/g).map(Number);
      assert.deepEqual([x, y], [cx + 3, cy - 10], moved);
      await until(page, (px, py) => document.querySelector('.history-box [aria-live]').textContent
        .startsWith(`Pixel ${px}, ${py}: written by`), x, y);
    });
});
