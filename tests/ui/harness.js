// Shared pieces of the page tests: the real program started headless in a
// temporary home, headless Chromium on its page, screenshots, test photos.
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const { chromium } = require('playwright-core');

const ARTIFACTS = process.env.ZELVORI3D_ARTIFACTS || path.resolve(__dirname, '../../test-artifacts/ui');
const CHROMIUM = process.env.ZELVORI3D_CHROMIUM || '/usr/bin/chromium';
const CHROMIUM_FLAGS = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--enable-unsafe-swiftshader'];
const DROPPED_ENV = ['DISPLAY', 'WAYLAND_DISPLAY', 'APPDATA', 'USERPROFILE', 'XDG_DATA_HOME', 'XDG_CONFIG_HOME',
  'XDG_DOCUMENTS_DIR', 'XDG_RUNTIME_DIR', 'ZELVORI3D_MESHY'];

function tempDir(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

// Reads the first line of a child's stdout, or fails when it ends first.
function firstLine(child, what) {
  return new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    let err = '';
    child.stderr.on('data', (d) => { err += d; });
    lines.once('line', (line) => { lines.close(); resolve(line.trim()); });
    child.once('exit', (code) => reject(new Error(`${what} ended (${code}) before printing its address: ${err}`)));
  });
}

function stopChild(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    child.once('exit', resolve);
    child.kill('SIGTERM');
  });
}

// The program with its home, data and library folders in a fresh temporary folder.
async function startProgram({ meshy, home = tempDir('zelvori-ui-') } = {}) {
  const bin = process.env.ZELVORI3D_BIN;
  if (!bin) throw new Error('ZELVORI3D_BIN is not set');
  const env = { ...process.env, HOME: home };
  for (const name of DROPPED_ENV) delete env[name];
  if (meshy) env.ZELVORI3D_MESHY = meshy;
  const child = spawn(bin, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
  const url = await firstLine(child, 'zelvori3d');
  if (!/^http:\/\/127\.0\.0\.1:\d+\/\?t=[0-9a-f]{64}$/.test(url)) throw new Error('unexpected address line: ' + url);
  return {
    url,
    origin: new URL(url).origin,
    home,
    libraryDir: path.join(home, 'Documents', 'Zelvori 3D'),
    stop: () => stopChild(child),
  };
}

// The project's fake Meshy server on a free port: it accepts `key` only and
// answers 401 for any other key; `control` drives its faults and pace.
async function startFakeMeshy() {
  const bin = process.env.ZELVORI3D_FAKE_MESHY;
  if (!bin) throw new Error('ZELVORI3D_FAKE_MESHY is not set');
  const key = 'msy_ui_test_key';
  const balance = 740;
  const child = spawn(bin, ['--key', key, '--balance', String(balance)], { stdio: ['ignore', 'pipe', 'pipe'] });
  const api = await firstLine(child, 'fake Meshy');
  if (!/^http:\/\/127\.0\.0\.1:\d+\/openapi\/v1$/.test(api)) throw new Error('unexpected fake Meshy line: ' + api);
  const origin = new URL(api).origin;
  const control = async (route, body = {}) => {
    const res = await fetch(origin + '/control/' + route, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`fake Meshy ${route}: ${res.status} ${await res.text()}`);
  };
  return { api, key, refusedKey: 'msy_not_this_one', balance, control, stop: () => stopChild(child) };
}

async function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, args: CHROMIUM_FLAGS });
}

// A page on the program, signed in through its address; page errors are collected.
async function openPage(browser, program, { width = 1366, height = 860 } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, locale: 'ar' });
  // Every toast ever shown, so a check never races its 2.8 s life.
  await context.addInitScript(() => {
    window.toastLog = [];
    new MutationObserver((changes) => {
      for (const c of changes) {
        for (const n of c.addedNodes) if (n.classList && n.classList.contains('toast')) window.toastLog.push(n.textContent);
      }
    }).observe(document, { childList: true, subtree: true });
  });
  const page = await context.newPage();
  page.pageErrors = [];
  page.on('pageerror', (e) => page.pageErrors.push(e.message));
  await page.goto(program.url);
  await page.waitForFunction(() => !document.querySelector('#setup').hidden || !document.querySelector('#home').hidden);
  await page.evaluate(() => document.fonts.ready);
  return page;
}

async function snap(page, name) {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  await page.screenshot({ path: path.join(ARTIFACTS, name + '.png') });
}

// Texts of every toast shown so far.
function toasts(page) {
  return page.evaluate(() => window.toastLog.slice());
}

// Waits for a toast with this text, shown now or earlier.
async function toastShown(page, text, timeout = 30000) {
  await page.waitForFunction((t) => window.toastLog.includes(t), text, { timeout });
}

// Real photo files made by ffmpeg: a large JPEG, a PNG with transparency, a WebP.
function makePhotos(dir) {
  const ff = (args) => execFileSync('ffmpeg', ['-loglevel', 'error', '-y', ...args]);
  const files = {
    jpeg: path.join(dir, 'red_running-shoe.jpg'),
    png: path.join(dir, 'side view.png'),
    webp: path.join(dir, 'top.webp'),
  };
  ff(['-f', 'lavfi', '-i', 'testsrc2=size=3000x2000:rate=1', '-frames:v', '1', '-q:v', '3', files.jpeg]);
  ff(['-f', 'lavfi', '-i', 'testsrc2=size=900x1200:rate=1', '-vf', 'format=rgba,geq=r=r(X\\,Y):g=g(X\\,Y):b=b(X\\,Y):a=if(lt(X\\,450)\\,255\\,0)',
    '-frames:v', '1', files.png]);
  ff(['-f', 'lavfi', '-i', 'testsrc2=size=1000x1000:rate=1', '-frames:v', '1', files.webp]);
  return files;
}

// Width, height and pixel format of an image or the first video stream, read by ffprobe.
function probe(file) {
  const out = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v:0', '-show_entries',
    'stream=codec_name,width,height,pix_fmt,nb_read_frames,r_frame_rate', '-count_frames', '-of', 'json', file]);
  return JSON.parse(out).streams[0];
}

// Raw RGBA pixels of an image or of a video's first frame, decoded by ffmpeg.
function pixels(file) {
  const { width, height } = probe(file);
  const data = execFileSync('ffmpeg', ['-loglevel', 'error', '-i', file, '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgba', '-'], { maxBuffer: 1 << 30 });
  return { width, height, at: (x, y) => Array.from(data.subarray((y * width + x) * 4, (y * width + x) * 4 + 4)) };
}

const MEDIA = { '.jpg': 'image/jpeg', '.png': 'image/png', '.webp': 'image/webp', '.txt': 'text/plain' };

// Drops files on an element as the browser does when they are dragged from the desktop.
async function dropFiles(page, selector, files) {
  const payload = files.map((f) => ({
    name: path.basename(f), type: MEDIA[path.extname(f)] || '', b64: fs.readFileSync(f).toString('base64'),
  }));
  await page.evaluate(({ selector, payload }) => {
    const dt = new DataTransfer();
    for (const f of payload) {
      dt.items.add(new File([Uint8Array.from(atob(f.b64), (c) => c.charCodeAt(0))], f.name, { type: f.type }));
    }
    const target = document.querySelector(selector);
    for (const type of ['dragenter', 'dragover', 'drop']) {
      target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: dt }));
    }
  }, { selector, payload });
}

// Stores a key through the page's own request function and waits for home.
async function setKey(page, key) {
  await page.evaluate((k) => api('/api/key', { key: k }).then(refresh), key);
  await page.waitForSelector('#home', { state: 'visible' });
}

// Waits until the page's state shows the product with the given status.
async function waitStatus(page, id, status, timeout = 180000) {
  await page.waitForFunction(([id, status]) => {
    const p = S.products.find((x) => x.id === id);
    return p && p.status === status;
  }, [id, status], { timeout, polling: 250 });
}

const NODE_MODULES = path.resolve(__dirname, '../../node_modules');

// Opens a shop page holding `html`, with the public CDN answered from
// node_modules (three.js there is newer than the pinned one, with the same API)
// and every address on shop.example answered with `model`.
async function openShopPage(browser, html, model) {
  const page = await browser.newPage({ viewport: { width: 900, height: 600 } });
  page.pageErrors = [];
  page.on('pageerror', (e) => page.pageErrors.push(e.message));
  await page.route('https://cdn.jsdelivr.net/npm/**', (route) => {
    const file = new URL(route.request().url()).pathname
      .replace(/^\/npm\/three@0\.170\.0\//, 'three/')
      .replace(/^\/npm\/@google\/model-viewer@4\.4\.0\//, '@google/model-viewer/');
    route.fulfill({ path: path.join(NODE_MODULES, file), contentType: 'text/javascript' });
  });
  await page.route('https://shop.example/**', (route) => route.fulfill({ path: model, contentType: 'model/gltf-binary' }));
  await page.route('https://my-shop.example/product', (route) => route.fulfill({
    contentType: 'text/html', body: '<!doctype html><html><body style="margin:0;background:#fff">' + html + '</body></html>',
  }));
  await page.goto('https://my-shop.example/product');
  return page;
}

// Share of an element's pixels that are not white, from a screenshot.
async function inkShare(page, selector) {
  const file = path.join(tempDir('zelvori-shot-'), 'element.png');
  await page.locator(selector).screenshot({ path: file });
  const img = pixels(file);
  let ink = 0;
  for (let y = 0; y < img.height; y += 4) {
    for (let x = 0; x < img.width; x += 4) if (img.at(x, y).slice(0, 3).some((c) => c < 235)) ink++;
  }
  return ink / (Math.ceil(img.height / 4) * Math.ceil(img.width / 4));
}

module.exports = {
  openShopPage, inkShare,
  dropFiles, setKey, waitStatus,
  ARTIFACTS, tempDir, startProgram, startFakeMeshy, launchBrowser, openPage, snap, toasts, toastShown, makePhotos, probe, pixels,
};
