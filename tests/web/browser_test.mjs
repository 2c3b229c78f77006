// The browser version in Debian's Chromium, as a phone with touch: the map draws, play is
// tapped, the rafting level is steered with real touch swipes and its scene events arrive;
// the page survives rotation, a hidden tab and a lost WebGL context; settings outlive a reload.
//   node --test tests/web/browser_test.mjs      (after scripts/web.sh)
// BADGETRAIL_WEB_DIR (default build-web), CHROMIUM (the browser's real executable),
// BADGETRAIL_SHOTS (where the screenshots go, default <web dir>/shots).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';
import { existsSync, mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { serve } from '../../scripts/serve-web.mjs';

const webDir = resolve(process.env.BADGETRAIL_WEB_DIR || 'build-web');
const shots = process.env.BADGETRAIL_SHOTS || join(webDir, 'shots');
// Debian's chromium command is a wrapper script; Playwright needs the program itself.
const chromium = process.env.CHROMIUM || '/usr/lib/chromium/chromium';
const require = createRequire(join(webDir, 'deps/node/package.json'));
const { chromium: launcher } = require('playwright-core');

const portrait = { width: 360, height: 640 };
const landscape = { width: 640, height: 360 };

async function until(page, what, predicate, arg, timeout = 30000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
  } catch (e) {
    const state = await page.evaluate(() => ({ log: badgeTrail.log.slice(-15), error: badgeTrail.error, t: badgeTrail.started && badgeTrail.time() }));
    throw new Error(`timed out waiting for ${what}: ${JSON.stringify(state)}`);
  }
}

const gameTime = (page) => page.evaluate(() => badgeTrail.time());
const locate = (page, name) => page.evaluate((n) => badgeTrail.locate(n), name);
const sceneEvents = (page) => page.evaluate(() => badgeTrail.trace.filter((l) => l.kind === 'scene-event').map((l) => l.name));

// Real touch events through the browser's input pipeline, not synthetic DOM events.
async function swipe(cdp, from, to, steps = 10) {
  const point = (p) => [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point(from) });
  for (let i = 1; i <= steps; ++i) {
    const f = i / steps;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: point({ x: from.x + (to.x - from.x) * f, y: from.y + (to.y - from.y) * f }) });
    // Slow enough that a software-rendered page sees several frames of it.
    await new Promise((r) => setTimeout(r, 40));
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
const tap = (cdp, p) => swipe(cdp, p, p, 1);

async function canvasSize(page) {
  return page.evaluate(() => { const c = document.getElementById('canvas'); return { w: c.width, h: c.height, cw: c.clientWidth, ch: c.clientHeight }; });
}

async function rotate(page, size) {
  await page.setViewportSize(size);
  await until(page, `the canvas at ${size.width}x${size.height}`, (s) => {
    const c = document.getElementById('canvas');
    return c.width === Math.round(s.width * devicePixelRatio) && c.height === Math.round(s.height * devicePixelRatio);
  }, size);
  // Two frames at the new size before a picture.
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
}

test('the game in a phone browser', { timeout: 240000 }, async (t) => {
  assert.ok(existsSync(join(webDir, 'site/badgetrail.wasm')), `no browser build in ${webDir}: run scripts/web.sh`);
  assert.ok(existsSync(chromium), `no Chromium at ${chromium} (apt-get install chromium, or set CHROMIUM)`);
  mkdirSync(shots, { recursive: true });
  const { server, url } = await serve(join(webDir, 'site'));
  const browser = await launcher.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox'] });
  t.after(async () => { await browser.close(); server.close(); });
  const context = await browser.newContext({ viewport: portrait, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  const cdp = await context.newCDPSession(page);
  // The map at the rafting badge, traced; no adverts in the way of the ride.
  const address = `${url}?dev=1&level=3&trace=1&seed=7&ads=off`;

  await t.test('the map draws, high-DPI, in both orientations', async () => {
    await page.goto(address);
    await until(page, 'the first frame', () => badgeTrail.marks.firstFrame !== undefined || badgeTrail.error);
    assert.equal(await page.evaluate(() => badgeTrail.error), null);
    const s = await canvasSize(page);
    assert.deepEqual([s.w, s.h], [portrait.width * 2, portrait.height * 2], 'canvas pixels follow the device pixel ratio');
    assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('canvas')).touchAction), 'none');
    await until(page, 'the travel to the badge', () => badgeTrail.time() > 3.2);
    // The demo advert network runs as natively, every request tagged as directed at children.
    const loads = await page.evaluate(() => badgeTrail.trace.filter((l) => l.kind === 'ad' && /\.load$/.test(l.call || '')));
    assert.ok(loads.length > 0, 'adverts were requested');
    assert.ok(loads.every((l) => l.childDirected === true), JSON.stringify(loads));
    await page.screenshot({ path: join(shots, 'map-portrait.png') });
    await rotate(page, landscape);
    await page.screenshot({ path: join(shots, 'map-landscape.png') });
    await rotate(page, portrait);
  });

  await t.test('tapping play opens the level, and swipes steer the raft', async () => {
    const play = await locate(page, 'PlayButton');
    assert.ok(play, 'the play button is on screen');
    await tap(cdp, play);
    await until(page, 'the raft', () => badgeTrail.locate('RaftStreamer') !== null);
    // The level starts with its camera settling: let it.
    const t0 = await gameTime(page);
    await until(page, 'the ride under way', (t) => badgeTrail.time() > t + 1.5, t0);
    await page.screenshot({ path: join(shots, 'level-portrait.png') });
    const before = await locate(page, 'RaftStreamer');
    const mid = { x: portrait.width * 0.75, y: portrait.height * 0.6 };
    await swipe(cdp, mid, { x: portrait.width * 0.15, y: mid.y });
    const t1 = await gameTime(page);
    await until(page, 'the raft to steer left', (a) => badgeTrail.time() > a.t + 1 && badgeTrail.locate('RaftStreamer') && badgeTrail.locate('RaftStreamer').x < a.x - 10, { t: t1, x: before.x });
    const left = await locate(page, 'RaftStreamer');
    await swipe(cdp, { x: portrait.width * 0.2, y: mid.y }, { x: portrait.width * 0.85, y: mid.y });
    // Back to the right, unless a rock on the left took the raft first.
    const crashed = () => page.evaluate(() => badgeTrail.trace.some((l) => l.kind === 'scene-event' && l.name === 'Collided'));
    await until(page, 'the raft to steer right', (x) => {
      const r = badgeTrail.locate('RaftStreamer');
      return (r && r.x > x + 10) || badgeTrail.trace.some((l) => l.kind === 'scene-event' && l.name === 'Collided');
    }, left.x);
    if (!(await crashed())) assert.ok((await locate(page, 'RaftStreamer')).x > left.x + 10, 'the raft steered right');
    await rotate(page, landscape);
    await page.screenshot({ path: join(shots, 'level-landscape.png') });
    await rotate(page, portrait);
    // Whatever the steering, the ride ends in a crash or at the finish.
    await until(page, 'the ride to end', () => badgeTrail.trace.some((l) => l.kind === 'scene-event' && (l.name === 'Collided' || l.name === 'Finished')), undefined, 90000);
    const events = await sceneEvents(page);
    assert.ok(events.every((n) => n === 'Collided' || n === 'Finished'), `unexpected scene events: ${events}`);
  });

  await t.test('a hidden page pauses without a jump in game time', async () => {
    // As a browser does with a hidden tab: the visibility event, and no animation frames
    // until the page is shown again. Game time must then leave out the hidden stretch.
    const before = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => {
      const seen = (h) => {
        Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
        Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
        document.dispatchEvent(new Event('visibilitychange'));
      };
      const g = badgeTrail.time(), w = performance.now();
      const real = window.requestAnimationFrame, held = [];
      window.requestAnimationFrame = (cb) => { held.push(cb); return 0; };
      seen(true);
      window.showAgain = () => {
        const shown = performance.now();
        seen(false);
        window.requestAnimationFrame = real;
        for (const cb of held.splice(0)) real(cb);
        return shown;
      };
      done({ g, w });
    })));
    await page.waitForTimeout(1500);
    assert.ok((await gameTime(page)) - before.g < 1e-9, 'no game time while hidden');
    const shown = await page.evaluate(() => window.showAgain());
    // The first frame back steps no further than the time since the page showed again.
    const after = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done({ g: badgeTrail.time(), w: performance.now() }))));
    const visibleSeconds = (after.w - shown) / 1000;
    const played = after.g - before.g;
    assert.ok(played > 0, 'the game runs again');
    assert.ok(played <= visibleSeconds + 0.03, `game time jumped: ${played.toFixed(3)} s played in ${visibleSeconds.toFixed(3)} s visible`);
  });

  await t.test('a lost WebGL context pauses the game and the restored one draws on', async () => {
    await page.evaluate(() => { window.lose = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context'); window.lose.loseContext(); });
    await until(page, 'the loss', () => badgeTrail.marks.contextLost !== undefined);
    const a = await gameTime(page);
    await page.waitForTimeout(500);
    assert.ok((await gameTime(page)) - a < 0.05, 'game time ran on without a context');
    await page.evaluate(() => window.lose.restoreContext());
    await until(page, 'the restore', () => badgeTrail.marks.contextRestored !== undefined);
    await until(page, 'the game to run again', (x) => badgeTrail.time() > x + 0.5, a);
    await page.screenshot({ path: join(shots, 'after-context-restore.png') });
    assert.equal(await page.evaluate(() => badgeTrail.error), null);
    // The new context gets the same picture: nothing was given up for the lost one.
    assert.deepEqual(await page.evaluate(() => badgeTrail.log.filter((l) => l.includes('renderer'))), []);
  });

  await t.test('a setting written by the game survives a reload', async () => {
    const value = `ride-${Date.now()}`;
    const flushes = await page.evaluate(() => badgeTrail.flushes);
    await page.evaluate((v) => badgeTrail.setSetting('webCheck', v), value);
    // Each save is flushed to IndexedDB at once, without waiting for the page to close.
    await until(page, 'the flush to IndexedDB', (n) => badgeTrail.flushes > n, flushes);
    await page.reload();
    await until(page, 'the game after the reload', () => badgeTrail.started);
    assert.equal(await page.evaluate(() => badgeTrail.setting('webCheck')), value);
  });

  await t.test('without WebGL 2 the page says so instead of starting', async () => {
    const other = await browser.newContext({ viewport: portrait, isMobile: true, hasTouch: true });
    const p = await other.newPage();
    await p.addInitScript(() => {
      const get = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) { return kind === 'webgl2' ? null : get.call(this, kind, ...rest); };
    });
    await p.goto(url);
    await p.waitForFunction(() => window.badgeTrail && badgeTrail.error, null, { timeout: 10000 });
    assert.match(await p.textContent('#message'), /needs WebGL 2/);
    assert.equal(await p.evaluate(() => typeof window.Module), 'undefined', 'the game was not loaded');
    await other.close();
  });

  assert.deepEqual(problems, []);
});
