// Inlined at the end of the guide's page: its modules, which the page has
// asked for already (link rel=modulepreload data-run), run once its text has
// been painted, never before it: on a phone they take a while.
requestAnimationFrame(() => setTimeout(() => {
  for (const link of document.querySelectorAll('link[data-run]')) {
    // Without its modules, the live room will not come: its stills do.
    import(link.href).catch(() => document.documentElement.classList.remove('room-first'));
  }
}));
