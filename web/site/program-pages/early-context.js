// Inlined in each program page, right after its canvas: the program's GL
// context before anything else, as the page is read. Everything waits for it,
// and made now it is ready long before the downloads are. Its drawing buffer
// has the size that the program will fill, so that it is made once.
(function (canvas) {
  canvas.width = Math.round(innerWidth * (devicePixelRatio || 1));
  canvas.height = Math.round(innerHeight * (devicePixelRatio || 1));
  canvas.getContext('webgl', JSON.parse(canvas.dataset.context));
})(document.getElementById('canvas'));
