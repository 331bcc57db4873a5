// Inlined at the end of the guide's page: its modules, which the page has
// asked for already (link rel=modulepreload data-run), run once its text has
// been painted, never before it: on a phone they take a while.
// A module that does not come leaves its part dead: a part with a status
// line for it (data-module) says so there, as the room says it of its later
// parts, and without the room's the room's stills stop waiting for it.
// Section 1's button opens its file picker as soon as the page has been
// read, not once the reader's module has run: a click before would do
// nothing. The module reads the file that was picked (tga-file.js).
const tgaPicker = document.getElementById('tga-picker');
document.getElementById('open-tga').addEventListener('click', () => tgaPicker.click());
requestAnimationFrame(() => setTimeout(() => {
  for (const link of document.querySelectorAll('link[data-run]')) {
    const name = link.getAttribute('href');
    import(link.href).catch(() => {
      if (name === 'guide/room.js') {
        document.documentElement.classList.remove('room-first');
      }
      for (const line of document.querySelectorAll(`[data-module="${name}"]`)) {
        const part = line.dataset.part ?? 'This live part';
        line.textContent = `${part} did not download: reload the page when you are online to ` +
          'have it.';
      }
    });
  }
}));
