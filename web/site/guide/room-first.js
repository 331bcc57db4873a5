// Inlined in the guide's head. Where the browser has WebGL, the stills of the
// room's frames (its table and those after it) wait for the live room, which
// replaces them: on a slow link they would take its bandwidth. guide-room.js
// lets them come once the room draws, fails or is not near at load.
if (window.WebGLRenderingContext) {
  document.documentElement.classList.add('room-first');
}
