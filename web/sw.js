// The game offline: this worker keeps every file of one build of the site
// in a cache of its own, taken whole at the first visit, and serves the
// page's files from it. The page asks for its files by the build's version,
// so a new build's page gets only the new build's files: from the network,
// until its own worker has cached them and dropped the old build's cache.
// The page itself comes from the network while there is one, and from the
// cache without. Everything is named from the worker's own folder, so the
// site works from any folder of a host.
'use strict';

var BUILD = '@BUILD@';
var CACHE_PREFIX = 'zuba ' + self.registration.scope + ' ';
var CACHE = CACHE_PREFIX + BUILD;
var PAGE = './';
// The site's files, from its one list (site_files.cmake), written in by the build.
var VERSIONED = '@VERSIONED@'.split(' ');
var UNVERSIONED = '@UNVERSIONED@'.split(' ');

function filesOfTheBuild() {
  return [new Request(PAGE, {cache: 'no-cache'})]
      .concat(VERSIONED.map(function(file) { return file + '?v=' + BUILD; }), UNVERSIONED);
}

self.addEventListener('install', function(event) {
  event.waitUntil(caches.open(CACHE)
                      .then(function(cache) { return cache.addAll(filesOfTheBuild()); })
                      .then(function() { return self.skipWaiting(); }));
});

// Once this build is cached whole, the caches of older builds go.
self.addEventListener('activate', function(event) {
  event.waitUntil(caches.keys()
                      .then(function(names) {
                        return Promise.all(names.filter(function(name) {
                          return name.startsWith(CACHE_PREFIX) && name !== CACHE;
                        }).map(function(name) { return caches.delete(name); }));
                      })
                      .then(function() { return self.clients.claim(); }));
});

function fromTheCache(request) {
  return caches.open(CACHE).then(function(cache) { return cache.match(request); });
}

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  if (request.mode === 'navigate') {
    event.respondWith(fetch(request).catch(function() { return fromTheCache(PAGE); }));
    return;
  }
  event.respondWith(fromTheCache(request).then(function(kept) { return kept || fetch(request); }));
});
