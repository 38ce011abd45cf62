// The game offline: this worker keeps every file of one build of the site
// in a cache of its own, taken whole at the first visit, and serves the
// page's files from it. Each file is taken only where its content has the
// hash that the build wrote in here: a host that ignores the query, a cache
// that leaves it out of its key, or an upload half done can serve an old
// file under the new build's name, and then the install fails and the
// build kept before stays. A visit gets the page of the build kept whole,
// at once; a new build plays from the visit after its own worker has kept
// it whole. Another file opened (a licence) comes from the network, or from
// the kept copy where the network gives nothing for a while.
// Everything is named from the worker's own folder, so the site works from
// any folder of a host.
'use strict';

var BUILD = '@BUILD@';
var CACHE_PREFIX = 'zuba ' + self.registration.scope + ' ';
var CACHE = CACHE_PREFIX + BUILD;
var PAGE = './';
// A poor connection's file is given up for the kept copy after this long.
var NETWORK_WAIT_MS = 3000;
// The build's files, from its one list (site_files.cmake), as the page asks
// for them and the SHA-256 of each, written in by the build.
var FILES = '@FILES@'.split(' ').map(function(word) {
  var colon = word.lastIndexOf(':');
  return {name: word.slice(0, colon), sha256: word.slice(colon + 1)};
});

// A hash as fetch's `integrity` takes it.
function integrityOf(sha256) {
  var bytes = sha256.match(/../g).map(function(pair) { return String.fromCharCode(parseInt(pair, 16)); });
  return 'sha256-' + btoa(bytes.join(''));
}

// A file of the build as the host has it now, refused unless it is this build's.
function fetchChecked(file) {
  return fetch(new Request(file.name, {cache: 'no-cache', integrity: integrityOf(file.sha256)}))
      .then(function(response) {
        if (!response.ok) throw new Error(file.name + ': HTTP ' + response.status);
        return response;
      });
}

// Every file is checked before any is kept; the page goes in last, so that
// a build's cache with a page holds the build whole.
function keepTheBuild() {
  var others = FILES.filter(function(file) { return file.name !== PAGE; });
  var page = FILES.find(function(file) { return file.name === PAGE; });
  return Promise.all(FILES.map(fetchChecked)).then(function(responses) {
    return caches.open(CACHE).then(function(cache) {
      return Promise.all(others.map(function(file) { return cache.put(file.name, responses[FILES.indexOf(file)]); }))
          .then(function() { return cache.put(PAGE, responses[FILES.indexOf(page)]); });
    });
  });
}

self.addEventListener('install', function(event) {
  event.waitUntil(keepTheBuild().then(function() { return self.skipWaiting(); }, function(error) {
    return caches.delete(CACHE).then(function() { throw error; });
  }));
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

// What `answer` resolves with, if it does within NETWORK_WAIT_MS; else, or
// where it fails, undefined.
function inTime(answer) {
  return new Promise(function(resolve) {
    var timer = setTimeout(resolve, NETWORK_WAIT_MS);
    answer.then(function(value) {
      clearTimeout(timer);
      resolve(value);
    }, function() {
      clearTimeout(timer);
      resolve();
    });
  });
}

function kept(request) {
  return caches.match(request, {cacheName: CACHE});
}

function isThePage(url) {
  var path = url.split(/[?#]/)[0];
  return path === self.registration.scope || path === self.registration.scope + 'index.html';
}

self.addEventListener('fetch', function(event) {
  var request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  // The game's page is this build's at once, whatever the connection: the
  // browser meanwhile looks for a new worker, which keeps its build whole
  // for the visits after.
  if (request.mode === 'navigate' && isThePage(request.url)) {
    event.respondWith(kept(PAGE).then(function(page) { return page || fetch(request); }));
    return;
  }
  // Another file opened (a licence): the network's, else the copy kept of it.
  if (request.mode === 'navigate') {
    event.respondWith(inTime(fetch(request)).then(function(response) {
      return response || kept(request).then(function(copy) { return copy || Response.error(); });
    }));
    return;
  }
  event.respondWith(kept(request).then(function(copy) { return copy || fetch(request); }));
});
