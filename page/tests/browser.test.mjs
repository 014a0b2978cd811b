// The page in headless Chromium (the system's /usr/bin/chromium, or
// SUNPOLE_CHROMIUM), opened from file:// and driven through the keyboard:
// its orientation equals the command's, and nothing leaves the page.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { instantTexts, native, openPage, pageUrl } from './support.mjs';

let opened;
let page;

before(async () => {
  opened = await openPage();
  page = opened.page;
});

after(async () => {
  await opened?.browser.close();
});

// Types Text into #instant as a user does, replacing what was there.
async function typeInstant(text) {
  await page.click('#instant', { clickCount: 3 });
  await page.keyboard.press('Backspace');
  await page.type('#instant', text);
}

async function shownOrientation() {
  return page.$eval('#orientation', (element) => ({
    instant: element.dataset.instant, p: element.dataset.p, b0: element.dataset.b0,
    l0: element.dataset.l0, rotation: element.dataset.rotation,
  }));
}

describe('the page in Chromium', () => {
  test('the orientation of typed instants is the command\'s', async () => {
    const texts = ['2024-05-01T12:00Z', '1900-01-01', '2100-12-31T23:59:59.999999999-1200',
      ...instantTexts(20, 1900, 2100, 7)];
    const rows = native(['--no-header', ...texts]).output.trimEnd().split('\n');
    for (const [k, text] of texts.entries()) {
      await typeInstant(text);
      const [instant, , p, b0, l0, rotation] = rows[k].split('\t');
      assert.deepEqual(await shownOrientation(), { instant, p, b0, l0, rotation }, `typed ${text}`);
    }
  });

  test('a text that is no instant shows the command\'s message, and the page goes on', async () => {
    await typeInstant('2024-05-01T12:00Z');
    const good = await shownOrientation();
    // One more key makes it no instant.
    await page.type('#instant', '9');
    const message = native(['--', '2024-05-01T12:00Z9']).error.trimEnd();
    assert.match(message, /^sunpole-ephemeris: 2024-05-01T12:00Z9: /);
    assert.equal(await page.$eval('#instant-problem', (e) => (e.hidden ? '' : e.textContent)), message);
    assert.equal(await page.$eval('#instant', (e) => e.getAttribute('aria-invalid')), 'true');
    // What was shown stays.
    assert.deepEqual(await shownOrientation(), good);
    await page.keyboard.press('Backspace');
    assert.equal(await page.$eval('#instant-problem', (e) => e.hidden), true);
    assert.deepEqual(await shownOrientation(), good);
    // An empty field shows nothing (no attribute is left; the values the
    // page hands back leave out those that are missing).
    await typeInstant('');
    assert.deepEqual(await shownOrientation(), {});
  });

  test('"now" shows the present instant', async () => {
    const start = Date.now();
    await typeInstant('now');
    const shown = Date.parse((await shownOrientation()).instant);
    assert.ok(shown >= start - 1000 && shown <= Date.now() + 1000, `${shown} against ${start}`);
  });

  test('the page states in its policy that it loads nothing', async () => {
    const policy = await page.$eval('meta[http-equiv="Content-Security-Policy"]', (e) => e.content);
    assert.match(policy, /default-src 'none'/);
    assert.doesNotMatch(policy, /https?:|\*/);
  });

  test('no request left the page, and no error or warning was logged', () => {
    assert.deepEqual(opened.outside(), []);
    assert.deepEqual(opened.problems, []);
    assert.ok(opened.requests.includes(pageUrl));
  });
});
