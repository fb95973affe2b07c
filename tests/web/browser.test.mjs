// The browser build in headless Chromium on a phone-sized touch screen: it
// draws the level, a finger on the joystick walks the spider, lifting it stops
// the spider, and a second finger does not take the stick over.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch, openGame, phone } from './browser.mjs';

let session;
before(async () => { session = await launch(); });
after(async () => { if (session) await session.close(); });

// Touches through the DevTools protocol, several fingers at once: a start or
// an end names the finger that comes or goes, a move lists every finger down.
class Fingers {
  constructor(cdp) { this.cdp = cdp; this.down = new Map(); }
  point(id) { const p = this.down.get(id); return { id, x: p.x, y: p.y, radiusX: 5, radiusY: 5, force: 1 }; }
  async press(id, x, y) {
    this.down.set(id, { x, y });
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [this.point(id)] });
  }
  async move(id, x, y) {
    this.down.set(id, { x, y });
    const touchPoints = [...this.down.keys()].map((i) => this.point(i));
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints });
  }
  async lift(id) {
    const p = this.point(id);
    this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [p] });
  }
}

// A walking direction within a degree of +x.
const alongX = (d) => d[0] > 0.9998 && Math.abs(d[1]) < 1e-3 && Math.abs(d[2]) < 0.018;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Waits for `n` of the page's animation frames: the game has run a frame on
// every touch sent before, however slowly the machine draws.
const frames = (page, n = 3) => page.evaluate((k) => new Promise((resolve) => {
  const step = () => (--k <= 0 ? resolve() : requestAnimationFrame(step));
  requestAnimationFrame(step);
}), n);
const events = (page, name) => page.evaluate((n) => window.webspinnerTrace.filter((e) => e.event === n), name);
async function waitForEvent(page, name, count = 1, pred = 'true') {
  await page.waitForFunction(
    (n, c, p) => window.webspinnerTrace.filter((e) => e.event === n && new Function('e', `return ${p}`)(e)).length >= c,
    { timeout: 20000, polling: 50 }, name, count, pred);
}

// The mean colour of a box of the page (fractions of its width and height),
// read from a screenshot, and how many of its pixels are far from `ref`.
async function boxColour(page, shot, fx, fy, half, ref) {
  return page.evaluate(async (b64, fx, fy, half, ref) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const c = document.createElement('canvas');
    c.width = img.width;
    c.height = img.height;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const x0 = Math.round(fx * img.width - half), y0 = Math.round(fy * img.height - half);
    const d = g.getImageData(x0, y0, 2 * half, 2 * half).data;
    let r = 0, gg = 0, b = 0, far = 0;
    const n = d.length / 4;
    for (let i = 0; i < d.length; i += 4) {
      r += d[i]; gg += d[i + 1]; b += d[i + 2];
      if (ref && Math.hypot(d[i] - ref[0], d[i + 1] - ref[1], d[i + 2] - ref[2]) > 60) ++far;
    }
    return { mean: [r / n, gg / n, b / n], farShare: far / n };
  }, shot, fx, fy, half, ref);
}

test('level 1 draws at phone size, the spider on the ground', async () => {
  const { page, errors } = await openGame(session.browser, session.url, 'level=1&trace=-');
  try {
    assert.equal(await page.evaluate(() => window.webspinnerExitCode), undefined);
    // The canvas has the phone's device pixels.
    const size = await page.evaluate(() => [canvas.width, canvas.height]);
    assert.deepEqual(size, [phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor]);
    await sleep(500);
    const shot = await page.screenshot({ encoding: 'base64' });
    // Open ground at the left edge, a little below the spider; the camera keeps
    // the spider in the middle, just below the centre (upright, the camera widens
    // its view to keep the level's width, so the spider stands near the centre).
    const ground = await boxColour(page, shot, 0.04, 0.6, 20, null);
    const spider = await boxColour(page, shot, 0.5, 0.51, 40, ground.mean);
    assert.ok(ground.mean[1] > ground.mean[0] && ground.mean[1] > ground.mean[2], `ground is green: ${ground.mean}`);
    assert.ok(spider.farShare > 0.3, `the spider stands out from the ground: ${JSON.stringify(spider)}`);
    // Turned sideways, the canvas follows the window.
    await page.setViewport({ ...phone, width: phone.height, height: phone.width });
    await page.waitForFunction((w, h) => canvas.width === w && canvas.height === h, { timeout: 20000 },
      phone.height * phone.deviceScaleFactor, phone.width * phone.deviceScaleFactor);
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});

test('a finger on the joystick walks the spider, lifting it stops it, a second finger does not steal the stick', async () => {
  const { page, errors } = await openGame(session.browser, session.url, 'level=1&trace=-');
  try {
    // What the page saw: the most fingers down at once.
    await page.evaluate(() => {
      window.mostTouches = 0;
      window.touchesLeft = [];
      for (const t of ['touchstart', 'touchmove'])
        addEventListener(t, (e) => { mostTouches = Math.max(mostTouches, e.touches.length); }, true);
      addEventListener('touchend', (e) => touchesLeft.push(e.touches.length), true);
    });
    const cdp = await page.createCDPSession();
    const f = new Fingers(cdp);
    const x0 = phone.width / 2, y0 = phone.height * 0.8;
    await f.press(0, x0, y0);
    for (const dx of [10, 25, 45, 70]) {
      await sleep(80);
      await f.move(0, x0 + dx, y0);
    }
    await waitForEvent(page, 'OnMove', 1, 'e.speed >= 0.999');
    const moves = await events(page, 'OnMove');
    for (const m of moves) assert.ok(alongX(m.dir), `a drag to the right walks along +x: ${m.dir}`);
    assert.equal(moves.at(-1).speed, 1);

    // A second finger elsewhere on the stick's area drags towards the top: the
    // stick stays the first finger's.
    const before = moves.length;
    const x1 = phone.width * 0.15, y1 = phone.height * 0.9;
    await f.press(1, x1, y1);
    for (const dy of [20, 60, 120]) {
      await sleep(80);
      await f.move(1, x1, y1 - dy);
    }
    await f.move(0, x0 + 72, y0); // the first finger goes on steering
    await waitForEvent(page, 'OnMove', before + 1);
    assert.equal(await page.evaluate(() => mostTouches), 2, 'two fingers were down at once');
    await f.lift(1);
    await frames(page);
    assert.deepEqual(await page.evaluate(() => touchesLeft), [1], 'the second finger went, the first stayed');
    const after = (await events(page, 'OnMove')).slice(before);
    for (const m of after) assert.ok(alongX(m.dir), `the second finger does not turn the spider: ${m.dir}`);
    assert.equal((await events(page, 'OnStopMove')).length, 0, 'lifting the second finger does not stop the spider');

    await f.lift(0);
    await waitForEvent(page, 'OnStopMove');
    assert.deepEqual(errors, []);
  } finally {
    await page.close();
  }
});
