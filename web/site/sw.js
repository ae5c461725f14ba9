// Keeps the site's files so the game starts offline after the first visit. The cache is named
// after the version of the files (set by scripts/web-build.sh): a new version fills a new cache
// and the old one is deleted. Every answer carries the headers that let the game's threads share
// memory (cross-origin isolation), so any static web server will do.
const VERSION = "@VERSION@";
const CACHE = "tilewise-" + VERSION;
const FILES = ["./", "index.html", "tilewise-page.js", "tilewise.js", "tilewise.wasm", "tilewise.data",
  "tilewise.worker.js", "manifest.webmanifest", "icon-192.png", "icon-512.png", "loading.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("tilewise-") && k !== CACHE)
      .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

function isolated(response) {
  if (!response || response.status === 0 || response.type === "opaque") {
    return response;
  }
  const headers = new Headers(response.headers);
  headers.set("Cross-Origin-Opener-Policy", "same-origin");
  headers.set("Cross-Origin-Embedder-Policy", "require-corp");
  headers.set("Cross-Origin-Resource-Policy", "same-origin");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit ||
      fetch(request).then((answer) => {
        if (answer.ok && FILES.some((f) => new URL(f, self.location).pathname === new URL(request.url).pathname)) {
          cache.put(request, answer.clone());
        }
        return answer;
      }))).then(isolated));
});
