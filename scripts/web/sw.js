// The browser build's service worker: it keeps the game's files in the browser's cache, so that
// the page opens and plays without a network after its first visit. scripts/web/offline.mjs
// writes it into the build with the files' fingerprint below; a new build has another, so the
// browser installs it as a new worker, which fetches the new set whole and then drops the old
// set: the four files of a run always come from the same build.

const kVersion = '@VERSION@';
const kCache = `clinic-${kVersion}`;
const kFiles = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // Fetched past the browser's HTTP cache, so that the set is the one this worker names.
    await cache.addAll(kFiles.map((file) => new Request(file, { cache: 'reload' })));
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
