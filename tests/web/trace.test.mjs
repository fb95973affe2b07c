// The browser build run headless under node writes the same trace, byte for
// byte, as the native program: the game runs the same on both.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

function nativeProgram() {
  if (process.env.WS_NATIVE) return process.env.WS_NATIVE;
  const found = ['build/release/webspinner', 'build/debug/webspinner'].map((p) => path.join(root, p)).filter((p) => fs.existsSync(p));
  if (!found.length) throw new Error('no native build (make release, or set WS_NATIVE)');
  return found.sort((a, b) => fs.statSync(b).mtimeMs - fs.statSync(a).mtimeMs)[0];
}

function run(cmd, args) {
  const r = spawnSync(cmd, args, { cwd: root, encoding: 'utf8', timeout: 120000, maxBuffer: 64 << 20 });
  if (r.error) throw r.error;
  return { code: r.status, out: r.stdout, err: r.stderr };
}

function runWeb(files, args) {
  const runner = ['--no-experimental-fetch', path.join(root, 'tools/web/run-node.mjs')];
  for (const f of files) runner.push('--file', f);
  return run(process.execPath, [...runner, '--', ...args]);
}

const cases = [
  { name: 'level 1 with the drag script', files: ['tests/fixtures/drag_right.txt'],
    args: '--headless --level 1 --script tests/fixtures/drag_right.txt --trace -', lines: 5 },
  { name: 'the win fixture', files: ['tests/fixtures/win_assets'],
    args: '--headless --assets tests/fixtures/win_assets --script tests/fixtures/win_assets/win.script --until win --trace -', lines: 2 },
  { name: 'start-up and level 1, seeded', files: [], args: '--headless --until 20 --seed 7 --trace -', lines: 2 },
  { name: 'a broken level file', files: ['tests/fixtures/broken_assets'],
    args: '--headless --assets tests/fixtures/broken_assets --level 1 --trace -', lines: 0, code: 3 },
];

for (const c of cases) {
  test(c.name, () => {
    const args = c.args.split(' ');
    const native = run(nativeProgram(), args);
    const web = runWeb(c.files, args);
    assert.equal(native.code, c.code ?? 0, native.err);
    assert.ok(native.out.split('\n').filter(Boolean).length >= c.lines, 'the run has events to compare');
    assert.equal(web.code, native.code, web.err);
    assert.equal(web.out, native.out);
    if (native.code !== 0) assert.equal(web.err, native.err);
  });
}
