// The browser build's service worker: it keeps the game's files in the browser's cache, so that
// the page opens and plays without a network after its first visit. scripts/web/offline.mjs
// writes it into the build with the files' fingerprint and each file's SHA-256 below; a new
// build has another fingerprint, so the browser installs it as a new worker, which takes over
// as soon as it holds the new set and then drops the old one: the files of a run always come
// from the same build, and the visit after the one that found a new build plays it.
//
// Each file is downloaded once. The page registers the worker (and asks for a new one) once its
// own program has started, so that on a first visit the install finds the page's responses in
// the browser's HTTP cache; a new build finds its unchanged files in the old build's cache. A
// file is kept only with the bytes this worker names, from wherever it came.

const kVersion = '@VERSION@';
const kCache = `clinic-${kVersion}`;
const kFiles = @FILES@;
// The kept response's SHA-256, so that the next build can tell an unchanged file.
const kHashHeader = 'X-Clinic-Sha256';

async function Sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The response to keep for `file`: an older build's copy with the same bytes, else the page's
// download from the HTTP cache, else the network. Throws when the server has other bytes (a
// build newer than this worker): the browser keeps the worker it has.
async function Keepable(file) {
  for (const name of await caches.keys()) {
    if (!name.startsWith('clinic-') || name === kCache) continue;
    const old = await (await caches.open(name)).match(file.name);
    if (old && old.headers.get(kHashHeader) === file.sha256) return old;
  }
  for (const mode of ['force-cache', 'reload']) {
    const response = await fetch(file.name, { cache: mode });
    if (!response.ok) continue;
    const bytes = await response.arrayBuffer();
    if (await Sha256(bytes) !== file.sha256) continue;
    const headers = { [kHashHeader]: file.sha256 };
    const type = response.headers.get('Content-Type');
    if (type) headers['Content-Type'] = type;
    return new Response(bytes, { headers });
  }
  throw new Error(`${file.name} on the server is not the one of build ${kVersion}`);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    for (const file of kFiles) {
      if (await cache.match(file.name)) continue;  // an install tried before
      await cache.put(file.name, await Keepable(file));
    }
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('clinic-') && name !== kCache) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The game's files from the cache (the page's query string carries flags, not another page);
// anything else from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const hit = await cache.match(event.request, { ignoreSearch: true });
    return hit || fetch(event.request);
  })());
});
