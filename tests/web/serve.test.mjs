// The build's web server hands out the files of its folder and nothing else.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { after, before, test } from 'node:test';

import { createServer } from '../../tools/web/serve.mjs';

let dir, outside, server, port;
before(async () => {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'webspinner-serve-'));
  dir = path.join(base, 'web');
  outside = path.join(base, 'secret.json');
  fs.mkdirSync(dir);
  fs.mkdirSync(path.join(dir, 'sub.js'));
  fs.writeFileSync(path.join(dir, 'index.html'), '<!doctype html>hello');
  fs.writeFileSync(path.join(dir, 'webspinner.wasm'), Buffer.from([0, 97, 115, 109]));
  fs.writeFileSync(path.join(dir, '.hidden.js'), 'x');
  fs.writeFileSync(path.join(dir, 'notes.txt'), 'x');
  fs.writeFileSync(outside, '{"key": "do not serve"}');
  fs.symlinkSync(outside, path.join(dir, 'link.json'));
  server = createServer(dir);
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  port = server.address().port;
});
after(() => {
  server.close();
  fs.rmSync(path.dirname(dir), { recursive: true, force: true });
});

function get(rawPath, { method = 'GET', gzip = false } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, method, path: rawPath,
      headers: gzip ? { 'Accept-Encoding': 'gzip' } : {} }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('the page and the build files are served with their types', async () => {
  for (const [p, type] of [['/', 'text/html; charset=utf-8'], ['/index.html?level=2', 'text/html; charset=utf-8'],
    ['/webspinner.wasm', 'application/wasm']]) {
    const r = await get(p);
    assert.equal(r.status, 200, p);
    assert.equal(r.headers['content-type'], type, p);
  }
  const z = await get('/index.html', { gzip: true });
  assert.equal(z.headers['content-encoding'], 'gzip');
  assert.equal(zlib.gunzipSync(z.body).toString(), '<!doctype html>hello');
  assert.equal((await get('/', { method: 'HEAD' })).body.length, 0);
});

test('nothing outside the folder, hidden, of another type or not a file', async () => {
  for (const p of ['/../secret.json', '/%2e%2e/secret.json', '/..%2fsecret.json', '//etc/passwd',
    '/link.json', '/.hidden.js', '/notes.txt', '/sub.js', '/missing.js', '/%E0%A4%A', '/index.html/']) {
    assert.equal((await get(p)).status, 404, p);
  }
  assert.equal((await get('/', { method: 'POST' })).status, 405);
  assert.equal((await get('/', { method: 'DELETE' })).status, 405);
});
