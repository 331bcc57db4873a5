// The page and the desktop program show the same first picture: the room with
// the project's own images, at the same size, on the same software renderer
// family. The desktop's picture is the tour's screenshot from Xvfb.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { PNG } from 'pngjs';

import {
  Picture, ProgramPage, Site, launchBrowser, matchesDesktop,
} from './harness.js';

const desktopPictures = process.env.DESKTOP_PICTURES;

// With no window manager, the desktop's full-screen window keeps a black
// border at the screen's top left; its picture starts where the sky does.
function windowOffset(desktop) {
  let offset = 0;
  while (offset < 8 && desktop.at(offset, offset).every((channel) => channel === 0)) {
    ++offset;
  }
  return offset;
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
    const web = await page.waitForScreen((p) => matchesDesktop(p, desktop, offset).ok);

    const { ok, says } = matchesDesktop(web, desktop, offset);
    console.log(says);
    assert.ok(ok, says);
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

// Texture coordinates reach 16 on the floor; a phone's mediump keeps 1/64
// steps there, two texels of the floor image. Software renderers have high
// precision everywhere, so the pictures cannot tell: the shader's own text
// must ask for it wherever the GPU's fragment shaders have it.
test('the page\'s fragment shader asks for high precision where the context has it',
  async () => {
    const browser = await launchBrowser();
    const site = await new Site({}, { withSiteImages: true }).start();
    try {
      const page = await ProgramPage.open(browser, site, 'masking');
      await page.waitFor(() => document.getElementById('loading').getAttribute('aria-hidden'));
      const { source, highFloat } = await page.evaluate(() => {
        const gl = document.getElementById('canvas').getContext('webgl');
        const fragment = gl.getAttachedShaders(gl.getParameter(gl.CURRENT_PROGRAM))
          .find((shader) => gl.getShaderParameter(shader, gl.SHADER_TYPE) === gl.FRAGMENT_SHADER);
        return {
          source: gl.getShaderSource(fragment),
          highFloat: gl.getShaderPrecisionFormat(gl.FRAGMENT_SHADER, gl.HIGH_FLOAT).precision,
        };
      });
      assert.ok(highFloat > 0, 'this context\'s fragment shaders have no high precision');
      assert.match(source, /#ifdef GL_FRAGMENT_PRECISION_HIGH\s+precision highp float;/);
    } finally {
      await site.close();
      await browser.close();
    }
  });

