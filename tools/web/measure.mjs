// Figures of the browser build: download sizes (raw and gzip, as the server
// sends them), time from asking for the page to its first frame, frames a
// second and memory in headless Chromium on a 390×844 phone screen (software
// WebGL2). `node tools/web/measure.mjs [--seconds N]`; prints a markdown table.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

import { launch, openGame, phone, webDir } from '../../tests/web/browser.mjs';

const seconds = Number(process.argv[process.argv.indexOf('--seconds') + 1]) || 5;
const kb = (n) => `${(n / 1024).toFixed(0)} KiB`;
const rows = [];
let total = 0, totalGz = 0;
for (const f of ['webspinner.wasm', 'webspinner.data', 'webspinner.js', 'index.html']) {
  const body = fs.readFileSync(path.join(webDir, f));
  const gz = zlib.gzipSync(body, { level: 9 }).length;
  total += body.length;
  totalGz += gz;
  rows.push([`download: ${f}`, `${kb(body.length)} (gzip ${kb(gz)})`]);
}
rows.push(['download: all', `${kb(total)} (gzip ${kb(totalGz)})`]);

const s = await launch();
try {
  for (const scale of [phone.deviceScaleFactor, 1]) {
    const firsts = [];
    let fps = 0, wasmMb = 0, jsMb = 0;
    for (let run = 0; run < 3; ++run) {
      const { page } = await openGame(s.browser, s.url, 'level=1', 120000);
      if (scale !== phone.deviceScaleFactor) {
        await page.setViewport({ ...phone, deviceScaleFactor: scale });
        await page.reload({ waitUntil: 'load' });
        await page.waitForFunction(() => window.webspinnerFirstFrameMs !== undefined, { timeout: 120000 });
      }
      firsts.push(await page.evaluate(() => window.webspinnerFirstFrameMs));
      if (run === 0) {
        fps = await page.evaluate((sec) => new Promise((resolve) => {
          let n = 0;
          const t0 = performance.now();
          const tick = () => {
            ++n;
            if (performance.now() - t0 < sec * 1000) requestAnimationFrame(tick);
            else resolve(n / ((performance.now() - t0) / 1000));
          };
          requestAnimationFrame(tick);
        }), seconds);
        wasmMb = await page.evaluate(() => Module.HEAP8.length / 1048576);
        const m = await page.metrics();
        jsMb = m.JSHeapUsedSize / 1048576;
      }
      await page.close();
    }
    firsts.sort((a, b) => a - b);
    const px = `${phone.width * scale}×${phone.height * scale} px`;
    rows.push([`first frame after the page was asked for (${px}, median of 3)`, `${firsts[1].toFixed(0)} ms`]);
    rows.push([`frames a second, level 1 idle (${px}, software WebGL2)`, fps.toFixed(1)]);
    if (scale === phone.deviceScaleFactor) {
      rows.push(['memory: wasm heap', `${wasmMb.toFixed(0)} MiB`]);
      rows.push(['memory: JavaScript heap used', `${jsMb.toFixed(1)} MiB`]);
    }
  }
} finally {
  await s.close();
}
console.log('| figure | value |\n|---|---|');
for (const [k, v] of rows) console.log(`| ${k} | ${v} |`);
