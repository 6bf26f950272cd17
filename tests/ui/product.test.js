// One product from real photos to store photos, video and shop code, through the page only.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');

const NAME = 'حذاء "سريع" & <b>خفيف</b>';
const VIEWS = ['01-front', '02-front-right', '03-right', '04-back-right', '05-back', '06-back-left', '07-left', '08-front-left'];

test('a product from photos to store files', async (t) => {
  const meshy = await h.startFakeMeshy();
  const program = await h.startProgram({ meshy: meshy.api });
  const browser = await h.launchBrowser();
  t.after(async () => { await browser.close(); await program.stop(); await meshy.stop(); });
  const page = await h.openPage(browser, program);
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: program.origin });
  await h.setKey(page, meshy.key);
  const photos = h.makePhotos(h.tempDir('zelvori-photos-'));
  const notImage = path.join(h.tempDir('zelvori-text-'), 'notes.txt');
  fs.writeFileSync(notImage, 'not a photo');
  let id = '';
  let dir = '';
  const slotImages = () => page.locator('#slots .slot.full img').evaluateAll((imgs) => imgs.map((i) => i.src));

  await t.test('the form keeps four photos, names itself from the first file, and shifts on removal', async () => {
    await page.setInputFiles('#picker', [photos.jpeg, photos.png, photos.webp, photos.jpeg, photos.png, photos.webp]);
    await page.waitForFunction(() => photos.length === 4);
    assert.ok((await h.toasts(page)).includes('4 صور كحدّ أقصى'));
    assert.equal(await page.inputValue('#name'), 'red running shoe');
    assert.equal(await page.isEnabled('#convert'), true);
    const before = await slotImages();
    await page.click('#slots .slot >> nth=0 >> .rm');
    assert.deepEqual(await slotImages(), before.slice(1));
    assert.deepEqual(await page.locator('#slots .slot .tag, #slots .slot .lab').allTextContents(), ['أمام', 'خلف', 'يمين', 'يسار']);
    while (await page.locator('#slots .rm').count()) await page.click('#slots .rm >> nth=0');
    assert.equal(await page.isEnabled('#convert'), false);
    await h.dropFiles(page, '#drop', [notImage]);
    assert.equal(await page.evaluate(() => photos.length), 0);
  });

  await t.test('two drops at once never hold more than four photos', async () => {
    const b64 = [photos.jpeg, photos.png, photos.webp].map((f) => fs.readFileSync(f).toString('base64'));
    const held = await page.evaluate(async (b64) => {
      const files = () => b64.map((b, i) => new File([Uint8Array.from(atob(b), (c) => c.charCodeAt(0))], i + '.png', { type: 'image/png' }));
      await Promise.all([addFiles(files()), addFiles(files())]);
      return photos.length;
    }, b64);
    assert.equal(held, 4);
    assert.equal(await page.locator('#slots .slot.full').count(), 4);
    while (await page.locator('#slots .rm').count()) await page.click('#slots .rm >> nth=0');
    await page.fill('#name', '');
  });

  await t.test('dropped photos are scaled, sent and followed in the product view', async () => {
    await page.fill('#name', NAME);
    await h.dropFiles(page, '.tips', [photos.jpeg, photos.png, photos.webp]);
    await page.waitForFunction(() => photos.length === 3);
    assert.equal(await page.locator('#drop.over').count(), 0);
    assert.equal(await page.inputValue('#name'), NAME);
    await page.click('#quality [data-q=high]');
    await h.snap(page, 'home-photos');
    await page.click('#convert');
    await page.waitForSelector('#view', { state: 'visible' });
    assert.ok((await h.toasts(page)).includes('بدأ التحويل! عادة يأخذ 2 إلى 5 دقائق'));
    assert.equal(await page.textContent('#vname'), NAME);
    ({ id, dir } = await page.evaluate(() => S.products.find((p) => p.id === current)));
    const stored = await page.evaluate((id) => S.products.find((p) => p.id === id), id);
    assert.equal(stored.name, NAME);
    assert.equal(stored.high, true);
    assert.deepEqual(stored.photos, ['1.jpeg', '2.png', '3.jpeg']);
    const sizes = stored.photos.map((n) => h.probe(path.join(dir, 'photos', n)));
    assert.deepEqual(sizes.map((s) => [s.width, s.height]), [[2048, 1365], [900, 1200], [1000, 1000]]);
    assert.equal(h.pixels(path.join(dir, 'photos', '2.png')).at(800, 10)[3], 0, 'PNG keeps its transparency');
    assert.ok(await page.isVisible('#stage .ring'));
    assert.ok(await page.isVisible('text=يمكنك إغلاق هذه الصفحة أو إضافة منتجات أخرى، وسيكمل في الخلفية. يكمل حتى لو أغلقت البرنامج وفتحته لاحقًا.'));
    await h.snap(page, 'view-waiting');
  });

  await t.test('the library card shows the name escaped, status and bar', async () => {
    await page.keyboard.press('Escape');
    await page.waitForSelector('#view', { state: 'hidden' });
    const card = page.locator(`[data-open="${id}"]`);
    assert.equal(await card.locator('.pname').textContent(), NAME);
    assert.equal(await card.locator('.pname b').count(), 0);
    assert.equal(await page.textContent('#count'), '1 منتج');
    await h.snap(page, 'home-library');
    await card.click();
    await page.waitForSelector('#view', { state: 'visible' });
  });

  await t.test('the view switches to the 3D viewer when the product is done', async () => {
    await h.waitStatus(page, id, 'done');
    await page.waitForFunction(() => document.querySelector('#mv') && document.querySelector('#mv').loaded, null, { timeout: 60000 });
    const opaque = await page.evaluate(async () => {
      const blob = await document.querySelector('#mv').toBlob({ idealAspect: false });
      const bmp = await createImageBitmap(blob);
      const g = new OffscreenCanvas(bmp.width, bmp.height).getContext('2d');
      g.drawImage(bmp, 0, 0);
      return g.getImageData(0, 0, bmp.width, bmp.height).data.filter((v, i) => i % 4 === 3 && v > 0).length;
    });
    assert.ok(opaque > 1000, 'the viewer draws the model');
    assert.equal(await page.locator('.card.pcard .b3d:visible').count(), 1);
    assert.equal(await page.locator(`[data-open="${id}"] .pstatus`).textContent(), '✓ جاهز');
    assert.equal(await page.textContent('#side [data-act=shots]'), 'التقط الصور');
    await page.waitForTimeout(1000);
    await h.snap(page, 'view-done');
  });

  await t.test('store photos: 16 files in order, transparent PNG and JPEG on white', async () => {
    await page.click('#side [data-act=shots]');
    await page.waitForSelector('#stage .cap-overlay');
    await page.keyboard.press('Escape');
    await page.click('#back');
    await h.snap(page, 'capture-photos');
    await page.waitForFunction(() => !busyCapture, null, { timeout: 300000 });
    assert.ok(await page.isVisible('#view'), 'Escape and back wait for the capture');
    assert.ok((await h.toasts(page)).includes('✓ حُفظت 16 صورة في مجلد المنتج'), (await h.toasts(page)).join());
    const names = VIEWS.flatMap((v) => [v + '.png', v + '-white.jpg']);
    assert.deepEqual(await page.evaluate((id) => S.products.find((p) => p.id === id).shots, id), names);
    for (const v of VIEWS) {
      const png = h.pixels(path.join(dir, 'store-photos', v + '.png'));
      const jpg = h.pixels(path.join(dir, 'store-photos', v + '-white.jpg'));
      assert.equal(png.at(2, 2)[3], 0, v + '.png corner is transparent');
      assert.equal(png.at(png.width >> 1, png.height >> 1)[3], 255, v + '.png centre is the model');
      assert.ok(jpg.at(2, 2).slice(0, 3).every((c) => c >= 250), v + '-white.jpg corner is white');
      assert.deepEqual([jpg.width, jpg.height], [png.width, png.height]);
    }
    assert.equal(await page.locator('#side .gallery img').count(), 8);
    assert.equal(await page.textContent('#side [data-act=shots]'), 'أعد التصوير');
    await h.snap(page, 'view-photos');
  });

  await t.test('video: 1080 square on the chosen background, playable', async () => {
    await page.click('.sw[data-bg="#1d1f22"]');
    await page.click('#side [data-act=video]');
    await page.waitForSelector('#stage .cap-overlay');
    await h.snap(page, 'capture-video');
    await page.waitForFunction(() => !busyCapture, null, { timeout: 600000 });
    const said = await h.toasts(page);
    const file = await page.evaluate((id) => S.products.find((p) => p.id === id).video, id);
    assert.ok(['video-360.mp4', 'video-360.webm'].includes(file), file);
    assert.ok(said.includes(file.endsWith('.mp4') ? '✓ حُفظ الفيديو MP4' : '✓ حُفظ الفيديو (WebM)'), said.join());
    const video = h.probe(path.join(dir, file));
    assert.deepEqual([video.width, video.height], [1080, 1080]);
    if (file.endsWith('.mp4')) assert.equal(video.nb_read_frames, '180');
    const corner = h.pixels(path.join(dir, file)).at(8, 8);
    assert.ok([29, 31, 34].every((c, i) => Math.abs(corner[i] - c) <= 8), 'dark background: ' + corner);
    await page.waitForFunction(() => { const v = document.querySelector('#side video'); return v && v.readyState >= 2; });
    await h.snap(page, 'view-video');
  });

  await t.test('embed dialog: snippet, kinds, fields kept, copy, Escape closes only the dialog', async () => {
    await page.click('#side [data-act=embed]');
    const code = () => page.textContent('#code');
    assert.equal(await code(), [
      '<script type="module" src="https://cdn.jsdelivr.net/npm/@google/model-viewer@4.4.0/dist/model-viewer.min.js"></script>',
      '<model-viewer src="https://your-shop.example/files/model.glb" alt="حذاء &quot;سريع&quot; &amp; &lt;b&gt;خفيف&lt;/b&gt;"',
      '  ar ar-modes="webxr scene-viewer quick-look" camera-controls auto-rotate',
      '  shadow-intensity="1" environment-image="neutral" touch-action="pan-y"',
      '  style="width:100%;height:480px;background:#ffffff;border-radius:12px">',
      '</model-viewer>',
    ].join('\n'));
    await page.fill('#glbUrl', ' https://shop.example/m.glb ');
    await page.fill('#usdzUrl', 'https://shop.example/m.usdz');
    assert.ok((await code()).includes('<model-viewer src="https://shop.example/m.glb" ios-src="https://shop.example/m.usdz" alt='));
    await h.snap(page, 'embed');
    await page.click('#kind [data-kind=three]');
    assert.equal(await page.isVisible('#usdzUrl'), false);
    const three = await code();
    assert.ok(three.startsWith('<div id="product-3d" style="width:100%;height:480px"></div>'));
    assert.ok(three.includes('"three":"https://cdn.jsdelivr.net/npm/three@0.170.0/build/three.module.js"'));
    assert.ok(three.includes('"three/addons/":"https://cdn.jsdelivr.net/npm/three@0.170.0/examples/jsm/"'));
    assert.ok(three.includes("new GLTFLoader().load('https://shop.example/m.glb'"));
    assert.ok(!three.includes('usdz'));
    await page.keyboard.press('Escape');
    assert.equal(await page.isVisible('#embed'), false);
    assert.ok(await page.isVisible('#view'), 'the product view stays open');
    await page.click('#side [data-act=embed]');
    assert.equal(await page.isVisible('#usdzUrl'), false, 'the kind is kept');
    await page.click('#kind [data-kind=mv]');
    assert.equal(await page.inputValue('#usdzUrl'), 'https://shop.example/m.usdz');
    await page.click('#copy');
    await h.toastShown(page, '✓ نُسخ الكود');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), await code());
    await page.click('#closeEmbed');
  });

  await t.test('both snippets show the model on a shop page', async () => {
    const snippets = await page.evaluate(() => ({ mv: snippet('mv'), three: snippet('three') }));
    const shops = {
      mv: { box: 'model-viewer', ready: () => document.querySelector('model-viewer').loaded },
      three: { box: '#product-3d', ready: () => !!document.querySelector('#product-3d canvas') },
    };
    for (const [kind, { box, ready }] of Object.entries(shops)) {
      const shop = await h.openShopPage(browser, snippets[kind], path.join(dir, 'model.glb'));
      await shop.waitForFunction(ready, null, { timeout: 60000 });
      await shop.waitForFunction(() => new Promise((r) => setTimeout(r, 1500, true)));
      await h.snap(shop, 'shop-' + kind);
      assert.ok(await h.inkShare(shop, box) > 0.02, kind + ' draws the model');
      assert.deepEqual(shop.pageErrors, [], kind);
      await shop.close();
    }
  });

  await t.test('a narrow window puts the side panel under the viewer', async () => {
    await page.setViewportSize({ width: 960, height: 860 });
    const [stage, side] = await Promise.all(['#stage', '#side'].map((s) => page.locator(s).boundingBox()));
    assert.ok(side.y >= stage.y + stage.height - 1);
    assert.ok(side.width > 860, 'the side panel takes the whole width');
    await h.snap(page, 'view-narrow');
    await page.setViewportSize({ width: 1366, height: 860 });
  });

  await t.test('rename through the input box, then remove closes the view and keeps the files', async () => {
    await page.click('#side [data-act=rename]');
    assert.equal(await page.inputValue('#askInput'), NAME);
    await page.fill('#askInput', 'حذاء أحمر');
    await page.press('#askInput', 'Enter');
    await page.waitForFunction(() => document.querySelector('#vname').textContent === 'حذاء أحمر');
    await page.click('#side [data-act=remove]');
    assert.equal(await page.textContent('#askText'), 'حذف المنتج من القائمة؟ ملفاته تبقى في مجلد المستندات.');
    await page.keyboard.press('Escape');
    assert.ok(await page.isVisible('#view'), 'cancelled: nothing removed');
    await page.click('#side [data-act=remove]');
    await page.click('#ask [value=ok]');
    await page.waitForSelector('#view', { state: 'hidden' });
    await page.waitForSelector('#empty', { state: 'visible' });
    assert.equal(await page.locator('.pcard').count(), 0);
    assert.ok(fs.existsSync(path.join(dir, 'model.glb')));
  });

  await t.test('a narrow window stacks the form', async () => {
    await page.setViewportSize({ width: 820, height: 900 });
    const [photosCol, formCol] = await Promise.all(['.photos-col', '.form-col'].map((s) => page.locator(s).boundingBox()));
    assert.ok(formCol.y > photosCol.y + photosCol.height - 1);
    await h.snap(page, 'home-narrow');
    assert.deepEqual(page.pageErrors, []);
  });
});
