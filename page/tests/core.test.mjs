// The page's WebAssembly core against the native command: the same texts
// for the same input.  Run with node --test after the web and the default
// builds.
import assert from 'node:assert/strict';
import { before, describe, test } from 'node:test';

import { instantTexts, loadNodeCore, native } from './support.mjs';

let core;
before(async () => {
  core = await loadNodeCore();
});

describe('orientation', () => {
  // 10^4 instants from 1900 to 2100, the native command run once on all of
  // them through standard input.
  test('P, B0, L0 and the rotation equal the command\'s for 10^4 instants, 1900 to 2100', () => {
    const texts = instantTexts(10000, 1900, 2100);
    const run = native(['--no-header', '-'], texts.join('\n') + '\n');
    assert.equal(run.code, 0, run.error);
    const rows = run.output.trimEnd().split('\n');
    assert.equal(rows.length, texts.length);
    const differing = [];
    texts.forEach((text, k) => {
      const [instant, jd, p, b0, l0, rotation] = rows[k].split('\t');
      const page = core.orientation(text);
      const expected = { instant, jd, p, b0, l0, rotation };
      const got = { instant: page.instant, jd: page.jd, p: page.p, b0: page.b0, l0: page.l0, rotation: page.rotation };
      if (JSON.stringify(got) !== JSON.stringify(expected)) differing.push({ text, expected, got });
    });
    assert.deepEqual(differing.slice(0, 5), [], `${differing.length} of ${texts.length} instants differ`);
  });

  test('Julian Dates read as --jd reads them', () => {
    const jds = ['2451545', '2415020.5', '2488069.5', '2460432.123456789'];
    const rows = native(['--jd', '--no-header', ...jds]).output.trimEnd().split('\n');
    jds.forEach((jd, k) => {
      const page = core.orientation(jd, true);
      assert.equal([page.instant, page.jd, page.p, page.b0, page.l0, page.rotation].join('\t'), rows[k]);
    });
  });

  test('"now" is the clock\'s instant', () => {
    const before = Date.now();
    const page = core.orientation('now');
    const after = Date.now();
    const shown = Date.parse(page.instant);
    assert.ok(shown >= before - 1 && shown <= after, `${page.instant} not within the call`);
    // The rest of the row is the command's for the same instant.
    const row = native(['--no-header', page.instant]).output.trimEnd().split('\t');
    assert.deepEqual([page.p, page.b0, page.l0, page.rotation], row.slice(2));
  });

  // The command's own error line for each text it refuses.
  for (const text of ['2024-13-01', '2024-02-30', '1582-10-10', '2024-05-01T24:00Z',
    '2024-05-01T12:00+24:00', 'yesterday', '', '12345678-01-01', '2024-05-01T12:00:60']) {
    test(`the command's message for ${JSON.stringify(text)}`, () => {
      const run = native(['--', text]);
      assert.equal(run.code, 2);
      assert.deepEqual(core.orientation(text), { error: run.error.trimEnd() });
    });
  }

  test('the apparent radius of the disc at perihelion and aphelion', () => {
    // asin(695700 km / distance), 1 au = 149597870.7 km: 975.52" at 0.983307 au on 2024 January 3,
    // 943.45" at 1.016725 au on 2024 July 5 (the Earth's distances there).
    const january = Number(core.orientation('2024-01-03T00:00Z').radius);
    const july = Number(core.orientation('2024-07-05T05:00Z').radius);
    assert.ok(Math.abs(january - 975.52) < 0.05, `${january}`);
    assert.ok(Math.abs(july - 943.45) < 0.05, `${july}`);
  });
});

describe('reduction', () => {
  const frame = { centreX: 2012.5, centreY: 1498.25, radius: 1187.75, north: -31.5, mirror: false };
  const lines = [
    '2024-05-01T12:00Z 2012.5 1498.25 centre',
    '2024-05-01T12:00Z 2500 1100 120.5 AR 3654',
    '2024-05-01 12:00 1500.125 1900.5',
    '# a comment',
    '2024-05-01T14:30+02:00 2700 1500 - 12 b',
    '2460432.25 2000 1000',
  ].join('\n') + '\n';
  const args = (f, mirror) => ['--locate', '-', '--centre', `${f.centreX},${f.centreY}`,
    '--radius', String(f.radius), '--north', String(f.north), ...(mirror ? ['--mirror'] : [])];

  for (const format of ['tsv', 'csv', 'json']) {
    for (const mirror of [false, true]) {
      test(`--locate in ${format}${mirror ? ' mirrored' : ''}: the command's bytes`, () => {
        const expected = native([...args(frame, mirror), '--format', format], lines);
        const got = core.locate(lines, { ...frame, mirror }, format);
        assert.deepEqual({ code: got.code, output: got.output, error: got.error },
          { code: expected.code, output: expected.output, error: expected.error.trimEnd() });
      });
    }
  }

  test('a line the command refuses: the rows before it and its message', () => {
    const bad = '2024-05-01T12:00Z 2500 1100\n2024-05-01T12:00Z 9000 1100\n';
    const expected = native([...args(frame, false), '--format', 'tsv'], bad);
    assert.equal(expected.code, 2);
    const got = core.locate(bad, frame, 'tsv');
    assert.deepEqual([got.code, got.output, got.error], [2, expected.output, expected.error.trimEnd()]);
  });
});

describe('inverse', () => {
  // A place put in a picture by the inverse and measured back there by
  // --locate is the same place: the two are independent routes (the
  // library's inverse projection, then the command's reduction).
  const cases = [
    { instant: '2024-05-01T12:00Z', lat: 15, lon: 80, frame: { centreX: 2000, centreY: 1500, radius: 1200, north: 23.5, mirror: false } },
    { instant: '2019-12-26T05:18Z', lat: -22.5, lon: 300, frame: { centreX: 640.5, centreY: 480.5, radius: 600, north: -120, mirror: true } },
    { instant: '1947-04-08T10:00Z', lat: 40, lon: 10, frame: { centreX: 1000, centreY: 1000, radius: 800, north: 180, mirror: false } },
  ];
  for (const c of cases) {
    test(`${c.lat}, ${c.lon} at ${c.instant} (north ${c.frame.north}${c.frame.mirror ? ', mirrored' : ''})`, () => {
      // The longitude in front at that instant: L0 plus the wanted offset.
      const l0 = Number(core.orientation(c.instant).l0);
      const lon = (l0 + c.lon) % 360;
      const point = core.imagePoint(c.instant, c.lat, lon, c.frame);
      assert.ok(point.visible, JSON.stringify(point));
      const row = core.locate(`${c.instant} ${point.x} ${point.y}\n`, c.frame, 'json');
      assert.equal(row.code, 0, row.error);
      const spot = JSON.parse(row.output);
      assert.ok(Math.abs(spot.lat - c.lat) <= 0.0001, `${spot.lat} for ${c.lat}`);
      const dlon = ((spot.lon - lon + 540) % 360) - 180;
      assert.ok(Math.abs(dlon) <= 0.0001, `${spot.lon} for ${lon}`);
      assert.ok(Math.abs(spot.mu - point.mu) <= 1e-6, `${spot.mu} for ${point.mu}`);
    });
  }

  test('a place on the far side is hidden, and a bad latitude refused', () => {
    const l0 = Number(core.orientation('2024-05-01T12:00Z').l0);
    const frame = { centreX: 0, centreY: 0, radius: 1, north: 0, mirror: false };
    assert.equal(core.imagePoint('2024-05-01T12:00Z', 0, (l0 + 180) % 360, frame).visible, false);
    assert.ok(core.imagePoint('2024-05-01T12:00Z', 91, 0, frame).error);
    assert.match(core.imagePoint('2024-02-30', 0, 0, frame).error, /^sunpole-ephemeris: 2024-02-30: /);
  });
});

describe('disc page', () => {
  for (const options of [[], ['--grid', '15', '--mirror', '--observer', 'A. Observer', '--mark', '10,20,AR 1'],
    ['--overlay', '--meridians', 'carrington', '--diameter', '100']]) {
    test(`--disk ${options.join(' ')}: the command's SVG`, () => {
      const expected = native(['--disk', '2024-05-01T12:00Z', ...options]);
      assert.equal(expected.code, 0, expected.error);
      const got = core.disc('2024-05-01T12:00Z', options);
      assert.equal(got.code, 0, got.error);
      assert.ok(got.output === expected.output, 'the SVG differs from the command\'s');
    });
  }

  test('a bad option: the command\'s message', () => {
    const expected = native(['--disk', '2024-05-01T12:00Z', '--grid', '7']);
    const got = core.disc('2024-05-01T12:00Z', ['--grid', '7']);
    assert.deepEqual([got.code, got.error], [expected.code, expected.error.trimEnd()]);
  });
});
