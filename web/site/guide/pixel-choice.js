// The pixel of the room's frame that the guide's numbers are about, one for
// all its parts: chosen by pointing at a panel, a tap, or the arrow keys in
// a part's box. `announce`: chosen by a key or a tap, and said for a screen
// reader; a mouse passing over is not.
const listeners = [];  // { listener, parts }
let chosen = { x: 320, y: 240, announce: false };
let later = null;  // the listeners that answer after the next paint

export function pixel() {
  return chosen;
}

// `from`: the element that the pixel was chosen in. The part that holds it
// answers at once; the others, away from the reader, after the next paint,
// so that a tap's own answer waits for no other part's work, and only that
// part speaks.
export function choosePixel(x, y,
  { announce = false, width = 640, height = 480, from = null } = {}) {
  chosen = {
    x: Math.min(width - 1, Math.max(0, Math.floor(x))),
    y: Math.min(height - 1, Math.max(0, Math.floor(y))),
    announce,
  };
  const waiting = later ?? new Set();
  for (const entry of listeners) {
    if (from === null) {
      entry.listener(chosen);
    } else if (entry.parts.some((part) => part.contains(from))) {
      // `here`: chosen in the listener's own part, which is in sight then
      // whatever its observer has yet to say.
      entry.listener({ ...chosen, here: true });
    } else {
      waiting.add(entry);
    }
  }
  if (later === null && waiting.size > 0) {
    later = waiting;
    requestAnimationFrame(() => setTimeout(() => {
      const answering = later;
      later = null;
      for (const { listener } of answering) {
        listener({ ...chosen, announce: false });
      }
    }));
  }
}

// `parts`: the elements of the guide where the listener's pixel is chosen
// and its numbers shown.
export function onPixel(listener, ...parts) {
  listeners.push({ listener, parts });
}

// The arrow keys move the pixel, with Shift ten at a time, in `box`.
const kSteps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
export function arrowsMovePixel(box, size = {}) {
  box.addEventListener('keydown', (event) => {
    const step = kSteps[event.key];
    if (!step || event.altKey || event.ctrlKey || event.metaKey) {
      return;
    }
    event.preventDefault();
    const by = event.shiftKey ? 10 : 1;
    choosePixel(chosen.x + step[0] * by, chosen.y + step[1] * by,
      { announce: true, from: box, ...size });
  });
}

// A canvas's border and padding on each side, in px: its picture lies inside.
function insets(canvas) {
  const style = getComputedStyle(canvas);
  const inset = (side) =>
    parseFloat(style[`border${side}Width`]) + parseFloat(style[`padding${side}`]);
  return { left: inset('Left'), top: inset('Top'), right: inset('Right'), bottom: inset('Bottom') };
}

// The pixel of a picture under a pointer: its place in the picture itself,
// inside the canvas's border and padding (on the border, just beyond the
// picture's edge, which choosePixel keeps to).
export function pixelUnder(event, canvas, width, height) {
  const box = canvas.getBoundingClientRect();
  const { left, top, right, bottom } = insets(canvas);
  return {
    x: (event.clientX - box.left - left) / (box.width - left - right) * width,
    y: (event.clientY - box.top - top) / (box.height - top - bottom) * height,
  };
}

// Puts `marker`, placed absolutely beside `canvas`, on the centre of pixel
// (x, y) of its picture, as pixelUnder picks it: measured from both boxes,
// and kept as a share of the marker's containing block, which grows and
// shrinks with the canvas.
export function placeMarker(marker, canvas, x, y, width, height) {
  const block = marker.offsetParent;
  if (!block?.clientWidth || !block.clientHeight) {
    return;  // not shown
  }
  const box = canvas.getBoundingClientRect();
  const base = block.getBoundingClientRect();
  const { left, top, right, bottom } = insets(canvas);
  const along = (start, inset, size, end, share, blockStart, blockSize) =>
    `${(start + inset + share * (size - inset - end) - blockStart) / blockSize * 100}%`;
  marker.style.left = along(box.left, left, box.width, right, (x + 0.5) / width,
    base.left + block.clientLeft, block.clientWidth);
  marker.style.top = along(box.top, top, box.height, bottom, (y + 0.5) / height,
    base.top + block.clientTop, block.clientHeight);
}
