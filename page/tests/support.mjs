// What the page's tests share: the paths of the builds, the native command
// run once on a whole input, and instants spread over the years the page
// is checked for.
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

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
