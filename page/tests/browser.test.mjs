// The page in headless Chromium (the system's /usr/bin/chromium, or
// SUNPOLE_CHROMIUM), opened from file:// and driven through the keyboard:
// its orientation equals the command's, and nothing leaves the page.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { after, before, describe, test } from 'node:test';

import puppeteer from 'puppeteer-core';

import { instantTexts, native, webBuild } from './support.mjs';

const pageUrl = pathToFileURL(join(webBuild, 'sunpole.html')).href;
let browser;
let page;
const requests = [];
const problems = [];

before(async () => {
  browser = await puppeteer.launch({
    executablePath: process.env.SUNPOLE_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    // No sandbox: the tests may run as root (CI containers).
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-default-apps', '--disable-sync'],
  });
  page = await browser.newPage();
  await page.setRequestInterception(true);
  // Every request of the page is recorded; only the page itself and data:
  // and blob: URLs may go through.
  page.on('request', (request) => {
    const url = request.url();
    requests.push(url);
    if (url === pageUrl || url.startsWith('data:') || url.startsWith('blob:')) request.continue();
    else request.abort();
  });
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') problems.push(`console ${message.type()}: ${message.text()}`);
  });
  page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
  await page.goto(pageUrl, { waitUntil: 'load' });
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 });
});

after(async () => {
  await browser?.close();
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
    const outside = requests.filter((url) => !(url === pageUrl || url.startsWith('data:') || url.startsWith('blob:')));
    assert.deepEqual(outside, []);
    assert.deepEqual(problems, []);
    assert.ok(requests.includes(pageUrl));
  });
});
