// Headless Chromium for the browser build's tests: Debian's /usr/bin/chromium
// driven by puppeteer-core (tools/web), software WebGL2, a fresh profile, the
// build served on 127.0.0.1. Nothing is downloaded.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

import { createServer } from '../../tools/web/serve.mjs';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const webDir = process.env.WS_WEB_DIR || path.join(root, 'build/web');
const require = createRequire(path.join(root, 'tools/web/package.json'));

export function browserPath() {
  return process.env.WS_CHROMIUM || '/usr/bin/chromium';
}

export function chromiumArgs(profileDir) {
  const args = [
    '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    `--user-data-dir=${profileDir}`,
  ];
  // Chromium's sandbox refuses to start as root; everyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

// Starts the server and the browser; returns {browser, url, close()}.
export async function launch() {
  if (!fs.existsSync(path.join(webDir, 'webspinner.wasm')))
    throw new Error(`${webDir}: no browser build (make web)`);
  const puppeteer = require('puppeteer-core');
  const server = createServer(webDir);
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'webspinner-chromium-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      executablePath: browserPath(),
      headless: true,
      args: chromiumArgs(profile),
      ignoreDefaultArgs: ['--headless=new'],
      protocolTimeout: 120000,
    });
  } catch (e) {
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    throw e;
  }
  return {
    browser,
    url,
    async close() {
      await browser.close().catch(() => {});
      server.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// A phone: 390×844 points, touch, three device pixels a point.
export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Opens the game with the query (e.g. "level=1&trace=-") and waits for its first frame.
export async function openGame(browser, url, query, timeoutMs = 60000) {
  const page = await browser.newPage();
  await page.setViewport(phone);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(`${url}?${query}`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.webspinnerFirstFrameMs !== undefined || window.webspinnerExitCode !== undefined,
    { timeout: timeoutMs, polling: 100 });
  return { page, errors };
}
