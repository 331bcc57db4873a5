// Inlined at the end of the guide's page: its scripts, which the page has
// asked for already (link rel=preload data-run), run once its text has been
// painted, in their order, never before it: on a phone they take a while.
requestAnimationFrame(() => setTimeout(() => {
  for (const link of document.querySelectorAll('link[data-run]')) {
    const script = document.createElement('script');
    Object.assign(script.dataset, link.dataset);
    script.src = link.href;
    script.async = false;
    // Without its scripts, the live room will not come: its stills do.
    script.addEventListener('error', () => document.documentElement.classList.remove('room-first'));
    document.body.append(script);
  }
}));
