// Serves the browser build (build/web) and nothing else: only regular files
// directly in that folder, GET and HEAD only, gzip when the browser takes it.
//   node tools/web/serve.mjs [--host ADDR] [--port N] [--dir FOLDER]
// The default host is 127.0.0.1; `make web-serve` passes 0.0.0.0 so that a
// phone on the same network can open the game. Port 0 picks a free port; the
// address is printed on the first line of standard output.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.json': 'application/json',
};

// The file a request path names, or null: one plain name in the folder, of a
// type above, never a hidden file and never anything through a link outside.
export function fileFor(dir, urlPath) {
  let name;
  try {
    name = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (name === '/' || name === '') name = '/index.html';
  if (!name.startsWith('/')) return null;
  name = name.slice(1);
  if (!/^[A-Za-z0-9_-][A-Za-z0-9_.-]*$/.test(name) || !TYPES[path.extname(name)]) return null;
  const file = path.join(dir, name);
  try {
    const real = fs.realpathSync(file);
    if (path.dirname(real) !== fs.realpathSync(dir) || !fs.statSync(real).isFile()) return null;
    return real;
  } catch {
    return null;
  }
}

export function createServer(dir) {
  const gzipped = new Map(); // file -> {mtimeMs, body}
  return http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    const file = fileFor(dir, req.url || '/');
    if (!file) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const st = fs.statSync(file);
    let body = fs.readFileSync(file);
    const headers = {
      'Content-Type': TYPES[path.extname(file)],
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
      Vary: 'Accept-Encoding',
    };
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      let z = gzipped.get(file);
      if (!z || z.mtimeMs !== st.mtimeMs) {
        z = { mtimeMs: st.mtimeMs, body: zlib.gzipSync(body, { level: 9 }) };
        gzipped.set(file, z);
      }
      body = z.body;
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  });
}

function lanAddresses() {
  const out = [];
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === 'IPv4' && !a.internal) out.push(a.address);
  return out;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  let host = '127.0.0.1';
  let port = 8080;
  let dir = path.resolve(here, '../../build/web');
  const args = process.argv.slice(2);
  while (args.length) {
    const flag = args.shift();
    const value = args.shift();
    if (value === undefined) {
      console.error(`serve: ${flag}: needs a value`);
      process.exit(2);
    }
    if (flag === '--host') host = value;
    else if (flag === '--port' && /^\d+$/.test(value) && Number(value) < 65536) port = Number(value);
    else if (flag === '--dir') dir = path.resolve(value);
    else {
      console.error(`serve: bad option ${flag} ${value}`);
      process.exit(2);
    }
  }
  if (!fs.existsSync(path.join(dir, 'index.html'))) {
    console.error(`serve: ${dir}/index.html: no browser build there (make web)`);
    process.exit(1);
  }
  const server = createServer(dir);
  server.on('error', (e) => {
    console.error(`serve: ${host}:${port}: ${e.message}`);
    process.exit(1);
  });
  server.listen(port, host, () => {
    const p = server.address().port;
    const shown = host === '0.0.0.0' ? ['localhost', ...lanAddresses()] : [host];
    console.log(`Webspinner at ${shown.map((h) => `http://${h}:${p}/`).join('  ')}`);
  });
}
