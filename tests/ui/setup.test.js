// Key setup on a fresh program: setup screen, refusals, acceptance, replacing the key.
'use strict';

const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./harness.js');

test('key setup', async (t) => {
  const meshy = await h.startFakeMeshy();
  const program = await h.startProgram({ meshy: meshy.api });
  const browser = await h.launchBrowser();
  t.after(async () => { await browser.close(); await program.stop(); await meshy.stop(); });
  const page = await h.openPage(browser, program);

  await t.test('a new user sees only the setup screen, right to left in Plex Arabic', async () => {
    assert.equal(await page.getAttribute('html', 'dir'), 'rtl');
    assert.equal(await page.getAttribute('html', 'lang'), 'ar');
    assert.equal(await page.title(), 'Zelvori 3D');
    assert.ok(await page.isVisible('text=مرحبًا! حوّل صور منتجاتك إلى مجسّمات 3D'));
    for (const hidden of ['#home', '#chip', '#openOut', '#settings', '#keyBack']) {
      assert.equal(await page.isVisible(hidden), false, hidden);
    }
    const faces = await page.evaluate(() => [...document.fonts]
      .filter((f) => f.status === 'loaded').map((f) => f.family.replace(/"/g, '') + ' ' + f.weight));
    assert.ok(faces.includes('IBM Plex Sans Arabic 700'), faces.join(', '));
    assert.ok(faces.includes('IBM Plex Sans Arabic 400'), faces.join(', '));
    await h.snap(page, 'setup');
  });

  await t.test('link buttons open their page through the program', async () => {
    const sent = page.waitForRequest((r) => r.url().endsWith('/api/external'));
    await page.click('text=افتح صفحة مفاتيح API');
    assert.deepEqual(JSON.parse((await sent).postData()), { URL: 'https://www.meshy.ai/settings/api' });
  });

  await t.test('a refused key shows the reason in red and stays on setup', async () => {
    const cases = [
      ['sk-123', 'مفتاح Meshy يبدأ بـ msy_ . انسخه من صفحة API في حسابك على Meshy.'],
      [meshy.refusedKey, 'مفتاح Meshy غير صحيح أو انتهت صلاحيته. افتح الإعدادات وألصق مفتاحًا جديدًا.'],
    ];
    for (const [key, reason] of cases) {
      await page.fill('#key', key);
      await page.click('#saveKey');
      await page.waitForFunction((r) => document.querySelector('#keyMsg').textContent === r, reason);
      assert.equal(await page.getAttribute('#keyMsg', 'class'), 'msg err');
      assert.equal(await page.isEnabled('#saveKey'), true);
      assert.equal(await page.isVisible('#home'), false);
    }
    await h.snap(page, 'setup-refused');
  });

  await t.test('an accepted key (Enter in the field) opens home with the balance', async () => {
    await page.fill('#key', '  ' + meshy.key + '  ');
    await page.press('#key', 'Enter');
    await page.waitForSelector('#home', { state: 'visible' });
    assert.ok((await h.toasts(page)).includes('تم! رصيدك في Meshy: ' + meshy.balance));
    assert.equal(await page.textContent('#chip'), 'رصيد Meshy: ' + meshy.balance);
    assert.equal(await page.inputValue('#key'), '');
    assert.ok(await page.isVisible('text=لا توجد منتجات بعد. ابدأ بسحب صور منتجك في الأعلى.'));
    await h.snap(page, 'home-empty');
  });

  await t.test('settings asks for a new key and back returns home', async () => {
    await page.click('#settings');
    assert.ok(await page.isVisible('#setup'));
    assert.equal(await page.textContent('#keyMsg'), 'ألصق مفتاحًا جديدًا ليحلّ محلّ المفتاح الحالي.');
    await page.click('#keyBack');
    assert.ok(await page.isVisible('#home'));
    assert.equal(await page.isVisible('#setup'), false);
  });

  await t.test('a reload keeps nothing but what the program holds', async () => {
    await page.reload();
    await page.waitForSelector('#home', { state: 'visible' });
    assert.equal(await page.textContent('#chip'), 'رصيد Meshy: ' + meshy.balance);
  });
});
