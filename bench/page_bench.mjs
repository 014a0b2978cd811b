// The page's cost against the native library, in one run:
// - the orientation of an instant and the reduction of a measured pixel, by
//   the same loops (bench/page_bench.h) in the page's WebAssembly core under
//   Node and in the native sunpole_page_bench, taken in turn five times; the
//   medians are printed per item and as ratios;
// - the limb fit of a synthetic 4000 x 3000 photograph, by the same program
//   (bench/limb_fit_bench.cpp) built natively and compiled to WebAssembly
//   and run under Node, FITS fits each, in turn three times; the medians;
// - the time from opening build-web/sunpole.html to a ready page (its body
//   marked data-ready) in headless Chromium, driven by puppeteer-core from
//   page/node_modules (bash tools/install-deps.sh --web): the first opening
//   in a fresh browser, and the median of five more in new tabs.  Measured
//   in the page from the start of its navigation, and in Node from the call
//   that opens it.
//
//   cmake --build --preset default --target sunpole_page_bench sunpole_limb_fit_bench
//   cmake --build --preset web && cmake --build --preset web --target sunpole_limb_fit_bench
//   node bench/page_bench.mjs [ORIENTATIONS [POINTS [FITS]]]
//
// SUNPOLE_WEB_BUILD names another web build folder than build-web (as the
// page built for the packages, build/page-web).
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const orientations = Number(process.argv[2] ?? 20000);
const points = Number(process.argv[3] ?? 200000);
const fits = Number(process.argv[4] ?? 10);
const webBuild = resolve(process.env.SUNPOLE_WEB_BUILD ?? join(root, 'build-web'));
const core = await createRequire(import.meta.url)(join(webBuild, 'sunpole_core.js'))();
const nativeProgram = join(root, 'build', 'sunpole_page_bench');

function nativeRun() {
  const run = spawnSync(nativeProgram, [String(orientations), String(points)]);
  if (run.status !== 0) throw new Error(`${nativeProgram}: ${run.error ?? run.stderr}`);
  const lines = Object.fromEntries(run.stdout.toString().trim().split('\n').map((line) => {
    const [name, sum, seconds] = line.split(' ');
    return [name, { sum: Number(sum), seconds: Number(seconds) }];
  }));
  return lines;
}

function wasmRun() {
  const timed = (loop, count) => {
    const start = performance.now();
    const sum = loop(count);
    return { sum, seconds: (performance.now() - start) / 1000 };
  };
  return {
    orientations: timed(core._sunpole_bench_orientations, orientations),
    points: timed(core._sunpole_bench_points, points),
  };
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const times = { native: { orientations: [], points: [] }, wasm: { orientations: [], points: [] } };
for (let round = 0; round < 5; round += 1) {
  for (const [name, run] of [['native', nativeRun], ['wasm', wasmRun]]) {
    const result = run();
    for (const loop of ['orientations', 'points']) times[name][loop].push(result[loop].seconds);
    if (round === 0) console.log(`${name}: sums ${result.orientations.sum} ${result.points.sum}`);
  }
}
// The same loops over the same inputs: sums that differ beyond the last
// digits mean that the page computes other values, and its times are not
// those of the work measured natively.
const lastRound = { native: nativeRun(), wasm: wasmRun() };
for (const loop of ['orientations', 'points']) {
  const a = lastRound.native[loop].sum, b = lastRound.wasm[loop].sum;
  if (!(Math.abs(a - b) <= 1e-9 * Math.abs(a))) {
    console.log(`WARNING: ${loop}: the page's sum ${b} differs from the native ${a}`);
  }
}
for (const [loop, count] of [['orientations', orientations], ['points', points]]) {
  const nativeUs = (median(times.native[loop]) / count) * 1e6;
  const wasmUs = (median(times.wasm[loop]) / count) * 1e6;
  console.log(`${loop}: native ${nativeUs.toFixed(3)} us, page ${wasmUs.toFixed(3)} us, ratio ${(wasmUs / nativeUs).toFixed(1)}`);
}

// The limb fit: each program prints its fit and "... least T ms, median T ms".
function fitRun(command, args) {
  const run = spawnSync(command, args);
  if (run.status !== 0) throw new Error(`${args.at(-2) ?? command}: ${run.error ?? run.stderr}`);
  const text = run.stdout.toString();
  const median = /median ([0-9.]+) ms/.exec(text);
  if (!median) throw new Error(`${command}: no median in ${text}`);
  return { text: text.trim(), ms: Number(median[1]) };
}
const fitPrograms = {
  native: [join(root, 'build', 'sunpole_limb_fit_bench'), [String(fits)]],
  wasm: [process.execPath, [join(webBuild, 'sunpole_limb_fit_bench.js'), String(fits)]],
};
const fitTimes = { native: [], wasm: [] };
for (let round = 0; round < 3; round += 1) {
  for (const [name, [command, args]] of Object.entries(fitPrograms)) {
    const result = fitRun(command, args);
    fitTimes[name].push(result.ms);
    if (round === 0) console.log(`limb fit, ${name}: ${result.text.split('\n')[0]}`);
  }
}
const nativeFit = median(fitTimes.native);
const wasmFit = median(fitTimes.wasm);
console.log(`limb fit 4000 x 3000: native ${nativeFit.toFixed(1)} ms, page ${wasmFit.toFixed(1)} ms, ratio ${(wasmFit / nativeFit).toFixed(1)}`);

// Opening the page: the time in the page from the start of its navigation
// to the moment its body is marked ready, and in Node from page.goto.
const pageRequire = createRequire(join(root, 'page', 'package.json'));
const { default: puppeteer } = await import(pathToFileURL(pageRequire.resolve('puppeteer-core')).href);
const pageUrl = pathToFileURL(join(webBuild, 'sunpole.html')).href;
const browser = await puppeteer.launch({
  executablePath: process.env.SUNPOLE_CHROMIUM ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-default-apps', '--disable-sync'],
});
async function openPage() {
  const tab = await browser.newPage();
  await tab.evaluateOnNewDocument(() => {
    new MutationObserver((changes, observer) => {
      if (document.body?.dataset.ready === 'true') {
        window.readyAt = performance.now();
        observer.disconnect();
      }
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-ready'] });
  });
  const start = performance.now();
  await tab.goto(pageUrl, { waitUntil: 'load' });
  await tab.waitForFunction(() => window.readyAt !== undefined, { timeout: 20000, polling: 'mutation' });
  const node = performance.now() - start;
  const inPage = await tab.evaluate(() => window.readyAt);
  await tab.close();
  return { node, inPage };
}
try {
  const first = await openPage();
  const again = [];
  for (let round = 0; round < 5; round += 1) again.push(await openPage());
  console.log(`page ready: first opening ${first.inPage.toFixed(0)} ms in the page (${first.node.toFixed(0)} ms from goto), ` +
    `then median ${median(again.map((r) => r.inPage)).toFixed(0)} ms (${median(again.map((r) => r.node)).toFixed(0)} ms from goto)`);
} finally {
  await browser.close();
}
