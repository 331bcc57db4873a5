// Keeps the site for use offline, network first: online, every request goes
// to the server, revalidating whatever the HTTP cache holds, so that a
// replaced image or a rebuilt site shows on the next load, and the answer is
// kept; offline, the kept copy answers. The whole site is fetched once, when
// the worker installs, so that after one visit to any page every page works.
'use strict';

const kCache = 'site-@PROJECT_VERSION@';
const kSiteFiles = [@SITE_FILES@];

async function keep(cache, request) {
  try {
    const response = await fetch(request, { cache: 'no-cache' });
    if (response.ok) {
      await cache.put(request, response);
    }
  } catch {
    // Not there now: it is kept the first time that a page asks for it.
  }
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    await Promise.all(kSiteFiles.map((file) => keep(cache, file)));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== kCache) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

async function networkFirst(event) {
  const request = event.request;
  const cache = await caches.open(kCache);
  try {
    const response = await fetch(request, { cache: 'no-cache' });
    if (response.ok) {
      event.waitUntil(cache.put(request, response.clone()));
    }
    return response;
  } catch (error) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) {
      return kept;
    }
    throw error;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method === 'GET' && new URL(request.url).origin === self.location.origin) {
    event.respondWith(networkFirst(event));
  }
});
