// The arithmetic of one pixel of the live room's frame (room.js), and each
// pass's blend factors to try. Every number is read from the frame: the
// scene, what each pass left, and the texels as the passes sampled them (each
// pass drawn again in white, unblended, by the program's GL); the current
// colour is the overlay's own. The sums are worked out from those numbers as
// GL's blending does (source × its factor + destination × its factor, in 0
// to 1, kept to 0 to 1), and set beside what the frame holds, which keeps
// whole numbers from 0 to 255: a GPU may round a blend either way, so a sum
// may differ from the frame by one step.
import { blend, factorName, toByte, unit, usesAlpha } from './blend.js';
import { kBlendFactors } from './gl-names.js';
import { arrowsMovePixel, choosePixel, onPixel, pixel, pixelUnder, placeMarker } from './pixel-choice.js';
import { liveRoom as room } from './room.js';

const inspector = document.getElementById('inspector');
const where = inspector.querySelector('output');
const readout = inspector.querySelector('tbody');
const alphaHeading = inspector.querySelector('thead .alpha');
const sums = inspector.querySelector('.sums');
const said = document.getElementById('inspector-said');
const compact = document.getElementById('pixel-compact');
const factorMenus = document.querySelector('#room-controls .factors');
const menus = [...factorMenus.querySelectorAll('select')];

const factorByName = new Map([...kBlendFactors].map(([value, name]) => [name, value]));
const kRounding = 1;  // of 255: GL may round a blend either way

let markers = [];
let texelsOf = null;  // the last step of the frame whose passes were drawn again in white

const rgb = (colour) => colour.slice(0, 3);
const fixed = (value, digits) => Number(value.toFixed(digits));
const triple = (values, digits) =>
  `(${rgb(values).map((v) => (digits === undefined ? v : fixed(v, digits))).join(', ')})`;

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
  cells.alpha = element('td', tr, 'alpha');
  return [name, { tr, ...cells }];
}));
const lines = Array.from({ length: 8 }, () => element('p', sums));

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
  row.alpha.textContent = String(colour[3]);
}

function showLines(texts) {
  for (const [i, p] of lines.entries()) {
    const [text, className] = texts[i] ?? ['', ''];
    p.textContent = text;
    p.className = className ?? '';
    p.hidden = text === '';
  }
}

function holds(worked, read) {
  const difference = rgb(worked).map((value, i) => read[i] - value);
  return { holds: difference.every((d) => Math.abs(d) <= kRounding), difference };
}

// One pass written out: its sum with the pixel's own numbers, and whether
// the frame holds what it gives.
function passLines(result, names, factors, read) {
  const [sourceName, destinationName] = factors.map(factorName);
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

// The program's own blend in two lines that add up by hand: the product,
// exact, and the whole number that the frame keeps of it; then the sum of
// whole numbers.
function ownLines(scene, maskSource, afterMask, crosshairSource, final, names) {
  const product = rgb(scene).map((c, i) => c * maskSource[i] / 255);
  return [
    [`after the mask pass = scene × ${names.mask} ÷ 255 = ${triple(scene)} × ` +
      `${triple(maskSource)} ÷ 255 = ${triple(product, 2)}, which the frame keeps as ` +
      `${triple(afterMask)}`],
    [`final = after the mask pass + ${names.crosshair} = ${triple(afterMask)} + ` +
      `${triple(crosshairSource)} = ` +
      `${triple(rgb(afterMask).map((c, i) => Math.min(255, c + crosshairSource[i])))}` +
      `${final.slice(0, 3).some((c, i) => c !== Math.min(255, afterMask[i] + crosshairSource[i]))
        ? `; the frame holds ${triple(final)}` : ''}`],
  ];
}

// The pixel's numbers, from the frame that the panels show.
function read(frames, at) {
  const texels = [frames.picture('maskTexels'), frames.picture('crosshairTexels')];
  if (texelsOf !== at.final) {
    texelsOf = at.final;
    for (const [i, step] of [at.afterMask, at.add].entries()) {
      frames.replay(step, texels[i], { clear: [0, 0, 0, 0], colour: [1, 1, 1, 1], blend: null });
    }
  }
  const [scene, afterMask, final, maskTexel, crosshairTexel] = frames.pixelOf(
    [at.scene.picture, at.afterMask.picture, at.final.picture, ...texels], pixel().x, pixel().y);
  return { scene, afterMask, final, maskTexel, crosshairTexel };
}

function show(announce = false) {
  const { x, y } = pixel();
  const frames = room.recorder();
  const at = frames && !room.lost() && room.panelSteps(frames.steps);
  if (!at) {
    return;
  }
  const { scene, afterMask, final, maskTexel, crosshairTexel } = read(frames, at);
  // Placed before the numbers change the page's style (history.js says why).
  for (const marker of markers) {
    placeMarker(marker, marker.previousElementSibling, x, y, room.width, room.height);
  }
  const current = at.afterMask.primitive.colour;
  const colour = current.map(toByte);
  const tinted = colour.some((channel) => channel !== 255);
  // What each pass draws: its texel times the current colour.
  const times = (texel) => texel.map((channel, i) => toByte(channel / 255 * current[i]));
  const maskSource = times(maskTexel);
  const crosshairSource = times(crosshairTexel);
  const factors = [at.afterMask.blendFactors, at.add.blendFactors];
  const ownFactors = [at.afterMask.primitive.blendFactors, at.add.primitive.blendFactors];

  const alpha = factors.flat().some(usesAlpha);
  inspector.classList.toggle('with-alpha', alpha);
  alphaHeading.hidden = !alpha;
  showRow('scene', 'the scene', scene);
  showRow('maskTexel', 'the mask texel', maskTexel);
  showRow('colour', 'the current colour (night vision)', tinted ? colour : null);
  showRow('afterMask', 'after the mask pass', afterMask);
  showRow('crosshairTexel', 'the crosshair texel', crosshairTexel);
  showRow('final', 'the final colour', final);

  const names = {
    mask: tinted ? 'mask × colour' : 'mask',
    crosshair: tinted ? 'crosshair × colour' : 'crosshair',
  };
  const first = blend(maskSource, scene, factors[0]);
  const second = blend(crosshairSource, afterMask, factors[1]);
  const own = factors.every((pair, i) => pair[0] === ownFactors[i][0] && pair[1] === ownFactors[i][1]);
  showLines([
    ...(own ? ownLines(scene, maskSource, afterMask, crosshairSource, final, names) : []),
    ...passLines(first, { result: 'after the mask pass', source: names.mask, destination: 'scene' },
      factors[0], afterMask),
    ...passLines(second,
      { result: 'final', source: names.crosshair, destination: 'after the mask pass' },
      factors[1], final),
  ]);

  const holdsBoth = holds(first.bytes, afterMask).holds && holds(second.bytes, final).holds;
  const summary = `Pixel ${x}, ${y}: scene ${rgb(scene).join(', ')}; mask ` +
    `${rgb(maskTexel).join(', ')}; ${tinted ? `colour ${rgb(colour).join(', ')}; ` : ''}` +
    `after the mask pass ${rgb(afterMask).join(', ')}; crosshair ` +
    `${rgb(crosshairTexel).join(', ')}; final ${rgb(final).join(', ')}; ` +
    `${holdsBoth ? 'the sums hold' : 'the frame differs from the sums'}.`;
  if (announce) {
    said.textContent = summary;
  }
  if (compact) {
    compact.textContent = `(${x}, ${y}): scene ${rgb(scene).join(', ')} → ` +
      `after the mask ${rgb(afterMask).join(', ')} → final ${rgb(final).join(', ')}`;
  }
  where.textContent = `(${x}, ${y})`;
}

// The menus show the factors that the frame is drawn with: the program's
// own at first and when they are put back, the chosen ones otherwise.
function showFactors(factors) {
  for (const [i, menu] of menus.entries()) {
    menu.value = String(factors[Number(menu.dataset.pass)][i % 2]);
  }
}

// The pixel under a pointer, in the picture inside the panel's border.
function pointAt(event, announce) {
  const canvas = event.target.closest?.('canvas');
  if (!room.panels().includes(canvas)) {
    return;
  }
  const { x, y } = pixelUnder(event, canvas, room.width, room.height);
  choosePixel(x, y, { announce, from: canvas });
}

function choose(index, source, destination) {
  const own = room.recorder()?.steps && room.panelSteps(room.recorder().steps);
  const ownPair = own && [own.afterMask, own.add][index].primitive.blendFactors;
  const isOwn = ownPair && ownPair[0] === source && ownPair[1] === destination;
  room.chooseFactors(index, isOwn ? null : [source, destination]);
}

for (const menu of menus) {
  for (const [value, name] of kBlendFactors) {
    menu.append(new Option(name, String(value)));
  }
  menu.addEventListener('change', () => {
    const index = Number(menu.dataset.pass);
    const [source, destination] = menus.filter((m) => Number(m.dataset.pass) === index)
      .map((m) => Number(m.value));
    choose(index, source, destination);
  });
}
function ownFactors() {
  const at = room.panelSteps(room.recorder().steps);
  return [at.afterMask.primitive.blendFactors, at.add.primitive.blendFactors];
}
document.getElementById('own-factors').addEventListener('click', () => {
  room.chooseFactors(0, null);
  room.chooseFactors(1, null);
  showFactors(ownFactors());
});
// The experiments: each sets both passes' factors at once, by GL's names.
for (const button of document.querySelectorAll('[data-factors]')) {
  button.addEventListener('click', () => {
    const pairs = button.dataset.factors.split(';').map((pair) =>
      pair.trim().split(/\s+/).map((name) => factorByName.get(name)));
    pairs.forEach(([source, destination], index) => choose(index, source, destination));
    showFactors(pairs);
  });
}

// Worked out only while the room's part is within a screen: a pixel chosen
// in another part, or a frame drawn far from here, leaves the numbers
// stale, to be worked out when the reader comes.
let near = false;
let stale = false;
function showNear(announce = false, here = false) {
  stale = !near && !here;
  if (!stale) {
    show(announce);
  }
}
const table = document.querySelector('table.live-room');
// The panels and the inspector: the elements that have boxes of their own
// (on a wide screen the room's part lays its children out in the panels'
// grid, and has none).
const nearOnes = new Set();
const watcher = new IntersectionObserver((entries) => {
  for (const entry of entries) {
    if (entry.isIntersecting) {
      nearOnes.add(entry.target);
    } else {
      nearOnes.delete(entry.target);
    }
  }
  near = nearOnes.size > 0;
  if (near && stale) {
    showNear();
  }
}, { rootMargin: '100% 0px' });
watcher.observe(table);
watcher.observe(inspector);

arrowsMovePixel(inspector);
onPixel((chosen) => showNear(chosen.announce, chosen.here), table, document.getElementById('live-room'));
// A tap or a click is a choice, and is said; a mouse passing over is not.
table.addEventListener('pointerdown', (event) => pointAt(event, true));
table.addEventListener('pointermove', (event) => {
  if (event.pointerType === 'mouse') {
    pointAt(event, false);
  }
});
// The numbers come once the room has stood still for a moment: a held
// key's frames are not held up by reading them.
const kSettled = 100;  // ms
let settling = 0;
room.onFrame(() => {
  clearTimeout(settling);
  settling = setTimeout(() => showNear(), kSettled);
  if (markers.length === 0 && !room.lost()) {
    // This part shows with the first frame that it has of a live context
    // (a lost one's pictures read as black), its numbers just after.
    inspector.hidden = false;
    factorMenus.hidden = false;
    setTimeout(() => showNear());
    showFactors(ownFactors());
    markers = room.panels().map((canvas) => {
      const marker = document.createElement('span');
      marker.className = 'pixel-marker';
      canvas.after(marker);
      return marker;
    });
  }
});
