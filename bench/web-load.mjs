// Page load to the interactive map in Debian's Chromium from 127.0.0.1, in milliseconds from
// the navigation's start: download (the data's last byte), compile (the runtime is ready),
// set-up (the game's first scene is loading), first frame. The best of N loads; over 1000 ms
// to the first frame fails.
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { serve } from '../scripts/serve-web.mjs';

const webDir = resolve(process.env.BADGETRAIL_WEB_DIR || 'build-web');
const require = createRequire(join(webDir, 'deps/node/package.json'));
const { chromium } = require('playwright-core');
const runs = Number(process.argv[2] || 3);
const { server, url } = await serve(join(webDir, 'site'));
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/lib/chromium/chromium', headless: true, args: ['--no-sandbox', ...(process.env.CHROMIUM_ARGS || '').split(' ').filter(Boolean)] });
let best = null;
let phases = null;
try {
  for (let i = 0; i < runs; ++i) {
    // A fresh context each time: nothing cached, as on a first visit.
    const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.badgeTrail && (badgeTrail.marks.firstFrame !== undefined || badgeTrail.error), null, { timeout: 20000 });
    const m = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      const data = performance.getEntriesByType('resource').filter((r) => /badgetrail\.(data|wasm|js)$/.test(r.name));
      const downloaded = Math.max(...data.map((r) => r.responseEnd));
      return { download: downloaded, compile: badgeTrail.marks.compiled, setUp: badgeTrail.marks.setUp, firstFrame: badgeTrail.marks.firstFrame, html: nav.responseEnd };
    });
    await context.close();
    if (!best || m.firstFrame < best.firstFrame) best = m;
  }
  // One more load, profiled, for the player's own phases inside set-up and the first frame.
  const context = await browser.newContext({ viewport: { width: 360, height: 640 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const page = await context.newPage();
  await page.goto(url + '?profile=1&trace=1');
  await page.waitForFunction(() => window.badgeTrail && (badgeTrail.marks.firstFrame !== undefined || badgeTrail.error), null, { timeout: 20000 });
  phases = await page.evaluate(() => {
    const sums = {};
    for (const j of badgeTrail.trace.filter((l) => l.kind === 'timing')) {
      const key = j.what === 'start-up' ? j.name : j.what + 's (sum)';
      sums[key] = (sums[key] || 0) + j.ms;
    }
    return sums;
  });
  await context.close();
} finally {
  await browser.close();
  server.close();
}
const f = (x) => `${x.toFixed(0)} ms`;
console.log(`page load to the interactive map (best of ${runs}): ${f(best.firstFrame)}`);
console.log(`  download done ${f(best.download)}, compiled ${f(best.compile)}, set up ${f(best.setUp)}, first frame ${f(best.firstFrame)}`);
console.log(`  split: download ${f(best.download)}, compile ${f(best.compile - best.download)}, set-up ${f(best.setUp - best.compile)}, first frame ${f(best.firstFrame - best.setUp)}`);
if (phases) console.log('  the player, profiled once: ' + Object.entries(phases).map(([k, v]) => `${k} ${v.toFixed(0)} ms`).join(', '));
if (best.firstFrame > 1000) { console.log('over budget: more than 1000 ms to the interactive map'); process.exit(1); }
