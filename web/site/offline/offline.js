// Once a page has loaded (a program's page loads this once its program has
// drawn its first picture), a service worker keeps the whole site for use
// offline. Until then the site's other files would only slow the page down.
if ('serviceWorker' in navigator) {
  const keepSite = () => {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn(`This site will not work offline: ${error.message}`);
    });
  };
  if (document.readyState === 'complete') {
    keepSite();
  } else {
    window.addEventListener('load', keepSite, { once: true });
  }
}
