// What the page's tests share: the paths of the builds, the native command
// run once on a whole input, instants spread over the years the page is
// checked for, and the page opened in headless Chromium.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const sourceDir = resolve(here, '..', '..');
// The web build and the native command: build-web and build of the source
// tree unless SUNPOLE_WEB_BUILD and SUNPOLE_EPHEMERIS name others.
export const webBuild = process.env.SUNPOLE_WEB_BUILD ?? join(sourceDir, 'build-web');
export const nativeCommand = process.env.SUNPOLE_EPHEMERIS ?? join(sourceDir, 'build', 'sunpole-ephemeris');

// The page's core as Node loads it: the factory of sunpole_core.js.
export async function loadNodeCore() {
  const { loadCore } = await import(join(sourceDir, 'page', 'src', 'core.mjs'));
  return loadCore(createRequire(import.meta.url)(join(webBuild, 'sunpole_core.js')));
}

// sunpole-ephemeris ARGS with INPUT on its standard input.
export function native(args, input = '') {
  const run = spawnSync(nativeCommand, args, { input, maxBuffer: 1 << 28 });
  if (run.error) throw run.error;
  return { code: run.status, output: run.stdout.toString('utf8'), error: run.stderr.toString('utf8') };
}

// A fixed sequence of pseudo-random numbers in [0, 1) (a 32-bit linear
// congruential generator), so that every run checks the same instants.
export function sequence(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 4294967296;
  };
}

const two = (n) => String(n).padStart(2, '0');

// Count instant texts from FirstYear to LastYear in the forms the command
// takes: a date alone, minutes, seconds, a fraction of 1 to 9 digits, with
// Z, an offset (+05:30, -0800, +01) or none.
export function instantTexts(count, firstYear, lastYear, seed = 20240501) {
  const random = sequence(seed);
  const pick = (n) => Math.floor(random() * n);
  const texts = [];
  for (let k = 0; k < count; k += 1) {
    const year = firstYear + pick(lastYear - firstYear + 1);
    const date = `${year}-${two(1 + pick(12))}-${two(1 + pick(28))}`;
    const form = pick(6);
    if (form === 0) {
      texts.push(date);
      continue;
    }
    let time = `T${two(pick(24))}:${two(pick(60))}`;
    if (form >= 2) time += `:${two(pick(60))}`;
    if (form >= 3) time += `.${String(pick(1e9)).padStart(9, '0').slice(0, 1 + pick(9))}`;
    const zone = ['Z', '', `+${two(pick(14))}:${two(pick(60))}`, `-${two(pick(12))}${two(pick(60))}`, `+${two(pick(12))}`][pick(5)];
    texts.push(date + time + zone);
  }
  return texts;
}

// ---------------------------------------------------------------- the browser

// The page as the browser opens it, from file://.
export const pageUrl = pathToFileURL(join(webBuild, 'sunpole.html')).href;

// What the page may load: itself, and data: and blob: URLs (its modules,
// its WebAssembly, the user's pictures).
export const allowedUrl = (url) => url === pageUrl || url.startsWith('data:') || url.startsWith('blob:');

// Launches headless Chromium (the system's /usr/bin/chromium, or
// SUNPOLE_CHROMIUM) and opens the page in a window of Viewport, its
// downloads into Downloads when given.  Every request is recorded in
// requests and only those of allowedUrl go through; console errors and
// warnings, uncaught exceptions and failed requests go to problems.
//
// Each test file launches its own browser in its before() and closes it in
// its after(): node --test runs every file in a process of its own, so a
// browser cannot be shared between files, and one shared between the
// suites of a file would be closed under the others by the first suite's
// after().
export async function openPage({ viewport = null, downloads = null } = {}) {
  const { default: puppeteer } = await import('puppeteer-core');
  const browser = await puppeteer.launch({
    executablePath: process.env.SUNPOLE_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    // No sandbox: the tests may run as root (CI containers).
    args: ['--no-sandbox', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-default-apps', '--disable-sync'],
  });
  const requests = [];
  const problems = [];
  try {
    const page = await browser.newPage();
    if (viewport) await page.setViewport(viewport);
    await page.setRequestInterception(true);
    page.on('request', (request) => {
      const url = request.url();
      requests.push(url);
      if (allowedUrl(url)) request.continue();
      else request.abort();
    });
    page.on('console', (message) => {
      if (message.type() === 'error' || message.type() === 'warn') problems.push(`console ${message.type()}: ${message.text()}`);
    });
    page.on('pageerror', (error) => problems.push(`uncaught: ${error.message}`));
    page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
    if (downloads) {
      const session = await page.createCDPSession();
      await session.send('Page.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
    }
    await page.goto(pageUrl, { waitUntil: 'load' });
    // The core's WebAssembly is compiled as the page opens: slow on a loaded
    // machine, and a before() that throws shows as every test of its file
    // "cancelled".
    await page.waitForSelector('body[data-ready="true"]', { timeout: 60000 });
    return { browser, page, requests, problems, outside: () => requests.filter((url) => !allowedUrl(url)) };
  } catch (error) {
    await browser.close();
    throw error;
  }
}
