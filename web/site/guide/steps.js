// Section 4: one frame of the live room (room.js), step by step. Each step
// of the frame as the recorder kept it (the clear, each primitive of the
// room, the two passes) is a choice in a list; the chosen one shows the
// frame as it stood after that step, and what the program drew it with, as
// the program set it. The picture is the frame's own (recorder.show); the
// outline of the step's primitive is an annotation over it, worked out from
// its vertices and matrix (geometry.js). Both follow the walk: each new
// frame shows again at the chosen step.
import { outlines } from './geometry.js';
import { kBlendFactors, kTextureFilters, kWrapModes, nameOf } from './gl-names.js';
import { liveRoom as room } from './room.js';

const status = document.getElementById('steps-status');
const part = document.getElementById('steps-live');
const list = document.getElementById('steps-list');
const canvas = document.getElementById('step-picture');
const outline = canvas.nextElementSibling;
const caption = document.getElementById('step-caption');
const state = document.getElementById('step-state');
const title = document.getElementById('step-state-title');
const said = document.getElementById('steps-said');

const kSvg = 'http://www.w3.org/2000/svg';
const kFloats = 9;  // a vertex: x, y, z, s, t, r, g, b, a (gl.js)
const kTriangle = 3 * kFloats;
const kColourBit = 0x4000;  // GL_COLOR_BUFFER_BIT
const kDepthBit = 0x0100;  // GL_DEPTH_BUFFER_BIT
const kStencilBit = 0x0400;  // GL_STENCIL_BUFFER_BIT
// What the masking program draws with each of its images.
const kDrawing = new Map([['Wall.tga', 'the walls'], ['floor.tga', 'the floor'],
  ['CrossHairMask.tga', 'the mask'], ['CrossHair.tga', 'the crosshair']]);

let chosen = 0;  // the step shown, by its place in the frame
let shownLabels = '';
let shownState = '';

const number = (value) => String(Number(value.toFixed(3))).replace('-', '−');
const tuple = (values) => `(${values.map(number).join(', ')})`;
const toByte = (value) => Math.round(Math.min(1, Math.max(0, value)) * 255);

// A step's short name, as the list gives it.
function nameOfStep(step) {
  if (step.kind === 'clear') {
    return 'glClear';
  }
  const file = step.primitive.texture?.file;
  const what = kDrawing.get(file) ?? `GL_QUADS${file ? ` with ${file}` : ''}`;
  const named = what[0].toUpperCase() + what.slice(1);
  return step.blendedIndex === null ? named : `Pass ${step.blendedIndex + 1}: ${what}`;
}

// The buffers that a clear's mask names: [GL's name, in words].
function clearedBuffers(mask) {
  return [[kColourBit, 'GL_COLOR_BUFFER_BIT', 'colour'], [kDepthBit, 'GL_DEPTH_BUFFER_BIT', 'depth'],
    [kStencilBit, 'GL_STENCIL_BUFFER_BIT', 'stencil']].filter(([bit]) => mask & bit)
    .map(([, name, words]) => ({ name, words }));
}

// A primitive of the program's quads: each quad the triangles (0, 1, 2) and
// (0, 2, 3) of its four vertices, as gl.js splits it.
function isQuads(vertices) {
  const triangles = vertices.length / kTriangle;
  if (triangles % 2 !== 0) {
    return false;
  }
  const same = (a, b) => {
    for (let i = 0; i < kFloats; ++i) {
      if (vertices[a * kFloats + i] !== vertices[b * kFloats + i]) {
        return false;
      }
    }
    return true;
  };
  for (let first = 0; first < triangles * 3; first += 6) {
    if (!same(first, first + 3) || !same(first + 2, first + 4)) {
      return false;
    }
  }
  return true;
}

// The smallest convex polygon around `points` (monotone chain).
function convexHull(points) {
  const sorted = [...points].sort((a, b) => a[0] - b[0] || a[1] - b[1]);
  if (sorted.length < 3) {
    return sorted;
  }
  const cross = (o, a, b) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
  const half = (points) => {
    const chain = [];
    for (const point of points) {
      while (chain.length >= 2 && cross(chain.at(-2), chain.at(-1), point) <= 0) {
        chain.pop();
      }
      chain.push(point);
    }
    chain.pop();
    return chain;
  };
  return [...half(sorted), ...half(sorted.reverse())];
}

// The outline of each of the primitive's quads (or triangles), in the
// window's pixels from the top left: the part of it in front of the eye, as
// GL clips it. A quad is flat and convex, and so is its part in front of the
// eye and that part on the screen: the outline round its two triangles'
// corners is its own, without the diagonal between them.
function polygons(primitive, height) {
  const { vertices, matrix, viewport } = primitive;
  const corners = (first, count) => outlines({ matrix, viewport,
    vertices: vertices.subarray(first * kTriangle, (first + count) * kTriangle) }, height).flat();
  const each = isQuads(vertices) ? 2 : 1;
  const shapes = [];
  for (let first = 0; first < vertices.length / kTriangle; first += each) {
    const shape = convexHull(corners(first, each));
    if (shape.length >= 3) {
      shapes.push(shape);
    }
  }
  return shapes;
}

// Where a primitive stands: its vertices' extent in its own coordinates,
// and the box of the window that it covers.
function extent(vertices) {
  const low = [Infinity, Infinity, Infinity];
  const high = [-Infinity, -Infinity, -Infinity];
  for (let at = 0; at < vertices.length; at += kFloats) {
    for (let axis = 0; axis < 3; ++axis) {
      low[axis] = Math.min(low[axis], vertices[at + axis]);
      high[axis] = Math.max(high[axis], vertices[at + axis]);
    }
  }
  return ['x', 'y', 'z'].map((axis, i) => (low[i] === high[i] ? `${axis} ${number(low[i])}`
    : `${axis} from ${number(low[i])} to ${number(high[i])}`)).join(', ');
}

// A convex polygon's part inside the window (clipped to each of its edges).
function inWindow(shape) {
  const edges = [[0, 0, 1], [0, room.width, -1], [1, 0, 1], [1, room.height, -1]];
  return edges.reduce((polygon, [axis, at, side]) => {
    const kept = [];
    const inside = (point) => (point[axis] - at) * side >= 0;
    for (const [i, a] of polygon.entries()) {
      const b = polygon[(i + 1) % polygon.length];
      if (inside(a)) {
        kept.push(a);
      }
      if (inside(a) !== inside(b)) {
        const t = (at - a[axis]) / (b[axis] - a[axis]);
        kept.push([a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t]);
      }
    }
    return kept;
  }, shape);
}

// The box of the window that the shapes cover, in whole pixels.
function screenBox(shapes) {
  const points = shapes.flatMap(inWindow);
  const xs = points.map(([x]) => Math.round(x));
  const ys = points.map(([, y]) => Math.round(y));
  const box = { left: Math.min(...xs), right: Math.max(...xs), top: Math.min(...ys),
    bottom: Math.max(...ys) };
  if (points.length === 0 || box.left === box.right || box.top === box.bottom) {
    return 'none of the window: it is all out of sight';
  }
  const whole = box.left === 0 && box.top === 0 && box.right === room.width &&
    box.bottom === room.height;
  return `x from ${box.left} to ${box.right}, y from ${box.top} to ${box.bottom}, in pixels ` +
    `from the window's top left${whole ? ': the whole window' : ''}; outlined on the picture`;
}

function factorsOf(pair) {
  return pair.map((factor) => nameOf(kBlendFactors, factor)).join(', ');
}

function filtersOf({ min, mag, anisotropy = 1 }) {
  return `min ${nameOf(kTextureFilters, min)}, mag ${nameOf(kTextureFilters, mag)}` +
    `${anisotropy > 1 ? `, anisotropy ${anisotropy}×` : ''}`;
}

// What a step drew with, as [what, how] lines, as the program set it, and
// where the guide's own choices stood in for the program's.
function stateOf(step, shapes) {
  if (step.kind === 'clear') {
    const { mask, colour } = step.clear;
    const lines = [['Call', `glClear(${clearedBuffers(mask).map(({ name }) => name).join(' | ')})`]];
    if (mask & kColourBit) {
      lines.push(['Colour', `every pixel to the clear colour ${tuple(colour)}, ` +
        `(${colour.slice(0, 3).map(toByte).join(', ')}) in the frame's 0 to 255`]);
    }
    if (mask & kDepthBit) {
      lines.push(['Depth', 'every pixel to 1, the farthest (GL\'s clear depth, which the ' +
        'program leaves as it is)']);
    }
    lines.push(['On the screen', 'the whole window']);
    return lines;
  }
  const { primitive } = step;
  const { texture } = primitive;
  const lines = [];
  const triangles = primitive.vertices.length / kTriangle;
  lines.push(['Drawn as', isQuads(primitive.vertices)
    ? `GL_QUADS: ${triangles / 2} quad${triangles === 2 ? '' : 's'}, ${triangles * 2} vertices ` +
      `(${triangles} triangles)`
    : `${triangles} triangles, ${triangles * 3} vertices`]);
  if (texture) {
    lines.push(['Texture', `${texture.file}, ${texture.width} × ${texture.height}, ` +
      `${texture.channels === 4 ? 'RGBA' : 'RGB'}, bound as texture ${texture.name}`]);
    const own = { min: texture.parameters.min, mag: texture.parameters.mag };
    const drawn = step.filters ?? own;
    const other = drawn.min !== own.min || drawn.mag !== own.mag || (drawn.anisotropy ?? 1) > 1;
    lines.push(['Filters', `${filtersOf(drawn)}${other
      ? `: the guide's choice (section 6), in place of the program's ${filtersOf(own)}` : ''}`]);
    lines.push(['Wrap', `s ${nameOf(kWrapModes, texture.parameters.wrapS)}, ` +
      `t ${nameOf(kWrapModes, texture.parameters.wrapT)}`]);
  } else {
    lines.push(['Texture', 'none: texturing is off']);
  }
  lines.push(['Current colour', `${tuple(primitive.colour)}: ${texture
    ? 'each texel is multiplied by it' : 'the colour drawn'}`]);
  if (primitive.blending) {
    const own = primitive.blendFactors;
    const drawn = step.blendFactors;
    const other = step.chosen && (drawn[0] !== own[0] || drawn[1] !== own[1]);
    lines.push(['Blending', `on: glBlendFunc(${factorsOf(drawn)})${other
      ? `, the guide's choice (section 3), in place of the program's ${factorsOf(own)}` : ''}`]);
  } else {
    lines.push(['Blending', 'off: each pixel drawn replaces the one there']);
  }
  lines.push(['Depth test', primitive.depthTest
    ? 'on: a pixel is drawn only where it is nearer than the one there' : 'off']);
  const flat = primitive.matrix[3] === 0 && primitive.matrix[7] === 0 &&
    primitive.matrix[11] === 0;
  lines.push(['Where', `${extent(primitive.vertices)}, in ${flat
    ? 'its own flat space, laid over the window' : 'the room\'s units'}`]);
  lines.push(['On the screen', screenBox(shapes)]);
  return lines;
}

// What the list says of a step beside its name: what it draws with.
function detailOf(step) {
  if (step.kind === 'clear') {
    return clearedBuffers(step.clear.mask).map(({ words }) => words).join(' and ');
  }
  const { primitive } = step;
  return [primitive.texture?.file ?? 'untextured',
    ...(primitive.blending ? [factorsOf(step.blendFactors)] : [])].join(', ');
}

// The list, one option a step; made again only when what it says changes.
function showList(steps) {
  const options = steps.map((step) => [nameOfStep(step), detailOf(step)]);
  const text = JSON.stringify(options);
  if (text === shownLabels) {
    return;
  }
  shownLabels = text;
  list.replaceChildren(...options.map(([name, detail], i) => {
    const option = document.createElement('li');
    option.id = `step-${i + 1}`;
    option.setAttribute('role', 'option');
    const parts = [[`${i + 1}`, 'step-number'], [name, 'step-name'], [detail, 'step-detail']];
    option.append(...parts.map(([words, className]) => {
      const span = document.createElement('span');
      span.className = className;
      span.textContent = words;
      return span;
    }));
    return option;
  }));
}

function showOutline(shapes) {
  outline.replaceChildren(...shapes.flatMap((shape) => {
    const points = shape.map(([x, y]) => `${x.toFixed(1)},${y.toFixed(1)}`).join(' ');
    return ['under', 'over'].map((className) => {
      const polygon = document.createElementNS(kSvg, 'polygon');
      polygon.setAttribute('class', className);
      polygon.setAttribute('points', points);
      return polygon;
    });
  }));
}

function show(steps, { announce = false } = {}) {
  const recorder = room.recorder();
  if (!recorder || steps.length === 0 || room.lost()) {
    return;  // the chosen step is shown with the first frame after a loss
  }
  showList(steps);
  chosen = Math.min(chosen, steps.length - 1);
  const step = steps[chosen];
  for (const [i, option] of [...list.children].entries()) {
    option.setAttribute('aria-selected', String(i === chosen));
  }
  list.setAttribute('aria-activedescendant', `step-${chosen + 1}`);
  recorder.show(step.picture, canvas);
  const shapes = step.primitive ? polygons(step.primitive, room.height) : [];
  showOutline(shapes);

  const name = nameOfStep(step);
  const inText = name[0].toLowerCase() + name.slice(1);
  const lines = stateOf(step, shapes);
  const text = JSON.stringify([name, lines]);
  if (text !== shownState) {
    shownState = text;
    caption.textContent = `The frame after step ${chosen + 1} (${inText})` +
      `${shapes.length > 0 ? `, its ${isQuads(step.primitive.vertices) ? 'quads' : 'triangles'}` +
        ' outlined' : ''}.`;
    canvas.setAttribute('aria-label', `Live, as the masking program draws it: ${caption.textContent}`);
    state.replaceChildren(...lines.flatMap(([what, how]) => {
      const term = document.createElement('dt');
      term.textContent = what;
      const description = document.createElement('dd');
      description.textContent = how;
      return [term, description];
    }));
    title.textContent = `Step ${chosen + 1} of ${steps.length} (${inText}): what it drew with`;
  }
  if (announce) {
    said.textContent = `Step ${chosen + 1} of ${steps.length}, ${inText}: ` +
      `${lines.map(([what, how]) => `${what}: ${how}`).join('; ')}.`;
  }
}

// A key or a tap chooses, and the choice is said; a new frame is not.
function choose(index) {
  const steps = room.recorder()?.steps ?? [];
  chosen = Math.max(0, Math.min(steps.length - 1, index));
  show(steps, { announce: true });
}

const kMoves = {
  ArrowDown: (at) => at + 1, ArrowRight: (at) => at + 1,
  ArrowUp: (at) => at - 1, ArrowLeft: (at) => at - 1,
  Home: () => 0, End: () => Infinity,
};
list.addEventListener('keydown', (event) => {
  const move = kMoves[event.key];
  if (!move || event.altKey || event.ctrlKey || event.metaKey) {
    return;
  }
  event.preventDefault();
  choose(move(chosen));
});
list.addEventListener('click', (event) => {
  const option = event.target.closest('[role="option"]');
  if (option) {
    choose([...list.children].indexOf(option));
  }
});

// The part comes with the room's frames; until then, or without them, the
// plain line says what it needs.
function live(steps) {
  if (part.hidden) {
    part.hidden = false;
    status.hidden = true;
  }
  show(steps);
}
room.onFrame((frame) => live(frame.steps));
if (room.recorder()?.steps.length > 0) {
  live(room.recorder().steps);
}
