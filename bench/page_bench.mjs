// The page's cost against the native library, in one run: the orientation
// of an instant and the reduction of a measured pixel, by the same loops
// (bench/page_bench.h) in the page's WebAssembly core under Node and in the
// native sunpole_page_bench, taken in turn five times; the medians are
// printed per item and as ratios.
//
//   cmake --build --preset default --target sunpole_page_bench
//   cmake --build --preset web
//   node bench/page_bench.mjs [ORIENTATIONS [POINTS]]
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const orientations = Number(process.argv[2] ?? 20000);
const points = Number(process.argv[3] ?? 200000);
const core = await createRequire(import.meta.url)(join(root, 'build-web', 'sunpole_core.js'))();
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
for (const [loop, count] of [['orientations', orientations], ['points', points]]) {
  const nativeUs = (median(times.native[loop]) / count) * 1e6;
  const wasmUs = (median(times.wasm[loop]) / count) * 1e6;
  console.log(`${loop}: native ${nativeUs.toFixed(3)} us, page ${wasmUs.toFixed(3)} us, ratio ${(wasmUs / nativeUs).toFixed(1)}`);
}
