// The service worker: keeps every file of one build, so the game opens with no network,
// and answers from that copy first (the files are named by their content, so a copy is
// never stale). A new build changes this file; the browser installs it on the next visit,
// it keeps the new files and drops the old ones, and the visit after plays the new build.
'use strict';
const BUILD = '__BUILD__';
const FILES = __FILES__;
const CACHE = 'overtake-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
    keys.filter((k) => k.startsWith('overtake-') && k !== CACHE).map((k) => caches.delete(k)),
  )).then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  // The page itself: this build's copy of it, whatever the address ended with.
  const key = req.mode === 'navigate' ? './' : req;
  event.respondWith(caches.open(CACHE).then((c) => c.match(key, { ignoreSearch: true })).then(
    (hit) => hit || fetch(req),
  ));
});
