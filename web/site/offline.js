// Once a page has loaded, a service worker keeps the whole site for use offline.
'use strict';

if ('serviceWorker' in navigator) {
  window.addEventListener('load', () => {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn(`This site will not work offline: ${error.message}`);
    });
  });
}
