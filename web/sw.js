// The service worker: it keeps every file of the site, so that after one visit
// the page, its programs and their manual pages work with the network gone.
// Of the programs' modules it keeps the copies that the browser runs, which the
// page names in the worker's address (sw.js?modules=promising, asyncify or
// none; see suspend.js). build-site.mjs writes in this build's version and its
// lists of files. A new build has a new version: its worker fetches the whole
// site into a cache of its own and takes over only once no page of the old one
// is open, and then drops the old cache, so that an old page never mixes with
// a new one. The page's compiler is not among the files: the page fetches it
// only when a learner asks, into a cache of its own (compile-worker.js), which
// is kept while this build's compiler is the same and looked in as well.
const version = '<version>';
const files = ['<files>'];
const modules = { promising: ['<promising>'], asyncify: ['<asyncify>'], none: [] };
const cacheName = `consoleset-${version}`;
const compilerCache = '<compiler>';
const kept = [...files, ...(modules[new URL(self.location.href).searchParams.get('modules')] ?? modules.promising)];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(kept)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith('consoleset-') && name !== cacheName && name !== compilerCache)
    .map((name) => caches.delete(name)))));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || new URL(event.request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(event.request, { ignoreSearch: true }))
    .then((kept) => kept ?? caches.match(event.request, { cacheName: compilerCache }))
    .then((kept) => kept ?? fetch(event.request)));
});
