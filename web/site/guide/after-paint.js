// Inlined at the end of the guide's page: its modules, which the page has
// asked for already (link rel=modulepreload data-run), run once its text has
// been painted, never before it: on a phone they take a while. So does the
// module of a part that names one (data-run-near) where that part is within
// a screen of the view; elsewhere it comes with the room's later parts.
requestAnimationFrame(() => setTimeout(() => {
  for (const link of document.querySelectorAll('link[data-run]')) {
    // Without its modules, the live room will not come: its stills do.
    import(link.href).catch(() => document.documentElement.classList.remove('room-first'));
  }
  for (const part of document.querySelectorAll('[data-run-near]')) {
    const box = part.getBoundingClientRect();
    if (box.bottom > -innerHeight && box.top < 2 * innerHeight) {
      import(new URL(part.dataset.runNear, document.baseURI).href).catch(() => {});
    }
  }
}));
