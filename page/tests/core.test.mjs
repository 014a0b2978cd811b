// The page's WebAssembly core against the native command: the same texts
// for the same input, the core reducing and drawing through the rooms it
// shares with the command (it does not hold the command).  Run with
// node --test after the web and the default builds.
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
  // The centre, spots with and without an area and a label, a date and a
  // time as two fields, an offset, a comment, a place 1.005 radii out
  // (taken onto the limb, with a warning) and a spot with an area at 0.996
  // radii, where mu is below 0.1 (a warning); last a Julian Date, which
  // the image form without --jd refuses (its message after the rows).
  const lines = [
    '2024-05-01T12:00Z 2012.5 1498.25 centre',
    '2024-05-01T12:00Z 2500 1100 120.5 AR 3654',
    '2024-05-01 12:00 1500.125 1900.5',
    '# a comment',
    '2024-05-01T14:30+02:00 2700 1500 - 12 b',
    `2024-05-01T12:00Z ${2012.5 + 1.005 * 1187.75} 1498.25 limb`,
    `2024-05-01T12:00Z 2012.5 ${1498.25 - 0.996 * 1187.75} 40`,
    '2460432.25 2000 1000',
  ].join('\n') + '\n';
  const args = (f, mirror) => ['--locate', '-', '--centre', `${f.centreX},${f.centreY}`,
    '--radius', String(f.radius), '--north', String(f.north), ...(mirror ? ['--mirror'] : [])];
  const same = (got, expected) => assert.deepEqual({ code: got.code, output: got.output, error: got.error },
    { code: expected.code, output: expected.output, error: expected.error.trimEnd() });

  for (const format of ['tsv', 'csv', 'json']) {
    for (const mirror of [false, true]) {
      test(`--locate in ${format}${mirror ? ' mirrored' : ''}: the command's bytes and warnings`, () => {
        const expected = native([...args(frame, mirror), '--format', format], lines);
        assert.equal(expected.error.match(/: warning: /g)?.length, 2, expected.error);
        same(core.locate(lines, { ...frame, mirror }, format), expected);
      });
    }
  }

  // The one difference docs/page.md states: an area corrected at mu of a
  // few thousandths (points just beyond the limb) magnifies the page's
  // 113-bit long double against the command's 64-bit one into the area's
  // fourth decimal.  Every other field of the rows, and the warnings, are
  // the command's; the areas are those the document shows.
  test('an area at mu near 0.005: the last decimal of the area alone differs, as documented', () => {
    const nearLimb = '1975-01-09T22:41:29.758Z\t1556.50\t668.81\t427.06\tL3201\n' +
      '2047-07-24T21:19:03.021Z\t453.95\t647.50\t448.79\tL4181\n';
    const limbFrame = { centreX: '1000.123456789', centreY: '900.5', radius: '600.0001', north: '0', mirror: false };
    const expected = native([...args(limbFrame, false), '--format', 'tsv'], nearLimb);
    const got = core.locate(nearLimb, limbFrame, 'tsv');
    assert.equal(got.code, 0);
    assert.equal(got.error, expected.error.trimEnd());
    assert.equal(got.error.match(/below 0\.1: little more than a guess/g)?.length, 2);
    const rows = (run) => run.output.trimEnd().split('\n').map((l) => l.split('\t'));
    const [shown, command] = [rows(got), rows(expected)];
    assert.deepEqual(shown.map((r) => r.filter((_, k) => k !== 5)), command.map((r) => r.filter((_, k) => k !== 5)));
    assert.deepEqual(command.slice(1).map((r) => r[5]), ['39925.5947', '43341.7652']);
    assert.deepEqual(shown.slice(1).map((r) => r[5]), ['39925.5948', '43341.7651']);
  });

  test('a spreadsheet\'s lines with column names: the command\'s bytes', () => {
    const csv = 'instant,x,y,area,label\n2024-05-01T12:00Z,2500,1100,120.5,"AR 3654, a"\n' +
      '2024-05-01T12:00Z,1500,1900,,b\n';
    same(core.locate(csv, frame, 'csv'), native([...args(frame, false), '--format', 'csv'], csv));
  });

  test('no measurement at all: the header alone', () => {
    const empty = '# nothing measured\n';
    same(core.locate(empty, frame, 'tsv'), native([...args(frame, false), '--format', 'tsv'], empty));
  });

  // A place beyond the limb after a good line, a line too long to read,
  // an instant that does not exist: the rows before it, then its message.
  for (const [what, bad] of [
    ['a place beyond the limb', '2024-05-01T12:00Z 2500 1100\n2024-05-01T12:00Z 9000 1100\n'],
    ['a line too long', `2024-05-01T12:00Z 2500 1100\n2024-05-01T12:00Z 2500 1100 ${'x'.repeat(5000)}\n`],
    ['an instant that does not exist', '2024-05-01T12:00Z 2500 1100\n2024-02-30T12:00Z 2500 1100\n'],
  ]) {
    test(`${what}: the rows before it and the command's message`, () => {
      const expected = native([...args(frame, false), '--format', 'tsv'], bad);
      assert.equal(expected.code, 2);
      same(core.locate(bad, frame, 'tsv'), expected);
    });
  }

  // The frame is the page's own (its fields, not the command's options):
  // the page names itself and the field, with the command's problem for
  // the same value.
  for (const [field, key, value, option] of [['north', 'north', '1x', '--north'],
    ['radius', 'radius', '0', '--radius'], ['radius', 'radius', '-', '--radius'],
    ['centre', 'centreX', 'abc', '--centre']]) {
    test(`a ${field} of ${JSON.stringify(value)}: the page's message`, () => {
      const given = { ...frame, [key]: value };
      const typed = field === 'centre' ? `${given.centreX},${given.centreY}` : value;
      // The command refuses its option before it reads a line.
      const run = native(args(given, false));
      const prefix = `sunpole-ephemeris: ${option} ${typed}: `;
      assert.equal(run.code, 2);
      assert.ok(run.error.startsWith(prefix), run.error);
      const problem = run.error.trimEnd().slice(prefix.length);
      const got = core.locate(lines, given, 'tsv');
      assert.deepEqual([got.code, got.output, got.error], [2, '', `sunpole.html: ${field} ${typed}: ${problem}`]);
    });
  }

  test('a format that is none: the page\'s message', () => {
    const run = native([...args(frame, false), '--format', 'xml']);
    const got = core.locate(lines, frame, 'xml');
    assert.deepEqual([got.code, got.error],
      [2, run.error.trimEnd().replace('sunpole-ephemeris: --format xml: ', 'sunpole.html: format xml: ')]);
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
  // The page's fields and the command's options for them: the same SVG.
  const cases = [
    [{}, []],
    [{ grid: 15, mirror: true, observer: 'A. Observer', marks: [{ lat: 10, lon: 20, label: 'AR 1' }, '-5,300'] },
      ['--grid', '15', '--mirror', '--observer', 'A. Observer', '--mark', '10,20,AR 1', '--mark', '-5,300']],
    [{ overlay: true, meridians: 'carrington', diameter: '100' },
      ['--overlay', '--meridians', 'carrington', '--diameter', '100']],
    [{ orthographic: true, grid: 0, observer: 'Ö. Beobachter', site: 'Sonnenberg', instrument: '102/1000 refractor',
      seeing: '2', transparency: '3', start: '10:30', end: '10:55', notes: 'two groups, the larger near the east limb',
      code: 'OBS1', method: 'projection', filter: 'Baader film', quality: 'good', mirror: false, site2: undefined },
    ['--orthographic', '--grid', '0', '--observer', 'Ö. Beobachter', '--site', 'Sonnenberg', '--instrument',
      '102/1000 refractor', '--seeing', '2', '--transparency', '3', '--start', '10:30', '--end', '10:55',
      '--notes', 'two groups, the larger near the east limb', '--code', 'OBS1', '--method', 'projection',
      '--filter', 'Baader film', '--quality', 'good']],
  ];
  for (const [fields, options] of cases) {
    test(`--disk ${options.join(' ')}: the command's SVG, from the fields and from the options`, () => {
      const expected = native(['--disk', '2024-05-01T12:00Z', ...options]);
      assert.equal(expected.code, 0, expected.error);
      for (const given of [fields, options]) {
        const got = core.disc('2024-05-01T12:00Z', given);
        assert.equal(got.code, 0, got.error);
        assert.ok(got.output === expected.output, `the SVG of ${JSON.stringify(given)} differs from the command's`);
      }
    });
  }

  test('an instant refused: the command\'s message', () => {
    const expected = native(['--disk', '2024-02-30T12:00Z']);
    const got = core.disc('2024-02-30T12:00Z', {});
    assert.deepEqual([got.code, got.output, got.error], [2, '', expected.error.trimEnd()]);
  });

  // A field refused: the page names itself and its field, with the
  // command's problem for the same value.
  for (const [fields, options, field] of [
    [{ grid: 7 }, ['--grid', '7'], 'grid 7'],
    [{ diameter: '171' }, ['--diameter', '171'], 'diameter 171'],
    [{ meridians: 'greenwich' }, ['--meridians', 'greenwich'], 'meridians greenwich'],
    [{ method: 'telepathy' }, ['--method', 'telepathy'], 'method'],
    [{ notes: 'one\ntwo' }, ['--notes', 'one\ntwo'], 'notes'],
    [{ observer: 'x'.repeat(200) }, ['--observer', 'x'.repeat(200)], 'observer'],
    [{ marks: ['95,10'] }, ['--mark', '95,10'], 'mark 95,10'],
  ]) {
    test(`${field.slice(0, 20)}: the page's message with the command's problem`, () => {
      const expected = native(['--disk', '2024-05-01T12:00Z', ...options]);
      assert.equal(expected.code, 2);
      const problem = expected.error.trimEnd().replace(/^sunpole-ephemeris: (?:--\S+(?: \S+)?|--\w+ [^:]*): /, '');
      const got = core.disc('2024-05-01T12:00Z', fields);
      assert.deepEqual([got.code, got.output, got.error], [2, '', `sunpole.html: ${field}: ${problem}`]);
    });
  }

  test('a form on the overlay, and a field the disc has not: refused', () => {
    assert.equal(core.disc('2024-05-01T12:00Z', { overlay: true, observer: 'A' }).error,
      'sunpole.html: overlay: has no form to fill');
    assert.equal(core.disc('2024-05-01T12:00Z', { colour: 'red' }).error,
      'sunpole.html: colour red: is not a field of the disc');
  });
});
