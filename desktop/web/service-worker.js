// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps every file of the site, so that each page works offline after its first visit: the
// window page's files on installation, the schedule page's once that page asks (the window's
// page never loads them) or once an earlier build had kept them. The cache's name carries the
// version and a digest of the files, so that any new build changes this script and its files
// replace the old ones on activation.
const cacheName = "voltage-drop-@CACHE_NAME@";
const files = ["./", @FILES@];
const scheduleFiles = [@SCHEDULE_FILES@];

// Whether an earlier build kept the schedule page: its cache goes on activation.
async function scheduleKept() {
  for (const name of await caches.keys()) {
    if (name !== cacheName && await (await caches.open(name)).match("schedule.html")) return true;
  }
  return false;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const wanted = (await scheduleKept()) ? files.concat(scheduleFiles) : files;
    // Past the browser's own cache, so that a new program never lands beside an old one.
    const fresh = wanted.map((file) => new Request(file, { cache: "reload" }));
    await (await caches.open(cacheName)).addAll(fresh);
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== cacheName).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("message", (event) => {
  if (event.data !== "keep-schedule-page") return;
  event.waitUntil(caches.open(cacheName).then(async (cache) => {
    const missing = [];
    for (const file of scheduleFiles) {
      if (!(await cache.match(file))) missing.push(new Request(file, { cache: "reload" }));
    }
    await cache.addAll(missing);
    event.ports[0]?.postMessage("kept");
  }));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, {ignoreSearch: true})
    .then((cached) => cached || fetch(event.request)));
});
