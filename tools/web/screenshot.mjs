// A picture of the browser build on a phone screen, the joystick held up and
// to the left: `node tools/web/screenshot.mjs OUT.png [QUERY]` (default
// level=1; WS_SHOW_TRACE=1 prints the game's events).
import { launch, openGame, phone } from '../../tests/web/browser.mjs';

const out = process.argv[2];
if (!out) {
  console.error('usage: node tools/web/screenshot.mjs OUT.png [QUERY]');
  process.exit(2);
}
const s = await launch();
try {
  const { page } = await openGame(s.browser, s.url, process.argv[3] || 'level=1&trace=-');
  await page.setViewport({ ...phone, deviceScaleFactor: 1 });
  const cdp = await page.createCDPSession();
  const at = (x, y) => [{ id: 0, x, y, radiusX: 5, radiusY: 5, force: 1 }];
  const x0 = phone.width / 2, y0 = phone.height * 0.8;
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(x0, y0) });
  for (let i = 1; i <= 10; ++i) {
    await new Promise((r) => setTimeout(r, 60));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(x0 - 4 * i, y0 - 3 * i) });
  }
  await new Promise((r) => setTimeout(r, 1200));
  await page.screenshot({ path: out });
  if (process.env.WS_SHOW_TRACE) console.log(await page.evaluate(() => JSON.stringify(window.webspinnerTrace)));
} finally {
  await s.close();
}
