// A pixel's history, down to the bytes of the files: every step of the
// frame that wrote the pixel, in order, with the colour before and after;
// for a textured step, the texture coordinates there, the level of detail
// (the GPU's own, from its derivatives: levels.js), the texels that the
// filter read with their weights, where each texel of level 0 lies in its
// TGA file and its bytes as stored, the filtered colour, that colour times
// the current colour, and the blend. The numbers are worked out as GL's
// rules work them out and set beside the frame's own, which a GPU rounds
// in fixed point: they agree within ±2.
//
// historyOf and showHistory serve any program's frame (the room's here,
// the texture viewer's in section 1); section 5's part follows the room.
import { blend, factorName, toByte } from './blend.js';
import { at } from './geometry.js';
import { kTextureFilters, nameOf } from './gl-names.js';
import { probe, readLevel } from './levels.js';
import { arrowsMovePixel, choosePixel, onPixel, pixel, pixelUnder, placeMarker } from './pixel-choice.js';
import { liveRoom as room } from './room.js';
import { decodeLevel, levelCount, levelSize, texelInFile, texelsRead, weighed } from './sampling.js';

const kAgreement = 2;  // of 255: GPUs weigh texels in fixed point
const kColourBit = 0x4000;  // GL_COLOR_BUFFER_BIT
const kDepthBit = 0x0100;  // GL_DEPTH_BUFFER_BIT

// The probes of each textured step of the recorder's last frame, made once
// for that frame.
const probed = new WeakMap();  // recorder -> { steps, pictures by step index }
function probesOf(frames) {
  const known = probed.get(frames);
  if (known?.steps === frames.steps) {
    return known.pictures;
  }
  const pictures = new Map();
  for (const step of frames.steps) {
    if (step.primitive?.texture) {
      pictures.set(step.index, probe(frames, step));
    }
  }
  probed.set(frames, { steps: frames.steps, pictures });
  return pictures;
}

const rgb = (colour) => colour.slice(0, 3);
const within = (a, b, by) => rgb(a).every((c, i) => Math.abs(c - b[i]) <= by);

// What a textured step read at the pixel: `hit` is where its primitive is
// there (geometry.at), `pixels` the probes' pixels.
function textureAt(frames, step, hit, pixels, files) {
  const { texture, colour } = step.primitive;
  const levels = levelCount(texture.width, texture.height);
  const [s, t] = hit.attributes;
  const lodCode = decodeLevel(pixels.lod, levels);
  const lod = lodCode.level + lodCode.fraction;
  const chosen = decodeLevel(pixels.chosen, levels);
  const read = texelsRead(s, t, texture, step.filters, { lod, chosen });
  const file = files?.get(texture.file) ?? null;
  const texels = read.texels.map((texel) => {
    let value;
    if (texel.level === 0) {
      const at0 = (texel.row * texture.width + texel.column) * texture.channels;
      value = [...texture.texels.subarray(at0, at0 + texture.channels)];
      if (value.length === 3) {
        value.push(255);
      }
    } else {
      const [width] = levelSize(texture.width, texture.height, texel.level);
      const level = readLevel(frames, texture, texel.level);
      const atL = (texel.row * width + texel.column) * 4;
      value = [...level.subarray(atL, atL + 4)];
    }
    return { ...texel, value, inFile: texel.level === 0 && file ?
      texelInFile(file, texel.column, texel.row) : null };
  });
  const filtered = weighed(texels, (texel) => texel.value);
  return {
    file: texture.file,
    width: texture.width,
    height: texture.height,
    channels: texture.channels,
    s,
    t,
    lod,
    magnified: read.magnified,
    filter: read.filter,
    anisotropic: (step.filters.anisotropy ?? 1) > 1,
    texels,
    filtered,
    read: pixels.texels,  // the texel as the GPU's filter read it
    colour,
    source: filtered.map((c, i) => c * colour[i]),
  };
}

// The history of pixel (x, y), from the top left, of the recorder's last
// frame; `files` are the program's images by name (bytes), for the texels'
// places in them.
export function historyOf(frames, files, x, y) {
  const steps = frames.steps;
  const probes = probesOf(frames);
  const pictures = [];
  for (const step of steps) {
    pictures.push(step.picture);
    const of = probes.get(step.index);
    if (of) {
      pictures.push(of.texels, of.lod, of.chosen);
    }
  }
  const read = frames.pixelOf(pictures, x, y);
  const point = [x + 0.5, frames.height - y - 0.5];  // GL's window coordinates
  let depth = 1;  // the depth buffer at the pixel, as the steps leave it
  let before = null;
  const entries = [];
  for (const step of steps) {
    const after = read.shift();
    const pixels = probes.has(step.index) ?
      { texels: read.shift(), lod: read.shift(), chosen: read.shift() } : null;
    const entry = { step, index: step.index, before, after };
    if (step.kind === 'clear') {
      entry.wrote = (step.clear.mask & kColourBit) !== 0;
      entry.clearColour = step.clear.colour.map(toByte);
      if (step.clear.mask & kDepthBit) {
        depth = 1;
      }
    } else {
      const { primitive } = step;
      const [vx, vy, vw, vh] = primitive.viewport;
      const inside = point[0] >= vx && point[0] < vx + vw && point[1] >= vy && point[1] < vy + vh;
      const hit = inside ? at(primitive, ...point) : null;
      entry.covers = hit !== null;
      entry.wrote = entry.covers && (!primitive.depthTest || hit.depth < depth);
      entry.hidden = entry.covers && !entry.wrote;
      if (entry.wrote) {
        if (primitive.depthTest) {
          depth = hit.depth;
        }
        entry.texture = primitive.texture && textureAt(frames, step, hit, pixels, files);
        const source = entry.texture?.source ?? primitive.colour.map((c) => c * 255);
        entry.blend = step.blendedIndex === null ? null :
          { factors: step.blendFactors, ...blend(source, before ?? [0, 0, 0, 0], step.blendFactors) };
        entry.worked = entry.blend ? entry.blend.bytes : source.map((c) => Math.round(c));
        entry.agrees = within(entry.worked, after, kAgreement);
      }
    }
    entries.push(entry);
    before = after;
  }
  return { x, y, entries, final: before };
}

// ---- The history in words ----

const triple = (values, digits = 0) =>
  `(${rgb(values).map((v) => Number(v.toFixed(digits))).join(', ')})`;
const hex = (bytes) => bytes.map((byte) => byte.toString(16).padStart(2, '0')).join(' ');
const number = new Intl.NumberFormat('en').format;

// The history is written as one piece of HTML, which the browser parses in
// one go: made element by element, it took a phone more than a frame.
const kEscapes = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' };
const html = (text) => String(text).replace(/[&<>"]/g, (c) => kEscapes[c]);

// What the primitive is, in a few words.
function stepName(entry) {
  const { step } = entry;
  if (step.kind === 'clear') {
    return `Step ${step.index + 1}, glClear`;
  }
  const texture = step.primitive.texture;
  const blended = step.blendedIndex === null ? '' : `, pass ${step.blendedIndex + 1}`;
  return `Step ${step.index + 1}, GL_QUADS${blended}${texture ? ` with ${texture.file}` : ''}`;
}

// A texel of level 0's one line, to copy: the file, the texel, its offset
// and its bytes as stored.
export function texelLine(file, texel) {
  const names = texel.inFile.bytes.length === 4 ? 'blue, green, red, alpha' : 'blue, green, red';
  return `${file} texel (${texel.column}, ${texel.row}): offset ${number(texel.inFile.offset)}, ` +
    `bytes ${hex(texel.inFile.bytes)} (${names})`;
}

function textureHtml(entry) {
  const texture = entry.texture;
  const term = (dt, dd) => `<dt>${html(dt)}</dt><dd>${dd}</dd>`;
  const copies = [Math.floor(texture.s), Math.floor(texture.t)];
  const inCopy = [texture.s - copies[0], texture.t - copies[1]];
  let details = term('Texture coordinates', html(`(s, t) = (${texture.s.toFixed(4)}, ` +
    `${texture.t.toFixed(4)}): in copy (${copies.join(', ')}) of ${texture.file} (GL_REPEAT), at ` +
    `(${inCopy[0].toFixed(4)}, ${inCopy[1].toFixed(4)}) of it, which is ` +
    `(${(inCopy[0] * texture.width).toFixed(2)}, ${(inCopy[1] * texture.height).toFixed(2)}) ` +
    `in texels of its ${texture.width} × ${texture.height}, from the bottom left`));
  const levels = [...new Set(texture.texels.map((texel) => texel.level))];
  const readsWhat = levels.length === 1 ? `level ${levels[0]}` :
    `levels ${levels.join(' and ')}`;
  details += term('Filter', html(`${texture.magnified ? 'magnified' : 'minified'} (level of detail ` +
    `${texture.lod.toFixed(2)}, from the GPU's own derivatives): ` +
    `${nameOf(kTextureFilters, texture.filter)} reads ${texture.texels.length} ` +
    `texel${texture.texels.length === 1 ? '' : 's'} of ${readsWhat}` +
    (texture.anisotropic ? '; with anisotropic filtering the GPU takes more samples, in ' +
      'a way that it does not tell, so the texels below are its level\'s nearest reading' : '')));

  const heads = ['Level', 'Texel', 'Weight', 'Colour (R, G, B)'].map((title) => `<th>${title}</th>`);
  const rows = texture.texels.map((texel) => `<tr><td>${texel.level}</td>` +
    `<td>(${texel.column}, ${texel.row})</td><td>${texel.weight.toFixed(3)}</td>` +
    `<td><span class="swatch" data-colour="${rgb(texel.value).join(' ')}"></span> ` +
    `${triple(texel.value)}</td></tr>`);
  details += `<dd><table class="texels"><thead><tr>${heads.join('')}</tr></thead>` +
    `<tbody>${rows.join('')}</tbody></table></dd>`;

  const inFile = texture.texels.filter((texel) => texel.inFile);
  if (inFile.length > 0) {
    const lines = inFile.map((texel) => {
      const { offset, bytes } = texel.inFile;
      return `<li><code>${html(texelLine(texture.file, texel))}</code><button type="button" ` +
        `class="offset" data-file="${html(texture.file)}" data-offset="${offset}" ` +
        `data-length="${bytes.length}" aria-label="` +
        `${html(`Show bytes ${number(offset)} to ${number(offset + bytes.length - 1)} of ` +
          `${texture.file} in section 1's reader`)}">Show in the file</button></li>`;
    });
    details += term('Level 0\'s texels in the file', html(`each stored as ${texture.channels} ` +
      'bytes, blue first; the loader swaps blue and red, which gives the colours above:') +
      `<ul class="texel-lines">${lines.join('')}</ul>`);
  }
  const made = texture.texels.filter((texel) => texel.level > 0);
  if (made.length > 0) {
    const levels = [...new Set(made.map((texel) => texel.level))];
    details += term('Smaller levels', html(levels.map((level) => `a texel of level ${level} is ` +
      `the mean of ${2 ** level} × ${2 ** level} texels of level 0, as the GPU made it ` +
      '(glGenerateMipmap)').join('; ')));
  }
  details += term('Filtered', html(`Σ weight × colour = ${triple(texture.filtered, 2)}; the GPU ` +
    `read ${triple(texture.read)}`));
  const tinted = texture.colour.some((c) => c !== 1);
  details += term('Times the current colour', html(`${triple(texture.filtered, 2)} × ` +
    `${triple(texture.colour, 2)} = ${triple(texture.source, 2)}` +
    (tinted ? '' : ': white leaves it as it is')));
  return `<dl>${details}</dl>`;
}

function entryHtml(entry) {
  const title = `<strong>${html(stepName(entry))}</strong>`;
  if (entry.step.kind === 'clear') {
    return `<li><p>${title}${html(`: the clear colour ${triple(entry.clearColour)} everywhere. ` +
      `The frame now holds ${triple(entry.after)}.`)}</p></li>`;
  }
  if (entry.hidden) {
    return `<li class="hidden-step"><p>${title}: covers the pixel, but lies behind what an ` +
      'earlier step drew there; the depth test keeps that, and this step writes nothing.</p></li>';
  }
  let last;
  if (entry.blend) {
    const [sf, df] = entry.blend.factors.map(factorName);
    last = `Blend: source × ${sf} + destination × ${df} = ` +
      `${triple(entry.blend.s, 3)} × ${triple(entry.blend.sf, 3)} + ${triple(entry.blend.d, 3)} × ` +
      `${triple(entry.blend.df, 3)} = ${triple(entry.blend.sum, 3)} → ${triple(entry.worked)}`;
  } else {
    last = `Unblended, the step writes ${triple(entry.worked)}`;
  }
  last += entry.agrees ? `; the frame holds ${triple(entry.after)}.` :
    `; the frame holds ${triple(entry.after)}, further than ±${kAgreement} from it.`;
  return `<li><p>${title}${html(`: ${triple(entry.before)} → ${triple(entry.after)}`)}</p>` +
    `${entry.texture ? textureHtml(entry) : ''}` +
    `<p${entry.agrees ? '' : ' class="differs"'}>${html(last)}</p></li>`;
}

// The history into `element`; `onOffset(file, offset, length)` opens a
// texel's bytes in the file reader.
export function showHistory(element, history, { onOffset = null } = {}) {
  const template = document.createElement('template');
  template.innerHTML = `<ul class="history-steps" data-pixel="${history.x},${history.y}">` +
    `${history.entries.filter((entry) => entry.wrote || entry.hidden).map(entryHtml).join('')}</ul>`;
  const list = template.content.firstElementChild;
  for (const swatch of list.querySelectorAll('.swatch')) {
    swatch.style.background = `rgb(${swatch.dataset.colour})`;
  }
  for (const button of list.querySelectorAll('button.offset')) {
    const { file, offset, length } = button.dataset;
    button.addEventListener('click', () => onOffset?.(file, Number(offset), Number(length)));
  }
  element.replaceChildren(list);
}


// A sentence of the history, for a screen reader.
export function historySaid(history) {
  const writers = history.entries.filter((entry) => entry.wrote);
  return `Pixel ${history.x}, ${history.y}: written by ${writers.length} steps, ` +
    `${writers.map((entry) => `${stepName(entry)} ${triple(entry.after)}`).join('; ')}.`;
}

// ---- Section 5: the room's pixel ----

const part = document.getElementById('history-part');
if (part) {
  const box = part.querySelector('.history-box');
  const where = part.querySelector('output');
  const out = part.querySelector('.history');
  const said = part.querySelector('[aria-live]');
  const panel = part.querySelector('canvas');
  const marker = part.querySelector('.pixel-marker');
  const status = part.querySelector('.status');
  const kSettled = 100;  // ms without a frame before the numbers are read
  let settling = 0;

  const openBytes = (file, offset, length) => import('./tga-file.js').then((reader) =>
    reader.showFile?.(file, room.files()?.get(file), { mark: { offset, length } }));

  // The recorder, while it holds a frame that can be read.
  const readable = () => {
    const frames = room.recorder();
    return frames?.steps.length && !room.lost() ? frames : null;
  };
  const show = (announce) => {
    const frames = readable();
    if (!frames) {
      return;
    }
    const { x, y } = pixel();
    const history = historyOf(frames, room.files(), x, y);
    // Placed first, while the page's style is as it was: after the history
    // has changed it, the marker's place would wait for the style of all of it.
    placeMarker(marker, panel, x, y, room.width, room.height);
    where.textContent = `(${x}, ${y})`;
    showHistory(out, history, { onOffset: openBytes });
    if (announce) {
      said.textContent = historySaid(history);
    }
  };

  // Worked out only while the part is within a screen: each history draws
  // the frame's textured steps again. Out of sight, a frame leaves it stale,
  // to be worked out when the reader comes.
  let near = false;
  let stale = false;
  const showFrame = (frames) => {
    stale = false;
    frames.show(frames.steps[frames.steps.length - 1].picture, panel);
  };
  const update = () => {
    const frames = readable();
    if (!frames) {
      return;
    }
    showFrame(frames);
    clearTimeout(settling);
    settling = setTimeout(() => show(false), kSettled);
  };
  new IntersectionObserver((entries) => {
    near = entries.some((entry) => entry.isIntersecting);
    if (near && stale) {
      update();
    }
  }, { rootMargin: '100% 0px' }).observe(part);

  room.onFrame(() => {
    if (box.hidden) {
      box.hidden = false;
      status.hidden = true;
    }
    stale = true;
    if (near) {
      update();
    }
  });
  onPixel((chosen) => {
    if (near || chosen.here) {
      const frames = readable();
      if (stale && frames) {
        showFrame(frames);
      }
      show(chosen.announce);
    } else {
      stale = true;
    }
  }, part);
  arrowsMovePixel(box);
  panel.addEventListener('pointerdown', (event) => {
    const { x, y } = pixelUnder(event, panel, room.width, room.height);
    choosePixel(x, y, { announce: true, from: panel });
  });
}
