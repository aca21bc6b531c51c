// The page's service worker: the app installed and playable with no network (docs/web.md).
// web/stamp.py writes it into the build folder with two lines in front of this text:
//   const BUILD = '<hash of the built files>';
//   const FILES = [every file the app needs, relative to this script];
//
// Install: every file of the build is fetched (compressed, as the server sends it) into the cache
// named after the build, so a new build is a new cache; one missing file fails the install and
// the old build stays. The new worker then waits: the page asks it to take over only when the
// app is next started, before anything is played (web/offline.js), never during a game.
// Fetch: the build's own files come from the cache first; anything else (the menu's banner and
// its link, on another server) is left to the network, neither cached nor answered here.

const CACHE = 'brightleaf-' + BUILD;
const PREFIX = 'brightleaf-';
const OWN = new Set(FILES.map((f) => new URL(f, self.location).href));
const PAGE = new URL('brightleaf.html', self.location).href;
const SCOPE = new URL('./', self.location).href;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches.open(CACHE).then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: 'reload' })))),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith(PREFIX) && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()),
  );
});

// The page's message when the app starts and a new build is waiting.
self.addEventListener('message', (event) => {
  if (event.data === 'brightleaf-take-update') self.skipWaiting();
});

// The cache's key for a request: the address without its query (the page's ?seed=N), the
// folder itself being the page.
function ownKey(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const href = url.href === SCOPE ? PAGE : url.href;
  return OWN.has(href) ? href : null;
}

self.addEventListener('fetch', (event) => {
  const key = ownKey(event.request);
  if (!key) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(key, { ignoreVary: true }))
      .then((hit) => hit || fetch(event.request)),
  );
});
