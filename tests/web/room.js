// The masking program's room with plain-colour images, so that every
// expected pixel is a plain colour too, and where to look for each part.
import assert from 'node:assert/strict';

import { describe, near, plainTga, tga } from './harness.js';

export const wall = [200, 100, 50];
export const floor = [50, 150, 200];
export const sky = [102, 0, 255];  // the clear colour (0.4, 0, 1)
export const black = [0, 0, 0];
const white = [255, 255, 255];
const maskBlock = [128, 128, 128];
const crosshairBlock = [40, 60, 80];

// The overlay pair holds a block at the centre of the screen: the mask halves
// the scene there and the colour image adds to it. Elsewhere the mask is white
// and the colour image black, so the scene shows unchanged.
function centreBlock(block, around) {
  return tga(64, 64, (x, y) => (x >= 28 && x < 36 && y >= 28 && y < 36 ? block : around));
}

export function goodImages() {
  return {
    'Wall.tga': plainTga(wall),
    'floor.tga': plainTga(floor),
    'CrossHairMask.tga': centreBlock(maskBlock, white),
    'CrossHair.tga': centreBlock(crosshairBlock, black),
  };
}

// scene x mask + crosshair, per channel, as GL's blending rounds it.
export function overlaid(scene) {
  return scene.map((s, i) => Math.min(255, Math.round(s * maskBlock[i] / 255) + crosshairBlock[i]));
}

export const greenOnly = (colour) => [0, colour[1], 0];

// Where to look, in normalised device coordinates.
export const skyProbe = { what: 'sky', x: -0.6, y: 0.6 };
export const wallProbe = { what: 'wall', x: -0.6, y: 0 };
export const floorProbe = { what: 'floor', x: -0.6, y: -0.6 };
export const centreProbe = { what: 'crosshair', x: 0, y: 0 };

export function shows(picture, probe, expected) {
  return near(expected, picture.atNdc(probe.x, probe.y));
}

export function assertShows(picture, probe, expected) {
  const seen = picture.atNdc(probe.x, probe.y);
  assert.ok(near(expected, seen),
    `${probe.what}: expected ${describe(expected)}, observed ${describe(seen)}`);
}

export const showsStartView = (p) => shows(p, skyProbe, sky) && shows(p, wallProbe, wall) &&
  shows(p, floorProbe, floor) && shows(p, centreProbe, overlaid(wall));
