// A program page whose program cannot start, because a file of it did not
// arrive or arrived damaged: one plain line says so, with what to try, the
// loading line goes, and nothing is thrown. A missing image is not such a
// failure: the program starts and reports it, as on the desktop.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe as suite, test } from 'node:test';

import { programPages } from './harness.js';
import { goodImages } from './room.js';

const kWhatToTry = 'Reload the page, or go online and reload it.';

// What a person sees once the page has given up, or the program has ended.
async function outcome(page) {
  const { status } = await page.ending();
  const loading = await page.evaluate(() =>
    document.getElementById('loading').getClientRects().length > 0);
  return { status, loading };
}

suite('a program page whose start fails', () => {
  const pages = programPages('masking');

  test('with its WebAssembly cut short, says that it is damaged', async () => {
    const page = await pages.open(goodImages(), undefined, {
      prepare(site) {
        const wasm = path.join(site.folder, 'masking.wasm');
        fs.truncateSync(wasm, Math.floor(fs.statSync(wasm).size / 2));
      },
    });
    assert.deepEqual(await outcome(page), {
      status: `Masking could not start: masking.wasm is damaged. ${kWhatToTry}`,
      loading: false,
    });
  });

  test('with its WebAssembly gone from the server, says that it did not come', async () => {
    const page = await pages.open(goodImages(), undefined, {
      prepare: (site) => site.remove('masking.wasm'),
    });
    assert.deepEqual(await outcome(page), {
      status: 'Masking could not start: masking.wasm could not be downloaded (the server ' +
        `answered 404). ${kWhatToTry}`,
      loading: false,
    });
  });

  test('with an image that does not download, and no copy of it, names it', async () => {
    const page = await pages.open(goodImages(), undefined, {
      prepare(site) {
        site.drop('floor.tga');
        site.drop('masking-images.tar.gz');
      },
    });
    assert.deepEqual(await outcome(page), {
      status: `Masking could not start: floor.tga could not be downloaded. ${kWhatToTry}`,
      loading: false,
    });
  });

  test('with an image missing from the server, starts, and says what the program says',
    async () => {
      const { 'floor.tga': missing, ...images } = goodImages();
      assert.ok(missing);
      const page = await pages.open(images);
      assert.deepEqual(await page.ending(), {
        status: 'masking ended with exit status 1',
        output: 'Error occurred = 13floor.tga',
      });
    });
});
