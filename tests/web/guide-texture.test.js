// Section 1's picture, used as a learner uses it: the real texture program
// beside the file reader shows the site's Image.tga, then a file opened in
// the reader that the loader loads, and keeps its picture for one that it
// refuses; a pixel of it traced to its texels' bytes in the file, and the
// reader's bytes marked; a phone's one column.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe as suite, test } from 'node:test';

import {
  chromiumOnly, describe, near, pause, programPages, scratchFiles, tga, tgaHeader, until,
} from './harness.js';

const kWidth = 640;
const kHeight = 480;
// The square spans +-1 at 6 units from the eye, in a 45 degree field of
// view drawn for a square window: +-0.402 of the screen each way.
const kHalf = 1 / (6 * Math.tan(Math.PI / 8));

const status = () => document.getElementById('texture-status').textContent;

// The panel's RGB at pixels of the program's screen, from the top left.
function panelAt(page, points) {
  return page.evaluate((list) => {
    const panel = document.querySelector('#texture-panel canvas');
    const context = panel.getContext('2d');
    return list.map(([x, y]) => [...context.getImageData(x, y, 1, 1).data.subarray(0, 3)]);
  }, points);
}

// The screen pixel at (x, y) of the square, each from -1 to 1, y up.
const onSquare = (x, y) => [Math.floor(kWidth / 2 * (1 + x * kHalf)),
  Math.floor(kHeight / 2 * (1 - y * kHalf))];

// What GL_LINEAR reads of a 24-bit, bottom-up TGA file at the centre of
// screen pixel (px, py): the four texels around (s, t), weighed.
function filtered(file, px, py) {
  const width = file.readUInt16LE(12);
  const height = file.readUInt16LE(14);
  const s = 0.5 + (px + 0.5 - kWidth / 2) / (kWidth * kHalf);
  const t = 0.5 + (kHeight / 2 - py - 0.5) / (kHeight * kHalf);
  const u = s * width - 0.5;
  const v = t * height - 0.5;
  const [i, j] = [Math.floor(u), Math.floor(v)];
  const [a, b] = [u - i, v - j];
  const texel = (column, row) => {
    const at = 18 + file[0] + (row * width + column) * 3;
    return [file[at + 2], file[at + 1], file[at]];
  };
  const sum = [0, 0, 0];
  for (const [di, dj, weight] of [[0, 0, (1 - a) * (1 - b)], [1, 0, a * (1 - b)],
    [0, 1, (1 - a) * b], [1, 1, a * b]]) {
    texel(i + di, j + dj).forEach((channel, c) => { sum[c] += channel * weight; });
  }
  return sum.map(Math.round);
}

const red = [220, 40, 40];
const green = [40, 200, 60];
const blue = [40, 60, 220];
const yellow = [230, 210, 40];
const black = [0, 0, 0];
const quadrants = tga(64, 64, (x, y) => (y < 32 ? (x < 32 ? red : green) : (x < 32 ? blue : yellow)));
// The quadrants' centres, and the screen around the square.
const quadrantProbes = [[onSquare(-0.5, 0.5), red], [onSquare(0.5, 0.5), green],
  [onSquare(-0.5, -0.5), blue], [onSquare(0.5, -0.5), yellow],
  [[100, 240], black], [[540, 240], black], [[320, 60], black], [[320, 420], black]];

function assertShows(seen, probes, tolerance = 3) {
  for (const [i, [point, expected]] of probes.entries()) {
    assert.ok(near(expected, seen[i], tolerance),
      `at (${point}): expected ${describe(expected)}, observed ${describe(seen[i])}`);
  }
}

async function showsQuadrants(page) {
  await until(page, () => /showing quadrants\.tga/.test(document.getElementById('texture-status').textContent));
  assertShows(await panelAt(page, quadrantProbes.map(([point]) => point)), quadrantProbes);
}

// Section 1, scrolled to as a reader does: its program starts as it comes near.
async function reachTheSection(page, running = /^Live: /) {
  await page.evaluate(() => document.getElementById('tga-file').scrollIntoView());
  await until(page, (pattern) => new RegExp(pattern).test(
    document.getElementById('texture-status').textContent), running.source);
}

async function pick(page, file) {
  await page.evaluate(() => { document.getElementById('tga-verdict').textContent = ''; });
  await page.pickFile(file, { button: '#open-tga', input: '#tga-picker' });
  await until(page, () => /: (loads|refused)/.test(document.getElementById('tga-verdict').textContent));
}

suite('section 1: your own file, shown by the real texture program', () => {
  const pages = programPages('how-it-works');
  const file = scratchFiles('web_guide_texture.');

  test('shows the site\'s Image.tga, again after a lost context, and keeps the page\'s title',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      const title = await page.evaluate(() => document.title);
      await reachTheSection(page, /^Live: .*the site's Image\.tga/);
      const image = fs.readFileSync(path.join(process.env.WEB_SITE_DIR, 'Image.tga'));
      const points = [[320, 240], [260, 200], [400, 300]];
      const probes = points.map((point) => [point, filtered(image, ...point)]);
      assertShows(await panelAt(page, points), probes, 4);
      assert.equal(await page.evaluate(() => document.title), title);

      await page.evaluate(() => {
        const lose = document.getElementById('texture-canvas').getContext('webgl')
          .getExtension('WEBGL_lose_context');
        window.restoreTexture = () => lose.restoreContext();
        lose.loseContext();
      });
      await until(page, () => /lost/.test(document.getElementById('texture-status').textContent));
      await page.evaluate(() => window.restoreTexture());
      await until(page, () => /came back/.test(document.getElementById('texture-status').textContent));
      assertShows(await panelAt(page, points), probes, 4);
    });

  test('shows a picked file that the loader loads, and keeps it for one that it refuses',
    async () => {
      const page = await pages.open({}, undefined, { withSiteImages: true });
      await reachTheSection(page);
      await pick(page, file('quadrants.tga', quadrants));
      await showsQuadrants(page);

      // The arrow keys move the traced pixel, from the centre into the red quadrant.
      await page.evaluate(() => document.getElementById('texture-panel').focus());
      await page.press('ArrowUp', 3);
      await page.press('ArrowLeft', 3);
      await until(page, () => /^Pixel 317, 237: /.test(document.getElementById('texture-said').textContent));
      const said = await page.evaluate(() => document.getElementById('texture-said').textContent);
      assert.ok(near(red, said.match(/\((\d+), (\d+), (\d+)\)\.$/).slice(1).map(Number)), said);

      await pick(page, file('deep.tga', tgaHeader(8, 8, 16)));
      await until(page, () => /does not load/.test(document.getElementById('texture-status').textContent));
      assert.equal(await page.evaluate(status), 'The loader does not load deep.tga, so the ' +
        'texture program still shows quadrants.tga as its Image.tga.');
      assertShows(await panelAt(page, quadrantProbes.map(([point]) => point)), quadrantProbes);
    });

  test('traces a pixel of a picked file to its texels, whose bytes are the file\'s, and ' +
    'marks them in the reader', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await reachTheSection(page);
    // A texel of its own colour each, stored top row first after an
    // identification field: the texels' places in the file are not the
    // plainest ones.
    const bytes = tga(16, 16, (x, y) => [x * 16, y * 16, 128 + x + y],
      { topDown: true, identification: 'a gradient' });
    await pick(page, file('gradient.tga', bytes));
    await until(page, () => /showing gradient\.tga/.test(document.getElementById('texture-status').textContent));

    const [x, y] = onSquare(0.3, -0.2);
    const point = await page.evaluate((px, py) => {
      const panel = document.querySelector('#texture-panel canvas');
      panel.scrollIntoView({ block: 'center' });
      const box = panel.getBoundingClientRect();
      return [box.left + 1 + (px + 0.5) * (box.width - 2) / 640,
        box.top + 1 + (py + 0.5) * (box.height - 2) / 480].map(Math.round);
    }, x, y);
    await page.clickAt(...point);
    await until(page, () => {
      const shown = document.getElementById('texture-pixel').textContent.match(/\d+/g).join(',');
      return document.querySelector('#texture-history .history-steps')?.dataset.pixel === shown &&
        shown !== '320,240';
    });
    const lines = await page.evaluate(() => [...document.querySelectorAll(
      '#texture-history .texel-lines code')].map((code) => code.textContent));
    assert.ok(lines.length > 0, 'no texel of level 0 in the history');
    for (const line of lines) {
      const match = /^Image\.tga texel \((\d+), (\d+)\): offset ([\d,]+), bytes ([0-9a-f ]+) \(/.exec(line);
      assert.ok(match, `not a texel line: ${line}`);
      const at = Number(match[3].replaceAll(',', ''));
      const stored = match[4].trim().split(' ').map((byte) => parseInt(byte, 16));
      assert.deepEqual([...bytes.subarray(at, at + stored.length)], stored,
        `${line}: the file holds other bytes there`);
    }

    // The first texel's bytes, shown in the reader.
    const button = await page.evaluate(() => {
      const first = document.querySelector('#texture-history button.offset');
      first.scrollIntoView({ block: 'center' });
      const box = first.getBoundingClientRect();
      return [box.left + box.width / 2, box.top + box.height / 2].map(Math.round);
    });
    await page.clickAt(...button);
    await until(page, () => document.activeElement?.matches('#tga-bytes mark'));
    const at = Number(/offset ([\d,]+)/.exec(lines[0])[1].replaceAll(',', ''));
    assert.deepEqual(await page.evaluate(() => ({
      name: document.getElementById('tga-name').textContent,
      marked: [...document.querySelectorAll('#tga-bytes mark')]
        .map((mark) => mark.lastChild.textContent).join(' '),
    })), {
      name: `gradient.tga, ${bytes.length.toLocaleString('en')} bytes`,
      marked: [...bytes.subarray(at, at + 3)].map((byte) => byte.toString(16).padStart(2, '0'))
        .join(' '),
    });
  });

  test('marks a file\'s bytes at an offset in the reader, and moves the focus there', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    const bytes = file('marked.tga', quadrants);
    // Bytes 46 to 48: the end of one row of 16 and the start of the next.
    const offset = 46;
    const length = 3;
    const shown = await page.evaluate(async (base64, at, count) => {
      const { showFile } = await import('./guide/tga-file.js');
      const fileBytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      await showFile('marked.tga', fileBytes, { mark: { offset: at, length: count } });
      const marks = [...document.querySelectorAll('#tga-bytes mark')];
      return {
        marked: marks.map((mark) => mark.lastChild.textContent).join(' '),
        rows: [...document.querySelectorAll('#tga-bytes tbody tr')].map((tr) => tr.cells[0].textContent),
        focused: document.activeElement === marks[0],
        verdict: document.getElementById('tga-verdict').textContent,
        name: document.getElementById('tga-name').textContent,
      };
    }, fs.readFileSync(bytes).toString('base64'), offset, length);
    const expected = [...fs.readFileSync(bytes).subarray(offset, offset + length)]
      .map((byte) => byte.toString(16).padStart(2, '0')).join(' ');
    assert.deepEqual(shown, {
      marked: expected,
      rows: ['0', '16', '32', '48', '64', '80'],
      focused: true,
      verdict: 'marked.tga: loads: 64 × 64, 24 bits, RGB, rows as stored',
      name: 'marked.tga, 12,306 bytes',
    });
  });

  test('on a phone: one column, a tap traces a pixel, nothing wider than the screen',
    { skip: chromiumOnly }, async () => {
      const page = await pages.open({}, { width: 390, height: 844, touch: true },
        { withSiteImages: true });
      await reachTheSection(page);
      await pick(page, file('quadrants.tga', quadrants));
      await showsQuadrants(page);
      const [x, y] = onSquare(0.5, -0.5);
      const point = await page.evaluate((px, py) => {
        const panel = document.querySelector('#texture-panel canvas');
        panel.scrollIntoView({ block: 'center' });
        const box = panel.getBoundingClientRect();
        return { x: box.left + 1 + (px + 0.5) * (box.width - 2) / 640,
          y: box.top + 1 + (py + 0.5) * (box.height - 2) / 480 };
      }, x, y);
      await page.clickAt(point.x, point.y);
      await until(page, () => /^Pixel \d+, \d+: .*\(230, 210, 40\)\.$/.test(
        document.getElementById('texture-said').textContent));
      const layout = await page.evaluate(() => {
        const reader = document.querySelector('.tga-reader').getBoundingClientRect();
        const view = document.getElementById('texture-view').getBoundingClientRect();
        return { below: view.top >= reader.bottom, wide: document.documentElement.scrollWidth };
      });
      assert.deepEqual(layout, { below: true, wide: 390 });
    });
});
