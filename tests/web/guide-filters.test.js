// Section 6 of the guide (how-it-works.html), used as a learner uses it:
// other texture filters for the guide's copy of the masking program, chosen
// with a pointer or the keyboard, against masking.html; the level that each
// pixel reads; and how much the far floor changes as the learner walks.
import assert from 'node:assert/strict';
import { describe as suite, test } from 'node:test';

import { Picture, chromiumOnly, matchesDesktop, pause, programPages, until } from './harness.js';

const kWidth = 640;
const kHeight = 480;

// The part runs once the room has drawn: the reader scrolls to the room first.
async function reachFilters(page) {
  await page.evaluate(() => document.querySelector('table.live-room').scrollIntoView());
  await until(page, () => document.querySelector('#filters-part.running') !== null);
}

// The pictures of the canvases that `selector` finds, as the page shows them.
async function canvases(page, selector) {
  const encoded = await page.evaluate((found) => [...document.querySelectorAll(found)].map((canvas) => {
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }), selector);
  return encoded.map((base64) =>
    new Picture({ width: kWidth, height: kHeight, data: Buffer.from(base64, 'base64') }));
}

// Once two readings in a row agree: a frame may still be on its way.
async function settled(page, selector) {
  const deadline = Date.now() + 30000;
  let last = await canvases(page, selector);
  for (;;) {
    await pause(300);
    const next = await canvases(page, selector);
    if (next.every((picture, i) => picture.equals(last[i]))) {
      return next;
    }
    assert.ok(Date.now() < deadline, `${selector} never settled`);
    last = next;
  }
}

const panels = (page) => settled(page, 'table.live-room canvas');

// Clicks, or taps, the middle of what `selector` finds (a radio button's
// whole line), scrolled into view, once it stands still: the room's pixel
// numbers above may still be filling in, and the page moving with them.
async function pressOn(page, selector) {
  const where = () => page.evaluate((found) => {
    const element = document.querySelector(found).closest('label') ?? document.querySelector(found);
    element.scrollIntoView({ block: 'center' });
    const box = element.getBoundingClientRect();
    return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
  }, selector);
  let point = await where();
  for (;;) {
    await pause(200);
    const next = await where();
    if (next.x === point.x && next.y === point.y) {
      break;
    }
    point = next;
  }
  await page.clickAt(point.x, point.y);
}

const option = (group, value) => `#${group}-filters input[value="${value}"]`;
const kFilters = { GL_NEAREST: 0x2600, GL_LINEAR: 0x2601, GL_NEAREST_MIPMAP_NEAREST: 0x2700,
  GL_LINEAR_MIPMAP_LINEAR: 0x2703 };

// Chooses a minification filter by its name, with a click on its line,
// and waits for a frame drawn with it.
async function chooseMin(page, name) {
  await pressOn(page, option('min', kFilters[name]));
  await drawnWith(page, name);
}

// The level picture says which filter its frame was drawn with.
const drawnWith = (page, name) => until(page, (says) => document.getElementById('levels-view')
  .getAttribute('aria-label').includes(says), `with ${name}:`);

// The far floor at the start: the rows between the far wall's foot and
// where the floor's image is shrunk by 2.
const kFarRows = [290, 370];

function differing(a, b, [top, bottom]) {
  let count = 0;
  for (let y = top; y < bottom; ++y) {
    for (let x = 0; x < kWidth; ++x) {
      count += a.at(x, y).some((c, i) => c !== b.at(x, y)[i]) ? 1 : 0;
    }
  }
  return count;
}

suite('section 6: texture filters', () => {
  const pages = programPages('how-it-works');

  test('a chosen filter changes the guide\'s frame in the far floor, and masking.html keeps ' +
    'the program\'s own', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await reachFilters(page);
    const own = await panels(page);
    await chooseMin(page, 'GL_NEAREST');
    const nearest = await panels(page);
    assert.ok(differing(own[3], nearest[3], kFarRows) > 0, 'the far floor did not change');
    assert.equal(differing(own[3], nearest[3], [0, 100]), 0, 'the sky changed');
    await pages.close(page);

    const program = await pages.open({}, { width: kWidth, height: kHeight },
      { withSiteImages: true }, 'masking');
    const shown = await program.waitForScreen((p) => p.at(40, 20).join() === '102,0,255');
    const { ok, says } = matchesDesktop(own[3], shown);
    console.log(`masking.html against the guide's own frame: ${says}`);
    assert.ok(ok, says);
    assert.ok(!matchesDesktop(nearest[3], shown).ok, 'masking.html drew with GL_NEAREST');
  });

  test('on the same walk, GL_LINEAR_MIPMAP_LINEAR changes fewer far-floor pixels than ' +
    'GL_NEAREST, and both figures stay', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await reachFilters(page);
    const stepsOf = (name) => page.evaluate((filter) => {
      const row = [...document.querySelectorAll('#shimmer-table tbody tr')]
        .find((tr) => tr.cells[0].textContent.split(' (')[0] === filter);
      const [, mean, steps] = row?.cells[2].textContent.match(/^([\d.]+)% of (\d+) step/) ?? [];
      return row ? { mean: Number(mean), steps: Number(steps) } : { steps: 0 };
    }, name);
    // Four steps forward and four back, to the start again: each a press
    // of a step button from the keyboard, measured before the next.
    const walk = async (name) => {
      await chooseMin(page, name);
      for (const button of [...Array(4).fill(1), ...Array(4).fill(2)]) {
        const { steps } = await stepsOf(name);
        await page.evaluate((n) => document.querySelector(`.filter-walk button:nth-of-type(${n})`)
          .focus(), button);
        await page.press('Enter');
        await until(page, (filter, count) => [...document.querySelectorAll('#shimmer-table tbody tr')]
          .some((tr) => tr.cells[0].textContent.split(' (')[0] === filter &&
            tr.cells[2].textContent.includes(`of ${count} step`)), name, steps + 1);
      }
    };
    await walk('GL_NEAREST');
    await walk('GL_LINEAR_MIPMAP_LINEAR');
    const nearest = await stepsOf('GL_NEAREST');
    const mipmapped = await stepsOf('GL_LINEAR_MIPMAP_LINEAR');
    console.log(`far floor changed, mean of 8 steps: GL_NEAREST ${nearest.mean}%, ` +
      `GL_LINEAR_MIPMAP_LINEAR ${mipmapped.mean}%`);
    assert.deepEqual([nearest.steps, mipmapped.steps], [8, 8]);
    assert.ok(mipmapped.mean < nearest.mean, `${mipmapped.mean}% against ${nearest.mean}%`);
    assert.match(await page.evaluate(() => document.getElementById('shimmer-said').textContent),
      /^The last step back, with GL_LINEAR_MIPMAP_LINEAR: [\d.]+% of the far floor's [\d,]+ pixels changed/);
  });

  test('the level picture: all level 0 with GL_LINEAR, the far floor at smaller levels with ' +
    'GL_LINEAR_MIPMAP_LINEAR', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await reachFilters(page);
    // Drawn while it is on screen. The history above it fills in once the
    // room stands still, and WebKit keeps no scroll anchor: scroll again
    // until the picture stays in view.
    const showLevels = async () => {
      const inView = () => page.evaluate(() => {
        const { top, bottom } = document.getElementById('levels-view').getBoundingClientRect();
        return top >= 0 && bottom <= innerHeight;
      });
      for (let tries = 0; ; ++tries) {
        await page.evaluate(() =>
          document.getElementById('levels-view').scrollIntoView({ block: 'center' }));
        await pause(500);
        if (await inView()) {
          return;
        }
        assert.ok(tries < 60, 'the level picture never stayed in view');
      }
    };
    const levelsAt = (x, y) => page.evaluate((px, py) => [...document.getElementById('levels-view')
      .getContext('2d').getImageData(px, py, 1, 1).data].join(), x, y);
    await showLevels();
    await drawnWith(page, 'GL_LINEAR');
    await until(page, () => document.getElementById('levels-view').getContext('2d')
      .getImageData(320, 479, 1, 1).data[3] === 255);
    // The legend's colours, level 0 first.
    const colours = await page.evaluate(() => [...document.querySelectorAll('#level-legend .swatch')]
      .map((swatch) => getComputedStyle(swatch).backgroundColor.match(/\d+/g).map(Number)));
    assert.equal(colours.length, 8, 'a 128 × 128 image has 8 levels');
    const [linear] = await settled(page, '#levels-view');
    const black = [0, 0, 0];
    const same = (a, b) => a.every((c, i) => Math.abs(c - b[i]) <= 1);
    for (let y = 0; y < kHeight; ++y) {
      for (let x = 0; x < kWidth; ++x) {
        const seen = linear.at(x, y);
        assert.ok(same(seen, colours[0]) || same(seen, black), `(${x}, ${y}) is ${seen}`);
      }
    }
    assert.ok(same(linear.at(320, kHeight - 1), colours[0]));

    // The level that a colour stands for: on the line between two levels'
    // colours, as a filter that blends two levels mixes them.
    const levelOf = (colour) => {
      let best = { level: -1, miss: Infinity };
      for (let level = 0; level + 1 < colours.length; ++level) {
        const [a, b] = [colours[level], colours[level + 1]];
        const along = b.map((c, i) => c - a[i]);
        const t = Math.min(1, Math.max(0, along.reduce((sum, d, i) => sum + d * (colour[i] - a[i]), 0) /
          along.reduce((sum, d) => sum + d * d, 0)));
        const miss = Math.hypot(...colour.map((c, i) => c - a[i] - t * along[i]));
        if (miss < best.miss) {
          best = { level: level + t, miss };
        }
      }
      return best.level;
    };
    const farBefore = await levelsAt(320, kFarRows[0]);
    await chooseMin(page, 'GL_LINEAR_MIPMAP_LINEAR');
    await showLevels();
    await until(page, (y, was) => [...document.getElementById('levels-view').getContext('2d')
      .getImageData(320, y, 1, 1).data].join() !== was, kFarRows[0], farBefore);
    const [mipmapped] = await settled(page, '#levels-view');
    const down = [];
    for (let y = kHeight - 1; y >= kFarRows[0]; y -= 10) {
      down.push(levelOf(mipmapped.at(320, y)));
    }
    assert.ok(down[0] < 0.05, `the near floor reads level ${down[0]}`);
    assert.ok(down.at(-1) > 2, `the far floor reads level ${down.at(-1)}`);
    assert.ok(down.every((level, i) => i === 0 || level >= down[i - 1] - 0.05),
      `farther, not smaller levels: ${down.map((level) => level.toFixed(2))}`);
    assert.match(await page.evaluate(() => document.getElementById('levels-said').textContent),
      /^With GL_LINEAR_MIPMAP_LINEAR, each pixel reads/);
  });

  test('from the keyboard: other filters, then the program\'s own filters give back the very ' +
    'same frame', async () => {
    const page = await pages.open({}, undefined, { withSiteImages: true });
    await reachFilters(page);
    const own = await panels(page);
    // The arrow keys move the choice within a group; Tab goes on to the next.
    await page.evaluate(() => document.querySelector('#min-filters input:checked').focus());
    await page.press('ArrowDown');
    await page.press('Tab');
    await page.press('ArrowUp');
    await drawnWith(page, 'GL_NEAREST_MIPMAP_NEAREST');
    await until(page, () => document.querySelector('#mag-filters input:checked').value === '9728');
    await pause(300);  // the frame that the choice asked for
    const other = await panels(page);
    assert.ok(other.some((panel, i) => !panel.equals(own[i])), 'the frame did not change');
    await page.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'own-filters');
    await page.press('Enter');
    await drawnWith(page, 'GL_LINEAR');
    const back = await panels(page);
    assert.ok(back.every((panel, i) => panel.equals(own[i])), 'the frame is not the program\'s again');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.filter-options input:checked')]
      .map((input) => input.value)), ['9729', '9729']);
  });

  test('on a phone: one column with no sideways scrolling, and a tap chooses a filter and ' +
    'takes a step', { skip: chromiumOnly }, async () => {
    const page = await pages.open({}, { width: 390, height: 844, ratio: 3, touch: true },
      { withSiteImages: true });
    await reachFilters(page);
    const layout = await page.evaluate(() => ({
      overflow: document.documentElement.scrollWidth - innerWidth,
      part: document.getElementById('filters-part').getBoundingClientRect().right,
      targets: [...document.querySelectorAll('#filters-part :is(label, button)')]
        .filter((element) => element.getClientRects().length > 0)
        .map((element) => element.getBoundingClientRect().height),
      width: innerWidth,
    }));
    assert.equal(layout.overflow, 0, 'the page scrolls sideways');
    assert.ok(layout.part <= layout.width);
    assert.ok(layout.targets.every((height) => height >= 44), `small targets: ${layout.targets}`);
    await chooseMin(page, 'GL_NEAREST');
    await pressOn(page, '.filter-walk button');
    await until(page, () => /^The last step forward, with GL_NEAREST: /.test(
      document.getElementById('shimmer-said').textContent));
  });
});
