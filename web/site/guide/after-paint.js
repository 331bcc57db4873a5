// Inlined at the end of the guide's page: its modules, which the page has
// asked for already (link rel=modulepreload data-run), run once its text has
// been painted, never before it: on a phone they take a while. So does the
// module of a part that names one (data-run-ahead) where that part is in
// view or below it; in a page opened past it, another module brings it
// later, as a reader must come back up to it first.
requestAnimationFrame(() => setTimeout(() => {
  for (const link of document.querySelectorAll('link[data-run]')) {
    // Without its modules, the live room will not come: its stills do.
    import(link.href).catch(() => document.documentElement.classList.remove('room-first'));
  }
  for (const part of document.querySelectorAll('[data-run-ahead]')) {
    if (part.getBoundingClientRect().bottom > 0) {
      import(new URL(part.dataset.runAhead, document.baseURI).href).catch(() => {});
    }
  }
}));
