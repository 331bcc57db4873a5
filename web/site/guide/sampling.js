// How GL reads a texture at one pixel, by the rules that GL sets out for a
// 2D texture: which level or levels a filter reads, which texels of each and
// with what weights, and where a texel of level 0 lies in the TGA file that
// it came from. The GPU's own choice of level, which depends on its
// derivatives, comes from a probe (levels.js) and is taken as it is.

const kNearest = 0x2600;
const kLinear = 0x2601;
const kRepeat = 0x2901;
const kClampToEdge = 0x812F;
const kMirroredRepeat = 0x8370;
const kHeaderSize = 18;
const kTopLeftOrigin = 0x20;  // image descriptor, bit 5

export const isMipmapped = (filter) => filter >= 0x2700 && filter <= 0x2703;
// Within a level: GL_LINEAR and GL_LINEAR_MIPMAP_* weigh four texels.
const readsLinearly = (filter) => filter === kLinear || filter === 0x2701 || filter === 0x2703;
const blendsLevels = (filter) => filter === 0x2702 || filter === 0x2703;

// The number of levels that gluBuild2DMipmaps builds, down to 1 x 1.
export function levelCount(width, height) {
  return Math.floor(Math.log2(Math.max(width, height))) + 1;
}

export function levelSize(width, height, level) {
  return [Math.max(1, width >> level), Math.max(1, height >> level)];
}

function wrap(mode, i, size) {
  if (mode === kClampToEdge) {
    return Math.min(size - 1, Math.max(0, i));
  }
  if (mode === kMirroredRepeat) {
    const m = ((i % (2 * size)) + 2 * size) % (2 * size);
    return m < size ? m : 2 * size - 1 - m;
  }
  return ((i % size) + size) % size;  // GL_REPEAT
}

// The texels that one level gives at (s, t): one for GL_NEAREST's reading,
// four with their weights for GL_LINEAR's.
function texelsOfLevel(s, t, level, texture, linear, weight) {
  const [width, height] = levelSize(texture.width, texture.height, level);
  const wrapS = texture.parameters.wrapS ?? kRepeat;
  const wrapT = texture.parameters.wrapT ?? kRepeat;
  const u = s * width;
  const v = t * height;
  if (!linear) {
    return [{ level, column: wrap(wrapS, Math.floor(u), width),
      row: wrap(wrapT, Math.floor(v), height), weight }];
  }
  const i = Math.floor(u - 0.5);
  const j = Math.floor(v - 0.5);
  const alpha = u - 0.5 - i;
  const beta = v - 0.5 - j;
  return [[0, 0, (1 - alpha) * (1 - beta)], [1, 0, alpha * (1 - beta)],
    [0, 1, (1 - alpha) * beta], [1, 1, alpha * beta]].map(([di, dj, w]) => ({
    level,
    column: wrap(wrapS, i + di, width),
    row: wrap(wrapT, j + dj, height),
    weight: w * weight,
  }));
}

// What a texture's filters read at (s, t), given the GPU's own level of
// detail there: `lod`, the level of detail that GL_LINEAR_MIPMAP_LINEAR
// reads at (0 when the texture is magnified), and `chosen`, the level and
// fraction that the filter in use chose (from the probes of levels.js).
// Gives how it reads ({ magnified, filter }) and the texels, each with its
// level, column, row and weight.
export function texelsRead(s, t, texture, { min, mag }, { lod, chosen }) {
  // GL switches to the magnification filter at a level of detail of 0, or
  // of 1/2 where that filter is GL_LINEAR and the minification one reads
  // GL_NEAREST at a level.
  const switchAt = mag === kLinear && (min === 0x2700 || min === 0x2702) ? 0.5 : 0;
  const magnified = lod <= switchAt;
  const filter = magnified ? mag : min;
  let levels = [{ level: 0, weight: 1 }];
  if (!magnified && isMipmapped(min)) {
    levels = blendsLevels(min) && chosen.fraction > 0
      ? [{ level: chosen.level, weight: 1 - chosen.fraction },
        { level: chosen.level + 1, weight: chosen.fraction }]
      : [{ level: chosen.level, weight: 1 }];
  }
  const linear = magnified ? mag === kLinear : readsLinearly(min);
  return {
    magnified,
    filter,
    texels: levels.flatMap(({ level, weight }) =>
      texelsOfLevel(s, t, level, texture, linear, weight)).filter((texel) => texel.weight > 0),
  };
}

// The texels' colour, weighed: RGBA from 0 to 255, unrounded; `valueOf`
// gives a texel's RGBA.
export function weighed(texels, valueOf) {
  const sum = [0, 0, 0, 0];
  for (const texel of texels) {
    const value = valueOf(texel);
    for (let c = 0; c < 4; ++c) {
      sum[c] += value[c] * texel.weight;
    }
  }
  return sum;
}

// A level's code in the probes' textures: red says whether the level is
// even, green counts levels. Blended by a filter, two neighbouring levels'
// codes give the level and, to 1/255, the fraction of the next one.
export function levelCode(level) {
  return [level % 2 === 0 ? 255 : 0, level * 16, 0, 255];
}

export function decodeLevel([red, green], levels) {
  let best = null;
  for (const guess of [-1, 0, 1].map((d) => Math.floor(green / 16) + d)) {
    if (guess < 0 || guess >= levels) {
      continue;
    }
    const fraction = guess % 2 === 0 ? 1 - red / 255 : red / 255;
    const miss = Math.abs(16 * (guess + fraction) - green);
    if (!best || miss < best.miss) {
      best = { level: guess, fraction, miss };
    }
  }
  if (best.fraction > 1 - 1 / 510 && best.level + 1 < levels) {
    return { level: best.level + 1, fraction: 0 };
  }
  return { level: best.level, fraction: best.fraction < 1 / 510 ? 0 : best.fraction };
}

// Where texel (column, row) of level 0 lies in its TGA file, `file` (its
// bytes): the header, the identification field, then rows as stored, each
// pixel B, G, R (, A). GL's row 0 is the loader's first row, which is the
// file's first row, or its last one where the file says that the top row
// comes first (the loader turns such rows over).
export function texelInFile(file, column, row) {
  const width = file[12] + file[13] * 256;
  const height = file[14] + file[15] * 256;
  const bytesPerPixel = file[16] / 8;
  const storedRow = (file[17] & kTopLeftOrigin) !== 0 ? height - 1 - row : row;
  const offset = kHeaderSize + file[0] + (storedRow * width + column) * bytesPerPixel;
  return { offset, storedRow, bytes: [...file.subarray(offset, offset + bytesPerPixel)] };
}
