// Keeps the whole site for use offline. Online, every request goes to the
// server first, revalidating whatever the HTTP cache holds, so that a
// replaced image or a rebuilt site shows on the next load.
//
// The offline copy is the site as built, whole: it is filled once, when this
// worker installs, all or nothing (a file that does not come, or whose bytes
// are not the ones built, as while an upload is under way, fails the
// install, and the next visit tries again), and never changed after. It is
// named after the site's contents, so that a rebuilt site is a new copy,
// which replaces the old one only once it is complete. A page and the files
// it starts come from one version: a page that came from the server takes
// its files from the server, and a page that came from a copy takes them
// from that copy, never some from each, even after a newer worker has taken
// over; a copy goes once no page uses it. A page from the server that is
// byte for byte the copy's takes its files from the copy where the server
// cannot be reached: they are of its version.
'use strict';

const kCopy = 'site-@SITE_VERSION@';
// The site's files, as the worker fetches them, each with the SHA-256 of its
// bytes as built.
const kSiteFiles = new Map([
  @SITE_FILES@,
]);
// Which copy answered each page that a copy answered, by the page's client
// id. It is kept in Cache Storage: the browser stops a worker that has been
// idle for a while, and whatever the worker held in memory goes with it.
const kPages = 'pages-from-a-copy';
// A page shows among the clients only once its document runs: until then
// its record stands whatever the clients say.
const kNewPageMs = 60 * 1000;
const recordOfPage = new Map();  // client id -> its record (or null), as read or written here

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    // Every file is here and checked before any is kept.
    const answers = await Promise.all([...kSiteFiles].map(([file, digest]) =>
      replayable(file, digest)));
    const cache = await caches.open(kCopy);
    try {
      await Promise.all(answers.flat().map(([name, answer]) => cache.put(name, answer)));
    } catch (error) {
      await caches.delete(kCopy);
      throw error;
    }
    await self.skipWaiting();
  })());
});

const hex = (bytes) => Array.from(new Uint8Array(bytes),
  (byte) => byte.toString(16).padStart(2, '0')).join('');

// The server's `file`, once its bytes are the build's (their SHA-256 is
// `digest`), as answers to keep under its name and, where the server sent
// the request on (a host that serves /page for /page.html), under the
// address that answered too. Each is a fresh response of the same bytes
// and headers: one that came through a redirect cannot answer a page.
async function replayable(file, digest) {
  const response = await fetch(file, { cache: 'no-cache' });
  if (!response.ok) {
    throw new Error(`${file}: the server answered ${response.status}`);
  }
  const bytes = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== digest) {
    throw new Error(`${file} is not the file that this site was built with`);
  }
  const headers = new Headers(response.headers);
  headers.delete('Content-Encoding');  // the bytes are decoded already
  headers.set('Content-Length', String(bytes.byteLength));
  const answer = () => new Response(bytes,
    { status: response.status, statusText: response.statusText, headers });
  return (response.redirected ? [file, response.url] : [file]).map((name) => [name, answer()]);
}

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    await self.clients.claim();
    await forgetPagesGone({ everyOtherCache: true });
  })());
});

// Where the record of a page is kept: an address that is never fetched.
const recordOf = (clientId) =>
  new URL(`${kPages}/${encodeURIComponent(clientId)}`, self.registration.scope).href;
const clientOf = (record) => decodeURIComponent(record.url.slice(record.url.lastIndexOf('/') + 1));

// `serverFirst`: the page came from the server, the same as the copy's.
async function rememberPage(clientId, copy, serverFirst = false) {
  const record = { copy, serverFirst, since: Date.now() };
  recordOfPage.set(clientId, record);
  const records = await caches.open(kPages);
  await records.put(recordOf(clientId), new Response(JSON.stringify(record)));
}

// What a record says: { copy, serverFirst, since }, or null where there is
// none, or none that this worker can read.
async function read(record) {
  try {
    return record ? await record.json() : null;
  } catch {
    return null;
  }
}

// The record of the page: the copy that answered it, or that it is the same
// as; null for a page that came from the server and is no copy's.
async function recordFor(clientId) {
  if (!clientId) {
    return null;
  }
  if (!recordOfPage.has(clientId)) {
    const record = await read(await caches.match(recordOf(clientId), { cacheName: kPages }));
    // The page's own answer may have written its record while this read.
    if (!recordOfPage.has(clientId)) {
      recordOfPage.set(clientId, record);
    }
  }
  return recordOfPage.get(clientId);
}

// Drops the records of pages that are gone, and the copies that only they
// used. The records of pages from this worker's own copy stay until a newer
// worker takes over: a page that the browser keeps for its Back button is
// not among the clients, and needs its copy when it comes back (a newer
// worker's claim makes the browser drop such pages). With `everyOtherCache`,
// as this worker takes over, every cache goes but its copy and those that
// living pages use; otherwise only the copies that dropped records named,
// since a newer worker may be filling its copy at this moment.
async function forgetPagesGone({ everyOtherCache = false } = {}) {
  const inUse = new Set([kCopy, kPages]);
  const unused = new Set();
  if (await caches.has(kPages)) {
    const clients = await self.clients.matchAll({ includeUncontrolled: true, type: 'all' });
    const living = new Set(clients.map((client) => client.id));
    const records = await caches.open(kPages);
    for (const key of await records.keys()) {
      const clientId = clientOf(key);
      const record = await read(await records.match(key));
      if (record && ((record.copy === kCopy && !record.serverFirst) || living.has(clientId) ||
          Date.now() - record.since < kNewPageMs)) {
        inUse.add(record.copy);
      } else {
        recordOfPage.delete(clientId);
        await records.delete(key);
        if (record) {
          unused.add(record.copy);
        }
      }
    }
  }
  for (const name of everyOtherCache ? await caches.keys() : unused) {
    if (!inUse.has(name)) {
      await caches.delete(name);
    }
  }
}

// A copy's answer; a query string names the same file.
function kept(request, copy) {
  return caches.match(request, { cacheName: copy, ignoreSearch: true });
}

// The server's answer, revalidating what the HTTP cache holds unless the
// page asked for another way.
function fromTheServer(request) {
  return fetch(request, request.cache === 'default' ? { cache: 'no-cache' } : {});
}

// Whether the server's page is, byte for byte, the one in this worker's
// copy, and the server has this worker's version of the site: a page can
// stay the same across a release that changes only its scripts.
async function isTheCopys(request, response) {
  const name = new URL(request.url).pathname.slice(new URL(self.registration.scope).pathname.length);
  const digest = kSiteFiles.get(name || './');
  if (!response.ok || digest === undefined || !await caches.has(kCopy) ||
      hex(await crypto.subtle.digest('SHA-256', await response.arrayBuffer())) !== digest) {
    return false;
  }
  const worker = await fetch(self.location.href, { cache: 'no-cache' });
  return worker.ok && (await worker.text()).includes(`'${kCopy}'`);
}

async function page(event) {
  event.waitUntil(forgetPagesGone());
  try {
    const answer = await fromTheServer(event.request);
    event.waitUntil((async () => {
      if (await isTheCopys(event.request, answer.clone())) {
        await rememberPage(event.resultingClientId, kCopy, true);
      }
    })().catch(() => {}));
    return answer;
  } catch (error) {
    const answer = await kept(event.request, kCopy);
    if (!answer) {
      throw error;
    }
    await rememberPage(event.resultingClientId, kCopy);
    return answer;
  }
}

async function file(event) {
  const record = await recordFor(event.clientId);
  if (record?.serverFirst) {
    try {
      return await fromTheServer(event.request);
    } catch (error) {
      return (await kept(event.request, record.copy)) ?? Promise.reject(error);
    }
  }
  return (record && await kept(event.request, record.copy)) || fromTheServer(event.request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method === 'GET' && new URL(request.url).origin === self.location.origin) {
    event.respondWith(request.mode === 'navigate' ? page(event) : file(event));
  }
});
