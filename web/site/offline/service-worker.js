// Keeps the whole site for use offline. Online, every request goes to the
// server first, revalidating whatever the HTTP cache holds, so that a
// replaced image or a rebuilt site shows on the next load.
//
// The offline copy is the site as built, whole: it is filled once, when this
// worker installs, all or nothing (a file that does not come fails the
// install, and the next visit tries again), and never changed after. It is
// named after the site's contents, so that a rebuilt site is a new copy,
// which replaces the old one only once it is complete. A page and the files
// it starts come from one version: a page that came from the server takes
// its files from the server, and a page that came from the copy takes them
// from the copy, never some from each.
'use strict';

const kCache = 'site-@SITE_VERSION@';
const kSiteFiles = [@SITE_FILES@];
const pagesFromTheCopy = new Set();  // the client ids of pages that the copy answered

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    await caches.delete(kCache);  // what an install cut short left behind
    const cache = await caches.open(kCache);
    try {
      await Promise.all(kSiteFiles.map(async (file) => {
        const response = await fetch(file, { cache: 'no-cache' });
        if (!response.ok) {
          throw new Error(`${file}: the server answered ${response.status}`);
        }
        await cache.put(file, response);
      }));
    } catch (error) {
      await caches.delete(kCache);
      throw error;
    }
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

// The copy's answer; a query string names the same file.
function kept(request) {
  return caches.match(request, { cacheName: kCache, ignoreSearch: true });
}

// The server's answer, revalidating what the HTTP cache holds unless the
// page asked for another way.
function fromTheServer(request) {
  return fetch(request, request.cache === 'default' ? { cache: 'no-cache' } : {});
}

async function page(event) {
  try {
    return await fromTheServer(event.request);
  } catch (error) {
    const answer = await kept(event.request);
    if (!answer) {
      throw error;
    }
    pagesFromTheCopy.add(event.resultingClientId);
    return answer;
  }
}

async function file(event) {
  if (pagesFromTheCopy.has(event.clientId)) {
    const answer = await kept(event.request);
    if (answer) {
      return answer;
    }
  }
  return fromTheServer(event.request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method === 'GET' && new URL(request.url).origin === self.location.origin) {
    event.respondWith(request.mode === 'navigate' ? page(event) : file(event));
  }
});
