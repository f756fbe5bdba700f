// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps every file of the site, so that the page works offline after its first visit. The
// cache's name carries the version: a new version's files replace the old ones on activation.
const cacheName = "voltage-drop-@VERSION@";
const files = ["./", "index.html", "form.css", "voltage-drop.js", "voltage-drop.wasm",
  "manifest.webmanifest", "icons/MAINICON.svg", "icons/icon-192.png", "icons/icon-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, {ignoreSearch: true})
    .then((cached) => cached || fetch(event.request)));
});
