// Section 6's live part: the texture filters of the guide's copy of the
// masking program, chosen by the learner (the program still asks for its
// own, and the recorder swaps the chosen ones in while each textured
// primitive draws, so masking.html and the desktop program never see them);
// a picture of the mipmap level that each pixel reads; and how much the far
// floor shimmers as the learner walks, for each filter tried on this visit.
//
// Both pictures come from the frame: the level picture is the room's steps
// drawn again by the program's GL with a texture of one colour a level, and
// the shimmer is worked out on the GPU from the frame after the floor's step
// in two frames one walking step apart, with only a few counts read back.
import { linkProgram } from './frame.js';
import { windowTriangles } from './geometry.js';
import { kTextureFilters, nameOf } from './gl-names.js';
import { codeTexture, colourTexture, kLevelColours } from './levels.js';
import { isMipmapped, levelCode, levelCount, levelSize } from './sampling.js';
import { liveRoom as room } from './room.js';

const kNearest = 0x2600;
const kLinear = 0x2601;
const kNearestMipmapLinear = 0x2702;
const kLinearMipmapLinear = 0x2703;
const kAnisotropic = 'anisotropic';
// What each filter reads, for a learner.
const kMinFilters = [
  [kNearest, 'one texel of the image itself'],
  [kLinear, 'four texels of the image itself, weighed'],
  [0x2700, 'one texel of the nearest level'],
  [0x2701, 'four texels of the nearest level, weighed'],
  [kNearestMipmapLinear, 'one texel of each of the two nearest levels, blended'],
  [kLinearMipmapLinear, 'four texels of each of the two nearest levels, blended'],
];
const kMagFilters = [
  [kNearest, 'the nearest texel: square blocks'],
  [kLinear, 'four texels, weighed: smooth'],
];
const kFloorImage = 'floor.tga';
const kWalkStep = 0.5;  // the program's step (kZoomStep), in units
// A far-floor pixel changed: by more than this, of 255, in some channel.
const kChangedBy = 32;
// The far floor: the image shrunk by more than 2 each way there, a level of
// detail above 1, where the level code (sampling.js), blended between two
// levels, has more green than level 1's.
const kFarLevel = 1;
const kBlock = 8;  // the counts: one for each 8 x 8 pixels of the frame
const kPending = 16;  // steps whose counts wait on the GPU to be read together
const kSettled = 150;  // ms without a frame: the room stands still
const kSky = [0, 0, 0, 1];

const part = document.getElementById('filters-part');
const status = document.getElementById('filters-status');
const controls = document.getElementById('filters-controls');
const minOptions = document.getElementById('min-filters');
const magOptions = document.getElementById('mag-filters');
const levelsCanvas = document.getElementById('levels-view');
const levelsSaid = document.getElementById('levels-said');
const legend = document.getElementById('level-legend');
const shimmerCanvas = document.getElementById('shimmer-view');
const shimmerSaid = document.getElementById('shimmer-said');
const shimmerTable = document.getElementById('shimmer-table');
const said = document.getElementById('filters-said');

const figures = new Map();  // filter key -> { last, sum, steps }, this visit's
let started = false;
let maxAnisotropy = 1;
let before = null;  // the last frame: its floor step, its number and the GPU's resources
let measured = null;  // the filter key of the last step measured
let lastStep = null;  // its frame's number and pictures
let pending = [];  // the steps whose counts are on the GPU, not yet read
let settling = 0;
const inView = new Set();  // 'levels', 'shimmer': the pictures on screen, or nearly

const percent = (share) => `${(share * 100).toFixed(1)}%`;
const filterName = (key) => (key === kAnisotropic
  ? `anisotropic (GL_LINEAR_MIPMAP_LINEAR, ${maxAnisotropy}×)` : nameOf(kTextureFilters, key));
const keyOf = (filters) => (filters.anisotropy > 1 ? kAnisotropic : filters.min);

// The shaders of the shimmer: both look at one pixel of two frames, after
// the floor's step, and at the level of detail of the floor there in each.
const kVertex = 'attribute vec2 corner; void main() { gl_Position = vec4(corner, 0.0, 1.0); }';
const kClassify = `#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D floorNow;
uniform sampler2D floorBefore;
uniform sampler2D lodNow;
uniform sampler2D lodBefore;
uniform vec2 size;
uniform float changedBy;
uniform float farCode;
// x: the pixel is far floor in both frames; y: it changed.
vec2 classify(vec2 pixel) {
  vec2 at = pixel / size;
  vec4 lod = texture2D(lodNow, at);
  vec4 lodThen = texture2D(lodBefore, at);
  vec3 difference = abs(texture2D(floorNow, at).rgb - texture2D(floorBefore, at).rgb);
  float far = lod.a > 0.5 && lodThen.a > 0.5 && lod.g > farCode ? 1.0 : 0.0;
  float changed = max(difference.r, max(difference.g, difference.b)) > changedBy ? far : 0.0;
  return vec2(far, changed);
}
`;
// Counts of a block of pixels: far floor in green, changed in red; `band`,
// where the step's counts begin in the picture.
const kCount = `${kClassify}
uniform vec2 band;
void main() {
  vec2 origin = floor(gl_FragCoord.xy - band) * ${kBlock}.0;
  vec2 sum = vec2(0.0);
  for (int y = 0; y < ${kBlock}; ++y) {
    for (int x = 0; x < ${kBlock}; ++x) {
      sum += classify(origin + vec2(float(x), float(y)) + 0.5);
    }
  }
  gl_FragColor = vec4(sum.y / 255.0, sum.x / 255.0, 0.0, 1.0);
}
`;
// The frame after the floor's step: the changed far-floor pixels as they
// are, the unchanged ones black, the rest dimmed.
const kPicture = `${kClassify}
void main() {
  vec2 seen = classify(gl_FragCoord.xy);
  vec3 now = texture2D(floorNow, gl_FragCoord.xy / size).rgb;
  gl_FragColor = vec4(seen.x > 0.5 ? now * seen.y : now * 0.35, 1.0);
}
`;
const kSamplers = ['floorNow', 'floorBefore', 'lodNow', 'lodBefore'];

// Our GL resources, made again with the recorder's after a lost context.
const made = new WeakMap();  // recorder's resources -> ours
function ours(frames) {
  const resources = frames.gpu();
  if (!made.has(resources)) {
    const gl = frames.gl;
    const corners = gl.createBuffer();
    gl.bindBuffer(gl.ARRAY_BUFFER, corners);
    gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
    made.set(resources, { corners, count: shader(gl, kCount), picture: shader(gl, kPicture) });
    frames.restore();
  }
  return made.get(resources);
}

function shader(gl, fragment) {
  const program = linkProgram(gl, kVertex, fragment);
  const uniform = (name) => gl.getUniformLocation(program, name);
  return { program, uniform };
}

// One of our shaders over `viewport` of `picture` (all of it by default),
// `band` the origin of the counts' band in it, with the two frames' pictures
// on texture units 1 to 4 (the program uses unit 0 only).
function run(frames, which, picture, inputs,
  { viewport = [0, 0, picture.width, picture.height], band = [0, 0] } = {}) {
  const gl = frames.gl;
  const gpu = ours(frames);
  const { program, uniform } = gpu[which];
  gl.bindFramebuffer(gl.FRAMEBUFFER, picture.framebuffer);
  gl.viewport(...viewport);
  gl.disable(gl.BLEND);
  gl.disable(gl.DEPTH_TEST);
  gl.useProgram(program);
  gl.bindBuffer(gl.ARRAY_BUFFER, gpu.corners);
  gl.enableVertexAttribArray(0);
  gl.disableVertexAttribArray(1);
  gl.disableVertexAttribArray(2);
  gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
  for (const [i, name] of kSamplers.entries()) {
    gl.activeTexture(gl.TEXTURE1 + i);
    gl.bindTexture(gl.TEXTURE_2D, inputs[name].texture);
    gl.uniform1i(uniform(name), 1 + i);
  }
  gl.uniform2f(uniform('size'), frames.width, frames.height);
  gl.uniform2f(uniform('band'), ...band);
  gl.uniform1f(uniform('changedBy'), (kChangedBy + 0.5) / 255);
  gl.uniform1f(uniform('farCode'), (levelCode(kFarLevel)[1] + 0.5) / 255);
  gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
  frames.restore();
}

const roomSteps = (steps) => steps.filter((step) => step.kind === 'primitive' &&
  step.blendedIndex === null && step.primitive.texture);
const floorStep = (steps) => roomSteps(steps).find((step) =>
  step.primitive.texture.file === kFloorImage);

// The level of detail of the floor at each pixel, as GL_LINEAR_MIPMAP_LINEAR
// reads it (the code of levels.js), into one of two pictures, so that the
// last frame's is kept.
function drawLod(frames, floor, slot) {
  const { texture } = floor.primitive;
  const picture = frames.picture(`filters lod ${slot}`);
  frames.replay(floor, picture, { clear: [0, 0, 0, 0], colour: [1, 1, 1, 1], blend: null,
    texture: codeTexture(frames, texture.width, texture.height),
    filters: { min: kLinearMipmapLinear, mag: kNearest, anisotropy: 1 } });
  return picture;
}

// The frame after the floor's step, copied into one of two pictures, so
// that the last frame's is kept too.
function keepFloor(frames, floor, slot) {
  const gl = frames.gl;
  const kept = frames.picture(`filters floor ${slot}`);
  gl.bindFramebuffer(gl.FRAMEBUFFER, floor.picture.framebuffer);
  gl.activeTexture(gl.TEXTURE1);
  gl.bindTexture(gl.TEXTURE_2D, kept.texture);
  gl.copyTexSubImage2D(gl.TEXTURE_2D, 0, 0, 0, 0, 0, kept.width, kept.height);
  frames.restore();
  return kept;
}

// The camera between two frames moved by one walking step without turning:
// the matrices (projection × modelview, column-major) differ only in their
// last column. The eye walks along z, and the projection's last row is
// (0, 0, -1, 0), so element 15 is minus the eye's z: how far it walked,
// forward positive.
function walked(from, to) {
  const a = from.primitive.matrix;
  const b = to.primitive.matrix;
  for (let i = 0; i < 12; ++i) {
    if (Math.abs(a[i] - b[i]) > 1e-6) {
      return 0;
    }
  }
  const distance = a[15] - b[15];
  return Math.abs(Math.abs(distance) - kWalkStep) < 1e-4 ? distance : 0;
}

const sameFilters = (a, b) => a.min === b.min && a.mag === b.mag && a.anisotropy === b.anisotropy;
const sameColour = (a, b) => a.primitive.colour.every((c, i) => c === b.primitive.colour[i]);

function isNear() {
  const { top, bottom } = part.getBoundingClientRect();
  return bottom > -innerHeight / 2 && top < innerHeight * 1.5;
}

function onFrame(frame) {
  const frames = room.recorder();
  const floor = floorStep(frame.steps);
  if (!frames || !floor) {
    return;
  }
  if (!started) {
    setUp(frames, floor);
  }
  const resources = frames.gpu();
  if (pending.length > 0 && pending[0].resources !== resources) {
    pending = [];  // their counts went with a lost context
  }
  // The figure and the pictures cost the GPU a few passes a frame: they are
  // worked out only while the part is within half a screen, and a step is
  // measured only between two frames that both were.
  if (!isNear()) {
    before = null;
    showChoice(floor.filters);
    return;
  }
  const slot = frame.number % 2;
  const inputs = {
    floorNow: keepFloor(frames, floor, slot),
    floorBefore: frames.picture(`filters floor ${1 - slot}`),
    lodNow: drawLod(frames, floor, slot),
    lodBefore: frames.picture(`filters lod ${1 - slot}`),
  };
  if (before && before.resources === resources && before.number === frame.number - 1 &&
      sameFilters(before.step.filters, floor.filters) && sameColour(before.step, floor)) {
    const distance = walked(before.step, floor);
    if (distance !== 0) {
      measure(frames, floor, inputs, keyOf(floor.filters), distance > 0);
      lastStep = { number: frame.number, inputs };
    }
  }
  before = { step: floor, number: frame.number, resources };
  clearTimeout(settling);
  if (pending.length > 0) {
    settling = setTimeout(() => readCounts(frames), kSettled);
  }
  if (inView.has('levels')) {
    drawLevels(frames, frame.steps);
  }
  showChoice(floor.filters);
}

// The step's counts of far-floor pixels and of those that changed, by
// blocks of 8 x 8 pixels where the floor is, into the next free band of a
// picture of the GPU's that holds those of kPending steps; the picture of the shimmer, if it is
// on screen. Reading from the GPU waits for it to finish, and holds up the
// next frames: the counts are read once the room stands still, or once the
// picture is full.
function measure(frames, floor, inputs, key, forward) {
  const box = blocksOf(floor.primitive, frames);
  if (!box) {
    return;
  }
  const counts = countsPicture(frames);
  const band = pending.length * frames.height / kBlock;
  const [left, bottom, right, top] = box;
  run(frames, 'count', counts, inputs,
    { viewport: [left, band + bottom, right - left, top - bottom], band: [0, band] });
  pending.push({ key, forward, band, box, resources: frames.gpu() });
  if (inView.has('shimmer')) {
    drawShimmer(frames, inputs);
  }
  if (pending.length === kPending) {
    readCounts(frames);
  }
}

// The blocks of the counts that the floor covers on the screen, [left,
// bottom, right, top], or null where it is out of sight: only those are
// counted.
function blocksOf(primitive, frames) {
  const corners = windowTriangles(primitive).flat();
  const within = (values, size) => [Math.max(0, Math.floor(Math.min(...values) / kBlock)),
    Math.min(size / kBlock, Math.ceil(Math.max(...values) / kBlock))];
  const [left, right] = within(corners.map((corner) => corner.x), frames.width);
  const [bottom, top] = within(corners.map((corner) => corner.y), frames.height);
  return corners.length > 0 && right > left && top > bottom ? [left, bottom, right, top] : null;
}

const countsPicture = (frames) => frames.picture('filters counts',
  { width: frames.width / kBlock, height: frames.height / kBlock * kPending });

// Reads the counts of the steps that wait for it; none after a lost
// context, which took them with it.
function readCounts(frames) {
  const steps = pending;
  pending = [];
  if (steps.length === 0 || steps[0].resources !== frames.resources) {
    return;
  }
  const gl = frames.gl;
  const counts = countsPicture(frames);
  const pixels = new Uint8Array(counts.width * frames.height / kBlock * steps.length * 4);
  gl.bindFramebuffer(gl.FRAMEBUFFER, counts.framebuffer);
  gl.readPixels(0, 0, counts.width, pixels.length / 4 / counts.width, gl.RGBA,
    gl.UNSIGNED_BYTE, pixels);
  frames.restore();
  for (const step of steps) {
    const [left, bottom, right, top] = step.box;
    let changed = 0;
    let far = 0;
    for (let y = step.band + bottom; y < step.band + top; ++y) {
      for (let at = (y * counts.width + left) * 4; at < (y * counts.width + right) * 4; at += 4) {
        changed += pixels[at];
        far += pixels[at + 1];
      }
    }
    if (far > 0) {
      note(step, changed, far);
    }
  }
  showFigures();
}

function note({ key, forward }, changed, far) {
  const share = changed / far;
  const figure = figures.get(key) ?? { last: 0, sum: 0, steps: 0 };
  figure.last = share;
  figure.sum += share;
  figure.steps += 1;
  figures.set(key, figure);
  measured = key;
  shimmerSaid.textContent = `The last step ${forward ? 'forward' : 'back'}, with ` +
    `${filterName(key)}: ${percent(share)} of the far floor's ${far.toLocaleString('en')} ` +
    `pixels changed (${changed.toLocaleString('en')}).`;
  shimmerCanvas.setAttribute('aria-label', 'The frame after the floor\'s step, the far floor\'s ' +
    `changed pixels in their own colours: ${percent(share)} of it, with ${filterName(key)}.`);
}

function drawShimmer(frames, inputs) {
  const picture = frames.picture('filters shimmer');
  run(frames, 'picture', picture, inputs);
  frames.show(picture, shimmerCanvas);
  shimmerCanvas.hidden = false;
}

// A GL name in code that a narrow column may break after its underscores.
function breakable(name) {
  const code = document.createElement('code');
  for (const [i, part] of name.split('_').entries()) {
    code.append(...(i > 0 ? ['_', document.createElement('wbr')] : []), part);
  }
  return code;
}

function showFigures() {
  const body = shimmerTable.tBodies[0];
  body.replaceChildren();
  for (const key of [...kMinFilters.map(([value]) => value), kAnisotropic]) {
    const figure = figures.get(key);
    if (!figure) {
      continue;
    }
    const row = body.insertRow();
    const name = document.createElement('th');
    name.scope = 'row';
    name.append(breakable(filterName(key)), key === kLinear ? ' (the program\'s)' : '');
    row.append(name);
    row.insertCell().textContent = percent(figure.last);
    row.insertCell().textContent = `${percent(figure.sum / figure.steps)} of ${figure.steps} ` +
      `step${figure.steps === 1 ? '' : 's'}`;
  }
  shimmerTable.hidden = figures.size === 0;
}

// The walls and the floor again, each pixel the colour of the level that it
// reads with the filter in use (levels.js), the nearer surface in front.
function drawLevels(frames, steps) {
  const picture = frames.picture('filters levels', { depth: true });
  for (const [i, step] of roomSteps(steps).entries()) {
    const { width, height } = step.primitive.texture;
    frames.replay(step, picture, { clear: i === 0 ? kSky : null, colour: [1, 1, 1, 1],
      blend: null, depthTest: true, texture: colourTexture(frames, width, height) });
  }
  frames.show(picture, levelsCanvas);
}

// The words under the pictures follow the filters that the frame was drawn
// with (the radio buttons, the learner's choice, may be a frame ahead).
let shownChoice = '';
function showChoice(filters) {
  const key = keyOf(filters);
  const choice = `${key} ${filters.mag}`;
  if (choice === shownChoice) {
    return;
  }
  shownChoice = choice;
  const name = filterName(key);
  const mipmapped = isMipmapped(filters.min);
  levelsSaid.textContent = mipmapped
    ? `With ${name}, each pixel reads the level that its level of detail picks` +
      `${[kNearestMipmapLinear, kLinearMipmapLinear].includes(filters.min)
        ? ', or blends the two nearest (a mix of their colours)' : ''}: ` +
      'the farther and the more slanted the surface, the smaller the level.'
    : `With ${name}, which reads no mipmaps, every pixel reads level 0: the whole room is ` +
      'level 0\'s colour, however far it is.';
  levelsCanvas.setAttribute('aria-label', `The walls and the floor coloured by the level ` +
    `that each pixel reads, with ${name}: ${mipmapped ? 'level 0 near, smaller levels farther ' +
    'away' : 'all level 0'}.`);
  if (measured !== key) {
    shimmerSaid.textContent = `${name} is in use: walk a step forward or back to measure it.`;
  }
}

function option(group, name, value, label, what) {
  const item = document.createElement('label');
  item.className = 'filter-option';
  const input = document.createElement('input');
  input.type = 'radio';
  input.name = name;
  input.value = String(value);
  const code = document.createElement('code');
  code.textContent = label;
  const text = document.createElement('span');
  text.textContent = what;
  item.append(input, ' ', code, ' ', text);
  group.append(item);
}

function check(filters) {
  minOptions.querySelector(`input[value="${keyOf(filters)}"]`).checked = true;
  magOptions.querySelector(`input[value="${filters.mag}"]`).checked = true;
}

function chosenFilters() {
  const min = minOptions.querySelector('input:checked').value;
  const mag = Number(magOptions.querySelector('input:checked').value);
  return min === kAnisotropic ? { min: kLinearMipmapLinear, mag, anisotropy: maxAnisotropy }
    : { min: Number(min), mag, anisotropy: 1 };
}

function choose(filters) {
  const frames = room.recorder();
  const floor = floorStep(frames.steps);
  const own = frames.ownFilters(floor.primitive.texture);
  const isOwn = sameFilters(filters, own);
  frames.chooseFilters(isOwn ? null : filters);
  room.redraw();
  said.textContent = `The guide's copy now draws its textures with ${filterName(keyOf(filters))} ` +
    `shrunk and ${nameOf(kTextureFilters, filters.mag)} enlarged` +
    `${isOwn ? ', the program\'s own filters' : ''}.`;
}

function setUp(frames, floor) {
  started = true;
  const extension = frames.gpu().anisotropy;
  if (extension) {
    maxAnisotropy = frames.gl.getParameter(extension.MAX_TEXTURE_MAX_ANISOTROPY_EXT);
  }
  for (const [value, what] of kMinFilters) {
    option(minOptions, 'min-filter', value, nameOf(kTextureFilters, value),
      `${what}${value === kLinear ? ' (the program\'s)' : ''}`);
  }
  if (extension) {
    option(minOptions, 'min-filter', kAnisotropic, 'anisotropic',
      `GL_LINEAR_MIPMAP_LINEAR with up to ${maxAnisotropy} reads along the pixel's ` +
      'footprint (EXT_texture_filter_anisotropic)');
  }
  for (const [value, what] of kMagFilters) {
    option(magOptions, 'mag-filter', value, nameOf(kTextureFilters, value),
      `${what}${value === kLinear ? ' (the program\'s)' : ''}`);
  }
  for (const group of [minOptions, magOptions]) {
    group.addEventListener('change', () => choose(chosenFilters()));
  }
  check(frames.ownFilters(floor.primitive.texture));
  document.getElementById('own-filters').addEventListener('click', () => {
    check(frames.ownFilters(floor.primitive.texture));
    frames.chooseFilters(null);
    room.redraw();
    said.textContent = 'The guide\'s copy draws with the program\'s own filters again.';
  });

  // The legend: each level's colour and size, for the floor's image (the
  // walls' is of the same size).
  const { width, height } = floor.primitive.texture;
  for (let level = 0; level < levelCount(width, height); ++level) {
    const item = document.createElement('li');
    const swatch = document.createElement('span');
    swatch.className = 'swatch';
    swatch.style.background = `rgb(${kLevelColours[Math.min(level, kLevelColours.length - 1)]
      .join(' ')})`;
    const [w, h] = levelSize(width, height, level);
    item.append(swatch, ` level ${level}: ${w} × ${h}`);
    legend.append(item);
  }
  document.getElementById('shimmer-threshold').textContent = String(kChangedBy);

  // The pictures are drawn only while they are on screen, or nearly; the
  // last step's picture of the shimmer as soon as it is, if no frame has
  // come since.
  const views = new Map([[levelsCanvas.closest('section'), 'levels'],
    [shimmerCanvas.closest('section'), 'shimmer']]);
  const watcher = new IntersectionObserver((entries) => {
    for (const entry of entries) {
      const view = views.get(entry.target);
      if (entry.isIntersecting) {
        inView.add(view);
      } else {
        inView.delete(view);
      }
    }
    const current = room.recorder();
    if (!current?.steps.length || room.lost()) {
      return;
    }
    if (inView.has('levels')) {
      drawLevels(current, current.steps);
    }
    if (inView.has('shimmer') && lastStep && lastStep.number === before?.number) {
      drawShimmer(current, lastStep.inputs);
    }
  }, { rootMargin: '50% 0px' });
  for (const section of views.keys()) {
    watcher.observe(section);
  }

  status.textContent = 'Live: the filters below are the ones that the frame is drawn with, in ' +
    'section 3\'s panels and in the pictures here.';
  controls.hidden = false;
  part.classList.add('running');
}

room.onFrame(onFrame);
// Come after the room's first frame: that frame is there already.
const frames = room.recorder();
if (frames?.steps.length) {
  onFrame({ number: frames.number, steps: frames.steps });
}
