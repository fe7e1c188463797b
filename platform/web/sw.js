// SPDX-License-Identifier: GPL-3.0-or-later
// The service worker: keeps every file of one version of the game, so that
// after a first visit the game starts with no network at all. tools/build-web
// puts the version and its files (each with its SHA-256) in front of this.
//
// A version is kept whole or not at all: a new sw.js on the server installs
// beside the running one, fetches every file of its list and checks each
// against its hash (a server caught halfway through an update fails the
// install, and it is tried again at a later visit). Only once it holds them
// all does it take over, and the old version's store is dropped: the next
// start is the new version, whole (a game already running plays on).
/* global DAPUR_VERSION, DAPUR_FILES */
'use strict';
const STORE = 'dapur-nusantara-' + DAPUR_VERSION;
const scope = new URL(self.registration.scope);
const urlOf = (path) => new URL(path, scope).href;
const listed = new Map(Object.keys(DAPUR_FILES).map((path) => [urlOf(path), path]));
listed.set(scope.href, 'index.html');

async function sha256(bytes) {
  const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(d, (b) => b.toString(16).padStart(2, '0')).join('');
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const store = await caches.open(STORE);
    const paths = Object.keys(DAPUR_FILES);
    let next = 0;
    const worker = async () => {
      while (next < paths.length) {
        const path = paths[next++];
        const response = await fetch(urlOf(path), { cache: 'no-store' });
        if (!response.ok) throw new Error(path + ': HTTP ' + response.status);
        const bytes = await response.arrayBuffer();
        if (await sha256(bytes) !== DAPUR_FILES[path]) throw new Error(path + ' is not of version ' + DAPUR_VERSION);
        const headers = { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream' };
        await store.put(urlOf(path), new Response(bytes, { headers }));
      }
    };
    try {
      await Promise.all([worker(), worker(), worker(), worker()]);
    } catch (e) {
      await caches.delete(STORE);
      throw e;
    }
    self.skipWaiting();  // kept whole: it serves from now on
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    let older = 0;
    for (const key of await caches.keys())
      if (key.startsWith('dapur-nusantara-') && key !== STORE) await caches.delete(key), ++older;
    // The very first version also serves the page that installed it.
    if (older === 0) await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const path = listed.get(url.href);
  if (!path) return;  // not the game's: the network as usual
  event.respondWith((async () => {
    const kept = await caches.match(urlOf(path), { cacheName: STORE });
    return kept || fetch(request);
  })());
});
