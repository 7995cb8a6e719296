// The page's service worker: every file the page needs, cached under the
// build's name on install; older builds' caches deleted on activate; the
// page's requests answered from the cache, so that it works offline. A new
// build waits until the page tells it to take over (offline.ts).

declare const self: ServiceWorkerGlobalScope;
export {};
// Written by the build (build.mjs): the build's name and the page's files.
declare const VALLORN_CACHE: string;
declare const VALLORN_FILES: string[];

const prefix = 'vallorn-page-';

self.addEventListener('install', (e) => {
    e.waitUntil(caches.open(VALLORN_CACHE).then((cache) => cache.addAll(VALLORN_FILES)));
});

self.addEventListener('activate', (e) => {
    e.waitUntil((async () => {
        for (const name of await caches.keys()) {
            if (name.startsWith(prefix) && name !== VALLORN_CACHE)
                await caches.delete(name);
        }
        await self.clients.claim();
    })());
});

self.addEventListener('fetch', (e) => {
    const url = new URL(e.request.url);
    if (e.request.method !== 'GET' || url.origin !== self.location.origin)
        return;
    e.respondWith((async () => {
        const cache = await caches.open(VALLORN_CACHE);
        // The page's address, with or without index.html or a query, is the page.
        const page = new URL('./', self.registration.scope).href;
        const isPage = url.href.split('?')[0] === page || url.href.split('?')[0] === `${page}index.html`;
        const key = e.request.mode === 'navigate' && isPage ? page : e.request;
        return (await cache.match(key, { ignoreSearch: true })) ?? fetch(e.request);
    })());
});

self.addEventListener('message', (e) => {
    if (e.data === 'take-over')
        void self.skipWaiting();
});
