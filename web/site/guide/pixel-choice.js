// The pixel of the room's frame that the guide's numbers are about, one for
// all its parts: chosen by pointing at a panel, a tap, or the arrow keys in
// a part's box. `announce`: chosen by a key or a tap, and said for a screen
// reader; a mouse passing over is not.
const listeners = [];
let chosen = { x: 320, y: 240, announce: false };

export function pixel() {
  return chosen;
}

export function choosePixel(x, y, { announce = false, width = 640, height = 480 } = {}) {
  chosen = {
    x: Math.min(width - 1, Math.max(0, Math.floor(x))),
    y: Math.min(height - 1, Math.max(0, Math.floor(y))),
    announce,
  };
  for (const listener of listeners) {
    listener(chosen);
  }
}

export function onPixel(listener) {
  listeners.push(listener);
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
    choosePixel(chosen.x + step[0] * by, chosen.y + step[1] * by, { announce: true, ...size });
  });
}

// The pixel of a picture under a pointer: its place in the picture itself,
// inside the canvas's border and padding; null outside.
export function pixelUnder(event, canvas, width, height) {
  const box = canvas.getBoundingClientRect();
  const style = getComputedStyle(canvas);
  const left = box.left + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft);
  const top = box.top + parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop);
  const inner = [box.width - (left - box.left) - parseFloat(style.borderRightWidth) -
    parseFloat(style.paddingRight), box.height - (top - box.top) -
    parseFloat(style.borderBottomWidth) - parseFloat(style.paddingBottom)];
  return { x: (event.clientX - left) / inner[0] * width, y: (event.clientY - top) / inner[1] * height };
}
