// What the GPU does at a textured step that the page cannot know by
// arithmetic alone, asked of the GPU itself, in the program's GL:
//   - the texel as the step's filter read it: the step drawn again in white,
//     unblended;
//   - the level of detail there, from the frame's own derivatives: the step
//     drawn again with a texture of the same size whose every level holds
//     one colour, a code of its level (sampling.js), read with
//     GL_LINEAR_MIPMAP_LINEAR, and again read with the filter in use, for
//     the level or levels that it chose;
//   - the levels above 0 that the GPU made of the image (glGenerateMipmap),
//     read back whole, once.
// And a texture of the same kind whose levels are colours a learner can
// tell apart, for a picture of the levels that each pixel reads.
import { levelCode, levelCount, levelSize } from './sampling.js';

const kLinearMipmapLinear = 0x2703;
const kNearest = 0x2600;
const kNearestMipmapNearest = 0x2700;

// Colours of the levels for a learner, level 0 first.
export const kLevelColours = [[230, 40, 40], [245, 150, 30], [235, 220, 40], [70, 190, 60],
  [40, 200, 210], [50, 90, 230], [150, 60, 220], [230, 80, 200], [140, 140, 140], [255, 255, 255]];

const made = new WeakMap();  // recorder -> { textures by kind and size, levels read }

function kept(frames) {
  const resources = frames.gpu();
  if (!made.has(frames) || made.get(frames).resources !== resources) {
    made.set(frames, { resources, textures: new Map(), levels: new Map() });
  }
  return made.get(frames);
}

// A texture of `width` x `height` whose level k is all colourOf(k).
function levelTexture(frames, kind, width, height, colourOf) {
  const cache = kept(frames).textures;
  const key = `${kind} ${width} ${height}`;
  if (!cache.has(key)) {
    const gl = frames.gl;
    const texture = gl.createTexture();
    gl.activeTexture(gl.TEXTURE1);
    gl.bindTexture(gl.TEXTURE_2D, texture);
    for (let level = 0; level < levelCount(width, height); ++level) {
      const [w, h] = levelSize(width, height, level);
      const colour = colourOf(level);
      const pixels = new Uint8Array(w * h * 4);
      for (let i = 0; i < pixels.length; i += 4) {
        pixels.set(colour, i);
      }
      gl.texImage2D(gl.TEXTURE_2D, level, gl.RGBA, w, h, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    }
    frames.restore();
    cache.set(key, texture);
  }
  return cache.get(key);
}

export function codeTexture(frames, width, height) {
  return levelTexture(frames, 'code', width, height, levelCode);
}

export function colourTexture(frames, width, height) {
  return levelTexture(frames, 'colour', width, height,
    (level) => [...kLevelColours[Math.min(level, kLevelColours.length - 1)], 255]);
}

// The pictures that tell of a textured step at every pixel, drawn again for
// its frame: { texels, lod, chosen }.
export function probe(frames, step) {
  const { texture } = step.primitive;
  const code = codeTexture(frames, texture.width, texture.height);
  const pictures = {
    texels: frames.picture(`texels ${step.index}`),
    lod: frames.picture(`lod ${step.index}`),
    chosen: frames.picture(`chosen ${step.index}`),
  };
  const plain = { clear: [0, 0, 0, 0], colour: [1, 1, 1, 1], blend: null };
  frames.replay(step, pictures.texels, plain);
  frames.replay(step, pictures.lod, { ...plain, texture: code,
    filters: { min: kLinearMipmapLinear, mag: kNearest, anisotropy: 1 } });
  frames.replay(step, pictures.chosen, { ...plain, texture: code });
  return pictures;
}

// Level `level` of a texture of the program's, as the GPU made it: RGBA,
// rows from t = 0. Read once: the program never changes its images.
export function readLevel(frames, texture, level) {
  const cache = kept(frames).levels;
  const key = `${texture.name} ${level}`;
  if (!cache.has(key)) {
    const [width, height] = levelSize(texture.width, texture.height, level);
    const picture = frames.picture(`level ${width} ${height}`, { width, height });
    // Drawn at the level's own size, the texture is read exactly at that
    // level, each pixel at one texel's centre.
    frames.setFilters(texture.object, { min: kNearestMipmapNearest, mag: kNearest });
    frames.drawTexture(texture.object, picture);
    frames.setFilters(texture.object, frames.ownFilters(texture));
    frames.restore();
    cache.set(key, frames.read(picture));
  }
  return cache.get(key);
}
