// Inlined at the end of the guide's page: its modules, which the page has
// asked for already (link rel=modulepreload data-run), run once its text has
// been painted, never before it: on a phone they take a while.
// A module that does not come leaves its part dead: the room's stills stop
// waiting, and a part with a status line for it (data-module) says so there.
requestAnimationFrame(() => setTimeout(() => {
  for (const link of document.querySelectorAll('link[data-run]')) {
    import(link.href).catch(() => {
      document.documentElement.classList.remove('room-first');
      for (const line of document.querySelectorAll(`[data-module="${link.getAttribute('href')}"]`)) {
        const part = line.dataset.part ?? 'This live part';
        line.textContent = `${part} could not start: reload the page, or go online and reload it.`;
      }
    });
  }
}));
