// Runs the browser build's webspinner.js under node, headless, like the native
// program: `node tools/web/run-node.mjs [--file PATH]... -- ARGS...`.
// Each --file (a file or a folder, relative to the working folder) is copied
// into the build's in-memory file system at the same path first, so that flags
// such as --script and --assets find it. The exit code is the program's.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
const argv = process.argv.slice(2);
const files = [];
let js = process.env.WS_WEB_JS || path.join(root, 'build/web/webspinner.js');
while (argv.length && argv[0] !== '--') {
  const flag = argv.shift();
  if (flag === '--file' && argv.length) files.push(argv.shift());
  else if (flag === '--js' && argv.length) js = path.resolve(argv.shift());
  else {
    console.error(`run-node: unknown option ${flag}`);
    process.exit(2);
  }
}
argv.shift();
if (!fs.existsSync(js)) {
  console.error(`run-node: ${js}: no browser build (make web)`);
  process.exit(1);
}

function copyInto(FS, rel) {
  const st = fs.statSync(rel);
  const target = '/' + path.normalize(rel).replace(/^(\.\.\/)+/, '');
  if (st.isDirectory()) {
    FS.mkdirTree(target);
    for (const name of fs.readdirSync(rel)) copyInto(FS, path.join(rel, name));
  } else {
    FS.mkdirTree(path.dirname(target));
    FS.writeFile(target, fs.readFileSync(rel));
  }
}

for (const f of files) {
  if (!fs.existsSync(f)) {
    console.error(`run-node: --file ${f}: not found`);
    process.exit(1);
  }
}
globalThis.Module = {
  arguments: argv,
  locateFile: (name) => path.join(path.dirname(js), name),
  preRun: [() => { for (const f of files) copyInto(globalThis.Module.FS, f); }],
};
// In the global scope, as a page runs it: the script's `var Module` is then
// the object above.
globalThis.require = createRequire(js);
globalThis.__dirname = path.dirname(js);
globalThis.__filename = js;
vm.runInThisContext(fs.readFileSync(js, 'utf8'), { filename: js });
