// SPDX-License-Identifier: GPL-3.0-or-later
// The page's service worker: it keeps one whole build of the page, so that the game plays on
// the next visits without a network, and takes a new build whole.
//
// It keeps the build it was made with (its list below, written by tools/web/page.py) in a
// cache named after that build. Every file but the page carries its content's hash in its
// name, so a file found in any cache is the right one. The page itself comes from the network
// when the network answers, so a new build is seen at once; without a network it comes from
// this worker's cache, with the files of the same build. A new build's worker replaces this
// one as soon as it has kept every file of its own, and then removes the older caches.

'use strict';

const BUILD = {{WORKER_BUILD}};
const CACHE = 'valdrun-' + BUILD.version;
const PAGE = new URL(BUILD.page, self.location).href;
const ROOMS = new URL('duel/', self.location).href;  // the network duel's rooms, never kept

// The page as the server has it now may be of a newer build than this worker's; such a page
// is not kept, and the newer build's worker keeps it instead.
async function keepBuild() {
    const cache = await caches.open(CACHE);
    await cache.addAll(BUILD.files);
    const page = await fetch(PAGE, {cache: 'no-cache'});
    const text = await page.clone().text();
    if (!page.ok || !text.includes(BUILD.mark))
        throw new Error(BUILD.page + ' is not of build ' + BUILD.version);
    await cache.put(PAGE, page);
}

self.addEventListener('install', (event) => {
    event.waitUntil(keepBuild().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
    event.waitUntil(caches.keys()
        .then((names) => Promise.all(names.filter((name) => name.startsWith('valdrun-') && name !== CACHE)
            .map((name) => caches.delete(name))))
        .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
    const request = event.request;
    if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin ||
        request.url.startsWith(ROOMS))
        return;
    if (request.mode === 'navigate') {
        event.respondWith(fetch(request).catch(() => caches.open(CACHE).then((cache) => cache.match(PAGE))
            .then((kept) => kept || Response.error())));
        return;
    }
    event.respondWith(caches.match(request).then((kept) => kept || fetch(request)));
});
