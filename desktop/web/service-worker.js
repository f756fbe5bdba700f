// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps every file of the site, so that each page works offline after its first visit: the
// window page's files on installation, the schedule page's once that page asks (the window's
// page never loads them) or once an earlier build had kept them. The cache's name carries the
// version and a digest of the files, so that any new build changes this script and its files
// replace the old ones on activation. Each file is kept as the page just fetched it, from the
// browser's own cache, when its SHA-256 is this build's: only a file of another build is fetched
// again, past that cache, so that a new program never lands beside an old one.
const cacheName = "voltage-drop-@CACHE_NAME@";
const files = {
  @FILES@,
};
const scheduleFiles = {
  @SCHEDULE_FILES@,
};

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (byte) => byte.toString(16).padStart(2, "0")).join("");
}

// A server that changes the files on their way (a proxy that minifies) still gets them kept,
// fetched fresh, as they come.
async function fetched(file, digest) {
  const cached = await fetch(file, { cache: "force-cache" });
  if (cached.ok && hex(await crypto.subtle.digest("SHA-256", await cached.clone().arrayBuffer()))
      === digest) {
    return cached;
  }
  const fresh = await fetch(file, { cache: "reload" });
  if (!fresh.ok) throw new Error(`${file}: ${fresh.status}`);
  return fresh;
}

// Every file is fetched before any is kept, since a page is served from whichever cache holds
// its file: the page is fetched once, as "./", and kept under its own name too.
async function keep(cache, wanted) {
  const responses = await Promise.all(Object.entries(wanted).map(async ([file, digest]) =>
    [file, await fetched(file === "index.html" ? "./" : file, digest)]));
  for (const [file, response] of responses) {
    if (file === "index.html") await cache.put("./", response.clone());
    await cache.put(file, response);
  }
}

// Whether an earlier build kept the schedule page: its cache goes on activation.
async function scheduleKept() {
  for (const name of await caches.keys()) {
    if (name !== cacheName && await (await caches.open(name)).match("schedule.html")) return true;
  }
  return false;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const wanted = (await scheduleKept()) ? { ...files, ...scheduleFiles } : files;
    await keep(await caches.open(cacheName), wanted);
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
    const missing = {};
    for (const [file, digest] of Object.entries(scheduleFiles)) {
      if (!(await cache.match(file))) missing[file] = digest;
    }
    await keep(cache, missing);
    event.ports[0]?.postMessage("kept");
  }));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, {ignoreSearch: true})
    .then((cached) => cached || fetch(event.request)));
});
