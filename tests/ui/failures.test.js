// What the page shows when things go wrong: a failed product, a model the viewer
// cannot read, a file that is missing, a program that stops answering.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness.js');

test('failures the page shows', async (t) => {
  const meshy = await h.startFakeMeshy();
  const program = await h.startProgram({ meshy: meshy.api });
  const browser = await h.launchBrowser();
  t.after(async () => { await browser.close(); await program.stop(); await meshy.stop(); });
  const page = await h.openPage(browser, program);
  await h.setKey(page, meshy.key);
  await meshy.control('stages', { readsPerStage: 1 });
  const photos = h.makePhotos(h.tempDir('zelvori-photos-'));
  let id = '';
  let dir = '';

  await t.test('a failed product shows its reason, and retry takes it to done', async () => {
    await meshy.control('fault', { call: 'task', kind: 'failedTask', message: 'Image quality too low', times: 1 });
    await page.setInputFiles('#picker', [photos.jpeg]);
    await page.click('#convert');
    await page.waitForSelector('#view', { state: 'visible' });
    ({ id, dir } = await page.evaluate(() => S.products.find((p) => p.id === current)));
    await h.waitStatus(page, id, 'failed');
    const reason = await page.evaluate((id) => S.products.find((p) => p.id === id).error, id);
    assert.ok(reason.length > 0);
    await page.waitForSelector('#stage h2:text-is("تعذّر التحويل")');
    assert.equal(await page.textContent('#stage .why'), reason);
    assert.equal(await page.locator(`[data-open="${id}"] .pstatus.failed`).textContent(), 'تعذّر التحويل');
    assert.equal(await page.locator('#side .card').count(), 2, 'what-you-get and remove cards');
    await h.snap(page, 'view-failed');
    await page.click('#stage [data-act=retry]');
    await page.waitForSelector('#stage .ring');
    // Back to the library, so that no viewer reads the model before the next step spoils it.
    await page.click('#back');
    await h.waitStatus(page, id, 'done');
    await page.waitForSelector(`[data-open="${id}"] .pstatus.done`);
  });

  await t.test('a model the viewer cannot read gives its toast', async () => {
    fs.writeFileSync(path.join(dir, 'model.glb'), 'glTF? no');
    await page.click(`[data-open="${id}"]`);
    await h.toastShown(page, 'تعذّر فتح المجسّم في العارض');
    await h.snap(page, 'view-model-unreadable');
  });

  await t.test('asking for a missing file shows the server text', async () => {
    fs.rmSync(path.join(dir, 'model.glb'));
    await page.click('#side [data-act=open][data-what=model]');
    await h.toastShown(page, 'الملف غير موجود بعد.');
  });

  await t.test('a program that stops answering leaves the page as it was', async () => {
    const before = await page.evaluate(() => JSON.stringify(S));
    await program.stop();
    await page.evaluate(() => refresh());
    assert.ok(await page.isVisible('#view'));
    assert.equal(await page.locator('.pcard').count(), 1);
    assert.equal(await page.evaluate(() => JSON.stringify(S)), before);
    assert.deepEqual(page.pageErrors, []);
  });
});
