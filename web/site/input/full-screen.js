// A "Full screen" button wherever the browser offers the Fullscreen API
// (desktops, Android, iPad); an iPhone offers pages none, and the index tells
// people to add the site to the home screen there instead. On a touch screen
// it stays at the top edge with the other buttons; with a mouse it shows
// while the mouse moves, and for a few seconds after, so that it never stands
// in the picture otherwise. In full screen the page asks to keep Escape
// (Keyboard Lock, where the browser has it), so that Escape still reaches the
// program; elsewhere Escape leaves full screen first.
const kShownSeconds = 3;
const button = document.getElementById('full-screen');
const root = document.documentElement;
let idleTimer = 0;
const enabled = document.fullscreenEnabled ?? document.webkitFullscreenEnabled ?? false;
const fullScreenElement = () => document.fullscreenElement ?? document.webkitFullscreenElement;

function showWhileTheMouseMoves(event) {
  if (event.pointerType === 'mouse') {
    button.classList.remove('idle');
    clearTimeout(idleTimer);
    idleTimer = setTimeout(() => button.classList.add('idle'), kShownSeconds * 1000);
  }
}

async function toggle() {
  try {
    if (fullScreenElement()) {
      await (document.exitFullscreen ?? document.webkitExitFullscreen).call(document);
    } else {
      await (root.requestFullscreen ?? root.webkitRequestFullscreen)
        .call(root, { navigationUI: 'hide' });
    }
  } catch {
    // Refused (no user gesture, or a policy): the page stays as it is.
  }
  document.getElementById('canvas').focus();  // the keys go back to the program
}

function changed() {
  const full = Boolean(fullScreenElement());
  button.setAttribute('aria-pressed', String(full));
  if (full) {
    navigator.keyboard?.lock?.(['Escape']).catch(() => {});
  } else {
    navigator.keyboard?.unlock?.();
  }
}

if (enabled) {
  button.hidden = false;
  window.addEventListener('pointermove', showWhileTheMouseMoves);
  button.addEventListener('click', toggle);
  document.addEventListener('fullscreenchange', changed);
  document.addEventListener('webkitfullscreenchange', changed);
}
