// Once a page has loaded (a program's page: once its program has drawn its
// first picture), a service worker keeps the whole site for use offline. Until
// then the site's other files would only slow the page down.
'use strict';

if ('serviceWorker' in navigator) {
  window.addEventListener(document.currentScript.dataset.after ?? 'load', () => {
    navigator.serviceWorker.register('service-worker.js').catch((error) => {
      console.warn(`This site will not work offline: ${error.message}`);
    });
  }, { once: true });
}
