// The arithmetic of one pixel of the live room's frame (guide-room.js), and
// each pass's blend factors to try. Every number is read from the frame: the
// scene, what each pass left, and the texels as the passes sampled them; the
// current colour is the overlay's own. The sums are worked out from those
// numbers as GL's blending does (source x its factor + destination x its
// factor, in 0 to 1, kept to 0 to 1, rounded to the nearest of 255 steps),
// and set beside what the frame holds; where they differ by more than GL's
// rounding, the difference is shown.
import { liveRoom as room } from './room.js';

const inspector = document.getElementById('inspector');
const where = inspector.querySelector('output');
const readout = inspector.querySelector('tbody');
const sums = inspector.querySelector('.sums');
const said = document.getElementById('inspector-said');
const menus = [...document.querySelectorAll('.factors select')];

// glBlendFunc's factors, by GL's names and values; each gives its four
// channels from the source s and the destination d, RGBA in 0 to 1.
const kFactors = [
  ['GL_ZERO', 0x0000, () => [0, 0, 0, 0]],
  ['GL_ONE', 0x0001, () => [1, 1, 1, 1]],
  ['GL_SRC_COLOR', 0x0300, (s) => s],
  ['GL_ONE_MINUS_SRC_COLOR', 0x0301, (s) => s.map((c) => 1 - c)],
  ['GL_DST_COLOR', 0x0306, (s, d) => d],
  ['GL_ONE_MINUS_DST_COLOR', 0x0307, (s, d) => d.map((c) => 1 - c)],
  ['GL_SRC_ALPHA', 0x0302, (s) => [s[3], s[3], s[3], s[3]]],
  ['GL_ONE_MINUS_SRC_ALPHA', 0x0303, (s) => Array(4).fill(1 - s[3])],
  ['GL_DST_ALPHA', 0x0304, (s, d) => [d[3], d[3], d[3], d[3]]],
  ['GL_ONE_MINUS_DST_ALPHA', 0x0305, (s, d) => Array(4).fill(1 - d[3])],
];
const factorByValue = new Map(kFactors.map(([name, value, of]) => [value, { name, of }]));
const kRounding = 1;  // of 255: GL may round a blend either way

let pixel = { x: 320, y: 240 };  // from the top left of the 640 x 480 screen
let markers = [];

const unit = (bytes) => bytes.map((byte) => byte / 255);
const toByte = (value) => Math.round(Math.min(1, Math.max(0, value)) * 255);
const rgb = (colour) => colour.slice(0, 3);
const triple = (values, digits) =>
  `(${rgb(values).map((v) => (digits === undefined ? v : Number(v.toFixed(digits)))).join(', ')})`;

// The readout's rows and the sums' lines, made once and written over.
function element(type, parent, className = '') {
  const made = document.createElement(type);
  made.className = className;
  parent.append(made);
  return made;
}
const rows = Object.fromEntries(['scene', 'maskTexel', 'colour', 'afterMask',
  'crosshairTexel', 'final'].map((name) => {
  const tr = element('tr', readout);
  const cells = { what: element('th', tr) };
  cells.swatch = element('span', element('td', tr), 'swatch');
  cells.bytes = element('td', tr);
  cells.unit = element('td', tr);
  return [name, { tr, ...cells }];
}));
const lines = Array.from({ length: 7 }, () => element('p', sums));

function showRow(name, what, colour) {
  const row = rows[name];
  row.tr.hidden = colour === null;
  if (colour === null) {
    return;
  }
  row.what.textContent = what;
  row.swatch.style.background = `rgb(${rgb(colour).join(' ')})`;
  row.bytes.textContent = triple(colour);
  row.unit.textContent = triple(unit(colour), 3);
}

function showLines(texts) {
  for (const [i, p] of lines.entries()) {
    const [text, className] = texts[i] ?? ['', ''];
    p.textContent = text;
    p.className = className ?? '';
    p.hidden = text === '';
  }
}

// One pass of the blend: source x factor + destination x factor.
function blend(source, destination, [sourceFactor, destinationFactor]) {
  const s = unit(source);
  const d = unit(destination);
  const sf = factorByValue.get(sourceFactor).of(s, d);
  const df = factorByValue.get(destinationFactor).of(s, d);
  const sum = s.map((c, i) => c * sf[i] + d[i] * df[i]);
  return { s, d, sf, df, sum, bytes: sum.map(toByte) };
}

function holds(worked, read) {
  const difference = rgb(worked).map((value, i) => read[i] - value);
  return { holds: difference.every((d) => Math.abs(d) <= kRounding), difference };
}

// One pass written out: its sum with the pixel's own numbers, and whether
// the frame holds what it gives.
function passLines(result, names, factors, read) {
  const [sourceName, destinationName] = factors.map((value) => factorByValue.get(value).name);
  const check = holds(result.bytes, read);
  return [
    [`${names.result} = ${names.source} × ${sourceName} + ${names.destination} × ` +
      `${destinationName}`],
    [`= ${triple(result.s, 3)} × ${triple(result.sf, 3)} + ${triple(result.d, 3)} × ` +
      `${triple(result.df, 3)} = ${triple(result.sum, 3)} → ${triple(result.bytes)}`],
    check.holds
      ? [`The frame holds ${triple(read)}: the sum holds.`]
      : [`The frame holds ${triple(read)}: it differs from the sum by ` +
        `${triple(check.difference)}.`, 'differs'],
  ];
}

function show() {
  const frame = room.frame;
  if (!frame.pixelAt || !frame.factors[1]) {
    return;
  }
  const { scene, afterMask, final, maskTexel, crosshairTexel } =
    frame.pixelAt(pixel.x, pixel.y);
  const colour = frame.colour.map(toByte);
  const tinted = colour.some((channel) => channel !== 255);
  // What each pass draws: its texel times the current colour.
  const times = (texel) => texel.map((channel, i) => toByte(channel / 255 * frame.colour[i]));
  const maskSource = times(maskTexel);
  const crosshairSource = times(crosshairTexel);

  showRow('scene', 'the scene', scene);
  showRow('maskTexel', 'the mask texel', maskTexel);
  showRow('colour', 'the current colour (night vision)', tinted ? colour : null);
  showRow('afterMask', 'after the mask pass', afterMask);
  showRow('crosshairTexel', 'the crosshair texel', crosshairTexel);
  showRow('final', 'the final colour', final);

  const mask = tinted ? 'mask × colour' : 'mask';
  const crosshair = tinted ? 'crosshair × colour' : 'crosshair';
  const first = blend(maskSource, scene, frame.factors[0]);
  const second = blend(crosshairSource, afterMask, frame.factors[1]);
  const own = frame.factors.every((factors, i) =>
    factors[0] === frame.ownFactors[i][0] && factors[1] === frame.ownFactors[i][1]);
  showLines([
    ...(own ? [[`final = scene × ${mask} + ${crosshair} = ${triple(scene)} × ` +
      `${triple(maskSource)} / 255 + ${triple(crosshairSource)} = ${triple(second.bytes)}`]]
      : []),
    ...passLines(first, { result: 'after the mask pass', source: mask, destination: 'scene' },
      frame.factors[0], afterMask),
    ...passLines(second,
      { result: 'final', source: crosshair, destination: 'after the mask pass' },
      frame.factors[1], final),
  ]);

  const holdsBoth = holds(first.bytes, afterMask).holds && holds(second.bytes, final).holds;
  said.textContent = `Pixel ${pixel.x}, ${pixel.y}: scene ${rgb(scene).join(', ')}; mask ` +
    `${rgb(maskTexel).join(', ')}; ${tinted ? `colour ${rgb(colour).join(', ')}; ` : ''}` +
    `after the mask pass ${rgb(afterMask).join(', ')}; crosshair ` +
    `${rgb(crosshairTexel).join(', ')}; final ${rgb(final).join(', ')}; ` +
    `${holdsBoth ? 'the sums hold' : 'the frame differs from the sums'}.`;
  where.textContent = `(${pixel.x}, ${pixel.y})`;
  for (const marker of markers) {
    marker.style.left = `${(pixel.x + 0.5) / frame.width * 100}%`;
    marker.style.top = `${(pixel.y + 0.5) / frame.height * 100}%`;
  }
}

// The menus show the factors that the frame is drawn with: the program's
// own at first and when they are put back, the chosen ones otherwise.
function showFactors(factors) {
  for (const [i, menu] of menus.entries()) {
    menu.value = String(factors[Number(menu.dataset.pass)][i % 2]);
  }
}

function moveTo(x, y) {
  pixel = {
    x: Math.min(room.frame.width - 1, Math.max(0, Math.floor(x))),
    y: Math.min(room.frame.height - 1, Math.max(0, Math.floor(y))),
  };
  show();
}

function pointAt(event) {
  const canvas = event.target.closest?.('canvas');
  if (!room.panels().includes(canvas)) {
    return;
  }
  const box = canvas.getBoundingClientRect();
  moveTo((event.clientX - box.left) / box.width * room.frame.width,
    (event.clientY - box.top) / box.height * room.frame.height);
}

for (const menu of menus) {
  for (const [name, value] of kFactors) {
    menu.append(new Option(name, String(value)));
  }
  menu.addEventListener('change', () => {
    const index = Number(menu.dataset.pass);
    const [source, destination] = menus.filter((m) => Number(m.dataset.pass) === index)
      .map((m) => Number(m.value));
    const own = room.frame.ownFactors[index];
    const isOwn = own && own[0] === source && own[1] === destination;
    room.chooseFactors(index, isOwn ? null : [source, destination]);
  });
}
document.getElementById('own-factors').addEventListener('click', () => {
  room.chooseFactors(0, null);
  room.chooseFactors(1, null);
  showFactors(room.frame.ownFactors);
});

const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
inspector.addEventListener('keydown', (event) => {
  const step = steps[event.key];
  if (!step) {
    return;
  }
  event.preventDefault();
  const by = event.shiftKey ? 10 : 1;
  moveTo(pixel.x + step[0] * by, pixel.y + step[1] * by);
});

const table = document.querySelector('table.live-room');
table.addEventListener('pointerdown', pointAt);
table.addEventListener('pointermove', (event) => {
  if (event.pointerType === 'mouse') {
    pointAt(event);
  }
});
room.onFrame(() => {
  if (markers.length === 0) {
    showFactors(room.frame.ownFactors);
    markers = room.panels().map((canvas) => {
      const marker = document.createElement('span');
      marker.className = 'pixel-marker';
      canvas.after(marker);
      return marker;
    });
  }
  show();
});
