// The home page with a library of 200 products while it polls every 2 s
// (five products stay in flight), in headless Chromium: time spent redrawing
// per poll, long main-thread tasks, and the longest gap between frames while
// the grid scrolls.
//
//   ZELVORI3D_BIN=build/src/zelvori3d ZELVORI3D_FAKE_MESHY=build/tests/fake_meshy/fake_meshy \
//     node bench/library_page_bench.js
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const h = require('../tests/ui/harness.js');

const DONE = 195;
const IN_FLIGHT = 5;
const WATCH_MS = 30000;

// Finished products written straight into the saved library, each with a preview.
function writeLibrary(home, preview) {
  const dataDir = path.join(home, '.local', 'share', 'Zelvori3D');
  const libraryDir = path.join(home, 'Documents', 'Zelvori 3D');
  fs.mkdirSync(dataDir, { recursive: true });
  const list = [];
  for (let i = 0; i < DONE; i++) {
    const id = i.toString(16).padStart(16, '0');
    const dir = path.join(libraryDir, `منتج رقم ${i} - ${id.slice(-6)}`);
    fs.mkdirSync(dir, { recursive: true });
    fs.copyFileSync(preview, path.join(dir, 'preview.png'));
    list.push({
      id, name: `منتج رقم ${i}`, created: '2025-03-07T14:05:09.123+03:00', dir, photos: null, high: false,
      status: 'done', progress: 100, queue: 0, credits: 20, shots: null, video: '',
    });
  }
  fs.writeFileSync(path.join(dataDir, 'products.json'), JSON.stringify(list, null, 1));
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : 0;
}

async function main() {
  const home = h.tempDir('zelvori-bench-');
  const photos = h.makePhotos(h.tempDir('zelvori-bench-photos-'));
  writeLibrary(home, photos.png);
  const meshy = await h.startFakeMeshy();
  await meshy.control('stages', { readsPerStage: 1000000 });
  const program = await h.startProgram({ meshy: meshy.api, home });
  const browser = await h.launchBrowser();
  try {
    const page = await h.openPage(browser, program);
    await h.setKey(page, meshy.key);
    const photo = 'data:image/png;base64,' + fs.readFileSync(photos.png).toString('base64');
    for (let i = 0; i < IN_FLIGHT; i++) {
      await page.evaluate((p) => api('/api/products', { name: 'قيد التحويل', photos: [p], high: false }), photo);
    }
    await page.evaluate(() => refresh());
    const count = await page.evaluate(() => S.products.length);
    const flying = await page.evaluate(() => S.products.filter((p) => p.status !== 'done').length);

    const result = await page.evaluate(async (watchMs) => {
      const redraws = [];
      const original = window.render;
      window.render = function () {
        const t0 = performance.now();
        original();
        redraws.push(performance.now() - t0);
      };
      const longTasks = [];
      new PerformanceObserver((list) => { for (const e of list.getEntries()) longTasks.push(e.duration); })
        .observe({ type: 'longtask', buffered: false });
      let last = performance.now();
      let worstGap = 0;
      let frames = 0;
      const end = last + watchMs;
      await new Promise((resolve) => {
        const tick = (now) => {
          worstGap = Math.max(worstGap, now - last);
          last = now;
          frames++;
          window.scrollBy(0, (frames % 240) < 120 ? 12 : -12);
          if (now < end) requestAnimationFrame(tick); else resolve();
        };
        requestAnimationFrame(tick);
      });
      window.render = original;
      return { redraws, longTasks, worstGap, frames };
    }, WATCH_MS);

    console.log(`library: ${count} products, ${flying} in flight; watched ${WATCH_MS / 1000} s while scrolling`);
    console.log(`redraws: ${result.redraws.length}, median ${median(result.redraws).toFixed(2)} ms, ` +
      `worst ${Math.max(0, ...result.redraws).toFixed(2)} ms`);
    console.log(`long tasks (over 50 ms): ${result.longTasks.length}` +
      (result.longTasks.length ? `, worst ${Math.max(...result.longTasks).toFixed(0)} ms` : ''));
    console.log(`frames: ${result.frames} (${(result.frames / (WATCH_MS / 1000)).toFixed(0)}/s), ` +
      `longest gap ${result.worstGap.toFixed(0)} ms`);
  } finally {
    await browser.close();
    await program.stop();
    await meshy.stop();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
