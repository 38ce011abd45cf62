// A static server for the built site, as a host serves it: each file with
// its type, compressed for a browser that takes gzip. `make serve-web` runs
// it on the site, and the browser tests and benchmarks serve the site by it.
//   node web/tools/serve.mjs SITE-FOLDER [PORT]
import {createServer} from 'node:http';
import {readFile} from 'node:fs/promises';
import {extname, join, normalize, resolve} from 'node:path';
import {gzipSync} from 'node:zlib';
import {fileURLToPath} from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.css': 'text/css',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

function notFound(response) {
  response.writeHead(404);
  response.end();
}

// Serves the files of `dir` and nothing else, on 127.0.0.1 at `port` (0: one
// the system picks); `origin` is where. `folder` is the path the site stands
// at ('/zuba/'); `headers` go with every file; `gzip` sends files compressed
// to a browser that asks so. `serve(dir)` serves another build from then on,
// `stall()` answers no request from then on, as a connection too poor to
// bring anything, and `goOffline()` drops every request's connection from
// then on, the stalled ones too.
export async function serveFolder({dir, folder = '/', headers = {}, gzip = false, port = 0}) {
  const state = {dir, offline: false, stalled: false};
  const server = createServer(async (request, response) => {
    if (state.offline) return request.socket.destroy();
    if (state.stalled) return;
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    if (!path.startsWith(folder)) return notFound(response);
    const relative = path.slice(folder.length);
    const file = join(state.dir, relative === '' || relative.endsWith('/') ? relative + 'index.html' : relative);
    try {
      let body = await readFile(file);
      const sent = {'content-type': types[extname(file)] || 'text/plain; charset=utf-8', ...headers};
      if (gzip && /\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        body = gzipSync(body, {level: 9});
        sent['content-encoding'] = 'gzip';
      }
      response.writeHead(200, sent);
      response.end(body);
    } catch {
      notFound(response);
    }
  });
  await new Promise((ok, fail) => server.once('error', fail).listen(port, '127.0.0.1', ok));
  return {
    server,
    origin: `http://127.0.0.1:${server.address().port}`,
    serve(other) {
      state.dir = other;
    },
    stall() {
      state.stalled = true;
    },
    goOffline() {
      state.offline = true;
      server.closeAllConnections();
    },
  };
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir, port = '8000'] = process.argv.slice(2);
  if (!dir) throw new Error('usage: node serve.mjs SITE-FOLDER [PORT]');
  const {origin} = await serveFolder({dir: resolve(dir), gzip: true, port: Number(port)});
  console.log(`The game is at ${origin}/ (Ctrl+C stops the server)`);
}
