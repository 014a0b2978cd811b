// The page's picture workflow in headless Chromium, through its clicks:
// synthetic photographs of the Sun with spots placed at known heliographic
// places by the library's inverse (run in Node on the same core), loaded
// through #photo, fitted, oriented, their spots clicked with the mouse and
// read back from table#spots; the exports against the native command; the
// bad files the page refuses; nothing requested from outside the page.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, writeFileSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';

import { loadNodeCore, native, openPage, pageUrl } from './support.mjs';
import { claimedPng, exifSegment, fitsFile, greyPng, sunPng, withExif } from './pictures.mjs';

const folder = mkdtempSync(join(tmpdir(), 'sunpole-page-'));
const downloads = join(folder, 'downloads');
let opened;
let page;
let core;

before(async () => {
  core = await loadNodeCore();
  opened = await openPage({ viewport: { width: 1280, height: 800 }, downloads });
  page = opened.page;
});

after(async () => {
  await opened?.browser.close();
  rmSync(folder, { recursive: true, force: true });
});

// ---------------------------------------------------------------- helpers

function file(name, bytes) {
  const path = join(folder, name);
  writeFileSync(path, bytes);
  return path;
}

async function upload(path, selector = '#photo') {
  const input = await page.$(selector);
  await input.uploadFile(path);
  // The page reads the file asynchronously; its message says when it is done.
  await page.waitForFunction((name) => document.getElementById('message').textContent.includes(name),
    { timeout: 20000 }, path.split('/').pop());
}

async function typeInto(selector, text) {
  await page.click(selector, { clickCount: 3 });
  await page.keyboard.press('Backspace');
  if (text) await page.type(selector, text);
}

const messageText = () => page.$eval('#message', (e) => e.textContent);

// The view's point on the page of picture point (x, y), as documented.
async function screenPoint(x, y) {
  return page.$eval('#view', (view, px, py) => {
    const rect = view.getBoundingClientRect();
    return { x: rect.left + px * rect.width / Number(view.dataset.width),
      y: rect.top + py * rect.height / Number(view.dataset.height) };
  }, x, y);
}

async function clickPicture(x, y) {
  const at = await screenPoint(x, y);
  await page.mouse.click(at.x, at.y);
}

async function setMode(mode) {
  await page.click(`input[name="mode"][value="${mode}"]`);
}

async function table() {
  return page.$eval('table#spots', (t) => ({
    header: [...t.tHead.querySelectorAll('th')].map((th) => th.textContent),
    rows: [...t.tBodies[0].rows].map((r) => [...r.cells].map((c) => c.textContent)),
  }));
}

async function discData() {
  return page.$eval('#disc', (e) => ({ cx: e.dataset.cx, cy: e.dataset.cy, r: e.dataset.r }));
}

function angleDifference(a, b) {
  return Math.abs(((a - b + 540) % 360) - 180);
}

async function downloaded(name, action) {
  const path = join(downloads, name);
  rmSync(path, { force: true });
  await action();
  for (let k = 0; k < 200 && !existsSync(path); k += 1) await new Promise((r) => setTimeout(r, 50));
  await new Promise((r) => setTimeout(r, 100));
  return readFileSync(path);
}

// ---------------------------------------------------------------- the photographs

// Each photograph: its instant, picture size, disc, north and mirror, and
// spots at (latitude, central meridian distance), all with mu >= 0.3.
const photographs = [
  { name: 'centred', instant: '2024-05-01T12:00Z', width: 1400, height: 1400,
    disc: { cx: 700.3, cy: 699.6, r: 600 }, north: '0', mirror: false,
    places: [[10, 0], [-20, 30], [35, -45], [-5, -60], [15, 62], [-38, 10]] },
  { name: 'turned-mirrored', instant: '2019-09-07T09:30Z', width: 1400, height: 1300,
    disc: { cx: 690.8, cy: 655.2, r: 600 }, north: '35.5', mirror: true,
    places: [[22, -15], [-12, 40], [5, -55], [-30, -20]] },
  { name: 'cut-by-the-frame', instant: '2023-03-20T08:00Z', width: 1150, height: 1400,
    disc: { cx: 1000.5, cy: 702.25, r: 600 }, north: '-120', mirror: false,
    places: [[0, 0], [20, 20], [-20, -20], [30, -40], [-25, 45], [8, 60]] },
];

// The spots of a photograph in its pixels, by the library's inverse, and
// the Carrington longitude each stands at.
function placed(photo) {
  const frame = { centreX: photo.disc.cx, centreY: photo.disc.cy, radius: photo.disc.r,
    north: Number(photo.north), mirror: photo.mirror };
  const l0 = Number(core.orientation(photo.instant).l0);
  return photo.places.map(([lat, cmd]) => {
    const at = core.imagePoint(photo.instant, lat, cmd, frame, true);
    assert.equal(at.error, undefined);
    assert.ok(at.visible && at.mu >= 0.3, `${photo.name}: ${lat}, ${cmd} has mu ${at.mu}`);
    return { lat, cmd, lon: (l0 + cmd + 720) % 360, x: at.x, y: at.y, radius: 7 };
  }).filter((s) => s.x > 10 && s.x < photo.width - 10 && s.y > 10 && s.y < photo.height - 10);
}

async function loadPhotograph(photo) {
  const spots = placed(photo);
  const path = file(`${photo.name}.png`, sunPng(photo.width, photo.height, photo.disc, spots));
  await typeInto('#instant', photo.instant);
  await upload(path);
  const size = await page.$eval('#view', (v) => [v.dataset.width, v.dataset.height]);
  assert.deepEqual(size, [String(photo.width), String(photo.height)]);
  return spots;
}

describe('photographs reduced through the page', () => {
  for (const photo of photographs) {
    test(`${photo.name}: the fitted disc, and clicked spots at their places within 0.1 degree`, async () => {
      const spots = await loadPhotograph(photo);
      assert.ok(spots.length >= 4);
      await page.click('#fit');
      await page.waitForFunction(() => document.getElementById('disc').dataset.r !== undefined);
      const disc = await discData();
      assert.ok(Math.abs(Number(disc.cx) - photo.disc.cx) < 0.3, `centre x ${disc.cx}`);
      assert.ok(Math.abs(Number(disc.cy) - photo.disc.cy) < 0.3, `centre y ${disc.cy}`);
      assert.ok(Math.abs(Number(disc.r) - photo.disc.r) < 0.3, `radius ${disc.r}`);
      await typeInto('#north', photo.north);
      const mirrored = await page.$eval('#mirror', (e) => e.checked);
      if (mirrored !== photo.mirror) await page.click('#mirror');
      await setMode('spot');
      for (const s of spots) await clickPicture(s.x, s.y);
      const shown = await table();
      assert.deepEqual(shown.header, ['instant', 'lat', 'lon', 'cmd', 'mu', 'area', 'label']);
      assert.equal(shown.rows.length, spots.length);
      spots.forEach((s, k) => {
        const [instant, lat, lon, cmd] = shown.rows[k];
        assert.equal(instant, core.orientation(photo.instant).instant);
        assert.ok(Math.abs(Number(lat) - s.lat) <= 0.1, `spot ${k}: lat ${lat} for ${s.lat}`);
        assert.ok(Math.abs(Number(cmd) - s.cmd) <= 0.1, `spot ${k}: cmd ${cmd} for ${s.cmd}`);
        assert.ok(angleDifference(Number(lon), s.lon) <= 0.1, `spot ${k}: lon ${lon} for ${s.lon}`);
      });
    });
  }

  test('north from the drift of a spot with the drive stopped, mirrored or not', async () => {
    const photo = photographs[1];
    await loadPhotograph(photo);
    await page.click('#fit');
    await page.waitForFunction(() => document.getElementById('disc').dataset.r !== undefined);
    for (const [north, mirror] of [[35.5, true], [35.5, false], [-150, false], [100, true]]) {
      if ((await page.$eval('#mirror', (e) => e.checked)) !== mirror) await page.click('#mirror');
      // West lies 90 degrees clockwise of celestial north (counterclockwise
      // when mirrored); a direction counterclockwise from up by t is
      // (-sin t, -cos t) with rows downward.
      const west = (north + (mirror ? 90 : -90)) * Math.PI / 180;
      const from = { x: 500, y: 600 };
      const to = { x: from.x - 400 * Math.sin(west), y: from.y - 400 * Math.cos(west) };
      await setMode('drift');
      await clickPicture(from.x, from.y);
      await clickPicture(to.x, to.y);
      const set = Number(await page.$eval('#north', (e) => e.value));
      assert.ok(angleDifference(set, north) < 0.3, `north ${set} for ${north} (mirror ${mirror})`);
    }
  });

  test('north from a drawing\'s own N-S line, south end then north end', async () => {
    for (const north of [0, 20, -75]) {
      await setMode('line');
      const t = north * Math.PI / 180;
      const south = { x: 700, y: 650 };
      await clickPicture(south.x, south.y);
      await clickPicture(south.x - 450 * Math.sin(t), south.y - 450 * Math.cos(t));
      const set = Number(await page.$eval('#north', (e) => e.value));
      assert.ok(angleDifference(set, north) < 0.3, `north ${set} for ${north}`);
    }
  });

  test('a picture dropped on the view is opened', async () => {
    const photo = photographs[2];
    const bytes = sunPng(photo.width, photo.height, photo.disc, []).toString('base64');
    await page.$eval('#drop', (drop, data) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], 'dropped.png', { type: 'image/png' }));
      drop.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      drop.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, bytes);
    await page.waitForFunction(() => document.getElementById('message').textContent.includes('dropped.png'));
    assert.deepEqual(await page.$eval('#view', (v) => [v.dataset.width, v.dataset.height]),
      [String(photo.width), String(photo.height)]);
  });

  test('limb mode: clicks on the limb give the circle through them', async () => {
    const photo = photographs[0];
    await loadPhotograph(photo);
    await setMode('limb');
    for (const deg of [10, 100, 190, 250, 330]) {
      const t = deg * Math.PI / 180;
      await clickPicture(photo.disc.cx + photo.disc.r * Math.cos(t), photo.disc.cy + photo.disc.r * Math.sin(t));
    }
    await page.click('#limb-fit');
    const disc = await discData();
    // Each click lands within a CSS pixel of the limb: some 2.7 px of this
    // picture at the 1280 x 800 view.
    assert.ok(Math.abs(Number(disc.r) - 600) < 3, `radius ${disc.r}`);
    assert.ok(Math.abs(Number(disc.cx) - photo.disc.cx) < 3 && Math.abs(Number(disc.cy) - photo.disc.cy) < 3);
    assert.match(await page.$eval('#disc', (e) => e.textContent), /residual \d+\.\d{3} px over 5 points/);
  });

  test('the keyboard: a cross moved by the arrows, Enter adds a spot there, Escape lets go', async () => {
    const photo = photographs[0];
    await loadPhotograph(photo);
    await page.click('#fit');
    await setMode('spot');
    await page.focus('#view');
    // The cross starts at the disc's centre; ten steps of a CSS pixel (some
    // 2.7 px of the picture) leave it well inside the central 5 % of the
    // radius, where mu > 0.99.
    for (let k = 0; k < 10; k += 1) await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    let rows = (await table()).rows;
    assert.equal(rows.length, 1);
    assert.ok(Number(rows[0][4]) > 0.99 && Number(rows[0][4]) < 0.9999, `mu ${rows[0][4]}`);
    // The new spot is selected: the arrows move it, Delete removes it.
    await page.keyboard.press('ArrowDown', { delay: 0 });
    assert.notDeepEqual((await table()).rows[0], rows[0]);
    await page.keyboard.press('Escape');
    for (let k = 0; k < 30; k += 1) await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Enter');
    rows = (await table()).rows;
    assert.equal(rows.length, 2);
    assert.ok(Number(rows[1][4]) < Number(rows[0][4]), 'the second spot lies farther out');
    await page.keyboard.press('Delete');
    assert.equal((await table()).rows.length, 1);
  });

  test('spots are dragged, labelled, given a radius and deleted; the groups are counted', async () => {
    const photo = photographs[0];
    const spots = await loadPhotograph(photo);
    await page.click('#fit');
    await typeInto('#north', photo.north);
    if (await page.$eval('#mirror', (e) => e.checked)) await page.click('#mirror');
    await setMode('spot');
    // A spot clicked off its place and dragged there.
    const [first, second, third] = spots;
    await clickPicture(first.x + 60, first.y - 40);
    const a = await screenPoint(first.x + 60, first.y - 40);
    const b = await screenPoint(first.x, first.y);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2);
    await page.mouse.move(b.x, b.y);
    await page.mouse.up();
    let rows = (await table()).rows;
    assert.equal(rows.length, 1);
    assert.ok(Math.abs(Number(rows[0][1]) - first.lat) <= 0.1 && Math.abs(Number(rows[0][3]) - first.cmd) <= 0.1,
      `dragged spot at ${rows[0]}`);
    // Labels: two spots of group 13000, one of 13001: g = 2, s = 3, R = 23.
    await typeInto('#spot-label', '13000');
    await clickPicture(second.x, second.y);  // a new spot takes the label of the one selected
    await clickPicture(third.x, third.y);
    await typeInto('#spot-label', '13001');
    rows = (await table()).rows;
    assert.deepEqual(rows.map((r) => r[6]), ['13000', '13000', '13001']);
    assert.deepEqual(await page.$eval('#count', (e) => [e.dataset.g, e.dataset.s, e.dataset.r]), ['2', '3', '23']);
    // A radius of 10 px: the area pi 10^2 px^2 of a disc of 600 px radius
    // in millionths of the hemisphere, 10^6 x 314.16 / (2 pi 600^2 mu).
    await typeInto('#spot-radius', '10');
    await page.keyboard.press('Enter');
    await page.$eval('#spot-radius', (e) => e.blur());
    rows = (await table()).rows;
    const mu = Number(rows[2][4]);
    const expected = 1e6 * 314.16 / (2 * Math.PI * 600 * 600 * mu);
    assert.ok(Math.abs(Number(rows[2][5]) - expected) / expected < 0.01, `area ${rows[2][5]} for ${expected}`);
    // Selected on the picture and deleted from the keyboard.
    await clickPicture(second.x, second.y);
    await page.keyboard.press('Delete');
    rows = (await table()).rows;
    assert.equal(rows.length, 2);
    assert.deepEqual(rows.map((r) => r[6]), ['13000', '13001']);
    assert.deepEqual(await page.$eval('#count', (e) => [e.dataset.g, e.dataset.s, e.dataset.r]), ['2', '2', '22']);
    // The arrow keys move the selected spot by a pixel.
    await clickPicture(first.x, first.y);
    const before = (await table()).rows[0][3];
    for (let k = 0; k < 5; k += 1) await page.keyboard.press('ArrowRight');
    const moved = (await table()).rows[0][3];
    assert.notEqual(moved, before);
  });

  test('the exports are what sunpole-ephemeris --locate writes for the measurement lines', async () => {
    // The spots of the test before are still on the page, not yet written:
    // the browser asks before the page is left, until they are.
    const leaving = () => page.evaluate(() => {
      const event = new Event('beforeunload', { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
    assert.equal(await leaving(), true);
    const lines = (await downloaded('spots.txt', () => page.click('#export-lines'))).toString('utf8');
    const [first, ...measurements] = lines.trimEnd().split('\n');
    assert.match(first, /^# sunpole-ephemeris --locate spots\.txt --centre \S+ --radius \S+ --north \S+$/);
    assert.equal(measurements.length, 2);
    const args = first.slice('# sunpole-ephemeris '.length).split(' ');
    const path = file('spots.txt', lines);
    args[1] = path;
    for (const format of ['tsv', 'csv', 'json']) {
      await page.select('#export-format', format);
      const exported = await downloaded(`spots.${format}`, () => page.click('#export'));
      const run = native([...args, '--format', format]);
      assert.equal(run.code, 0, run.error);
      assert.equal(exported.toString('utf8'), run.output, format);
    }
    assert.equal(await leaving(), false);
  });

  test('the measurement lines read back into the same photograph give the same table, areas and labels kept', async () => {
    const before = await table();
    assert.ok(before.rows.some((r) => r[5] !== ''), 'a spot has an area');
    await loadPhotograph(photographs[0]);
    await page.click('#fit');
    assert.equal((await table()).rows.length, 0);
    await upload(file('again.txt', readFileSync(join(downloads, 'spots.txt'))), '#import');
    assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'info');
    assert.deepEqual(await table(), before);
    // Read at another instant of the page, each line is reduced at its own
    // instant, as --locate reduces it: the same rows as before, after the
    // spots of the page's instant, which follow it.
    await typeInto('#instant', '2024-05-01T13:00Z');
    await upload(file('later.txt', readFileSync(join(downloads, 'spots.txt'))), '#import');
    assert.match(await messageText(), /2 measurements added as spots, reduced at their own instants \(2024-05-01T12:00:00Z\), not the page's 2024-05-01T13:00:00Z\.$/);
    const both = await table();
    assert.deepEqual(both.rows.slice(2), before.rows);
    assert.deepEqual(both.rows.slice(0, 2).map((r) => r[0]), ['2024-05-01T13:00:00Z', '2024-05-01T13:00:00Z']);
    await typeInto('#instant', '2024-05-01T12:00Z');
    for (let k = 0; k < 2; k += 1) {
      await page.$eval('table#spots', (t) => t.tBodies[0].rows[t.tBodies[0].rows.length - 1].click());
      await page.click('#spot-delete');
    }
    assert.deepEqual(await table(), before);
  });

  test('a north the reduction refuses: its message, the field marked, the table kept until it is mended', async () => {
    const before = await table();
    await typeInto('#north', 'o1');
    assert.match(await messageText(), /^north o1: .*: the table and the grid keep north at 0°\.$/);
    assert.equal(await page.$eval('#north', (e) => e.getAttribute('aria-invalid')), 'true');
    assert.deepEqual(await table(), before);
    // A spot added meanwhile is reduced with the north before.
    await setMode('spot');
    await clickPicture(photographs[0].disc.cx, photographs[0].disc.cy);
    assert.equal((await table()).rows.length, before.rows.length + 1);
    await page.keyboard.press('Delete');
    await typeInto('#north', '0');
    assert.equal(await messageText(), 'North: 0°.');
    assert.equal(await page.$eval('#north', (e) => e.getAttribute('aria-invalid')), null);
    assert.deepEqual(await table(), before);
  });

  test('an export read back shows where its spots stand a day later', async () => {
    const exported = readFileSync(join(downloads, 'spots.tsv'), 'utf8');
    const rows = exported.trimEnd().split('\n').slice(1).map((l) => l.split('\t'));
    await typeInto('#instant', '2024-05-02T12:00Z');
    await upload(file('yesterday.tsv', exported), '#import');
    const shown = await page.$$eval('#previous li', (items) => items.map((i) => [Number(i.dataset.x), Number(i.dataset.y)]));
    assert.equal(shown.length, rows.length);
    const disc = await discData();
    const frame = { centreX: disc.cx, centreY: disc.cy, radius: disc.r, north: 0, mirror: false };
    rows.forEach(([, lat, lon], k) => {
      const now = core.imagePoint('2024-05-02T12:00Z', Number(lat), Number(lon), frame);
      assert.ok(Math.hypot(now.x - shown[k][0], now.y - shown[k][1]) < 1e-6);
      // A day of rotation moves a spot some 13 degrees west: well away.
      const then = core.imagePoint('2024-05-01T12:00Z', Number(lat), Number(lon), frame);
      assert.ok(Math.hypot(now.x - then.x, now.y - then.y) > 50);
    });
  });

  test('the printed form is the SVG page of --disk for the instant', async () => {
    await typeInto('#instant', '2024-05-01T12:00Z');
    if (await page.$eval('#mirror', (e) => e.checked)) await page.click('#mirror');
    const svg = await downloaded('sunpole-disk.svg', () => page.click('#print-form'));
    const run = native(['--disk', '2024-05-01T12:00:00Z']);
    assert.equal(run.code, 0, run.error);
    assert.equal(svg.toString('utf8'), run.output);
  });

  test('a screenshot for the documentation: the grid over a fitted photograph', async () => {
    const photo = photographs[1];
    const spots = await loadPhotograph(photo);
    await page.click('#fit');
    await typeInto('#north', photo.north);
    if (!(await page.$eval('#mirror', (e) => e.checked))) await page.click('#mirror');
    if (!(await page.$eval('#grid', (e) => e.checked))) await page.click('#grid');
    await setMode('spot');
    for (const s of spots) await clickPicture(s.x, s.y);
    assert.equal((await table()).rows.length, spots.length);
    const target = process.env.SUNPOLE_SCREENSHOT ?? join(folder, 'page-example.png');
    await page.screenshot({ path: target });
    assert.ok(readFileSync(target).length > 10000);
  });
});

// ---------------------------------------------------------------- zoom and pan

// The view's zoom and the part of the picture in sight (x, y, width,
// height in picture pixels), as the canvas states them.
async function shownView() {
  return page.$eval('#view', (v) => ({ zoom: Number(v.dataset.zoom), box: v.dataset.view.split(' ').map(Number) }));
}

// The wheel turned by DeltaY over picture point (x, y).
async function wheelAt(x, y, deltaY) {
  const at = await screenPoint(x, y);
  await page.mouse.move(at.x, at.y);
  await page.mouse.wheel({ deltaY });
  return at;
}

// Back to the whole picture, then zoomed in by the wheel about (x, y).
async function zoomInAt(x, y) {
  await page.click('#whole');
  await wheelAt(x, y, -400);
  await wheelAt(x, y, -400);
}

function assertNear(a, b, tolerance, what) {
  assert.ok(Math.abs(a.x - b.x) <= tolerance && Math.abs(a.y - b.y) <= tolerance,
    `${what}: (${a.x}, ${a.y}) for (${b.x}, ${b.y})`);
}

// North and the mirror of a photograph set through their controls.
async function orient(photo) {
  await typeInto('#north', photo.north);
  if ((await page.$eval('#mirror', (e) => e.checked)) !== photo.mirror) await page.click('#mirror');
}

describe('zoom and pan', () => {
  test('the wheel zooms about the pointer, empty picture dragged pans, the whole view restores the mapping', async () => {
    const photo = photographs[0];
    const spots = await loadPhotograph(photo);
    await page.click('#fit');
    await orient(photo);
    await setMode('spot');
    assert.deepEqual(await shownView(), { zoom: 1, box: [0, 0, photo.width, photo.height] });
    const whole = await page.$eval('#view', (v) => JSON.stringify(v.getBoundingClientRect()));
    // The picture point under the pointer stays under it (once the picture
    // is wider than the view, which it keeps covered).
    const target = spots[1];
    await wheelAt(photo.width / 2, photo.height / 2, -400);
    const first = (await shownView()).zoom;
    assert.ok(first > 1.5, `zoom ${first}`);
    const pointer = await wheelAt(target.x, target.y, -400);
    let view = await shownView();
    assert.ok(Math.abs(view.zoom / first - first) < 0.01, `zoom ${view.zoom} after ${first}`);
    // The browser's pointer stands on whole CSS pixels: within one of them,
    // times the zoom's step.
    assertNear(await screenPoint(target.x, target.y), pointer, 1.5, 'after the wheel');
    // The part in sight is smaller by the zoom and holds the point; the
    // middle of #drop shows its middle.
    const [x0, y0, w, h] = view.box;
    assert.ok(target.x > x0 && target.x < x0 + w && target.y > y0 && target.y < y0 + h, `${view.box}`);
    const drop = await page.$eval('#drop', (d) => JSON.parse(JSON.stringify(d.getBoundingClientRect())));
    assert.ok(Math.abs(w / h - drop.width / drop.height) < 0.01, `${view.box} in ${drop.width} x ${drop.height}`);
    assertNear(await screenPoint(x0 + w / 2, y0 + h / 2),
      { x: drop.left + drop.width / 2, y: drop.top + drop.height / 2 }, 0.5, 'the middle in sight');
    // Empty picture dragged: the picture follows the pointer, no spot is added.
    const press = await screenPoint(photo.disc.cx - 100, photo.disc.cy + 80);
    await page.mouse.move(press.x, press.y);
    await page.mouse.down();
    for (let k = 1; k <= 5; k += 1) await page.mouse.move(press.x - 24 * k, press.y - 16 * k);
    await page.mouse.up();
    assertNear(await screenPoint(photo.disc.cx - 100, photo.disc.cy + 80), { x: press.x - 120, y: press.y - 80 },
      0.5, 'after the pan');
    assert.equal((await table()).rows.length, 0);
    assert.equal((await shownView()).zoom, view.zoom);
    // Each spot clicked zoomed in about it: the table has its place.
    for (const s of spots) {
      await zoomInAt(s.x, s.y);
      await clickPicture(s.x, s.y);
    }
    const shown = await table();
    assert.equal(shown.rows.length, spots.length);
    spots.forEach((s, k) => {
      const [, lat, lon, cmd] = shown.rows[k];
      assert.ok(Math.abs(Number(lat) - s.lat) <= 0.1, `spot ${k}: lat ${lat} for ${s.lat}`);
      assert.ok(Math.abs(Number(cmd) - s.cmd) <= 0.1, `spot ${k}: cmd ${cmd} for ${s.cmd}`);
      assert.ok(angleDifference(Number(lon), s.lon) <= 0.1, `spot ${k}: lon ${lon} for ${s.lon}`);
    });
    // A spot dragged zoomed: from beside its place onto it.
    await page.keyboard.press('Escape');
    await zoomInAt(spots[0].x, spots[0].y);
    const a = await screenPoint(spots[0].x, spots[0].y);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(a.x + 30, a.y + 20);
    await page.mouse.move(a.x + 60, a.y + 40);
    await page.mouse.up();
    assert.notDeepEqual((await table()).rows[0], shown.rows[0], 'the spot moved');
    assert.equal((await table()).rows.length, spots.length, 'a drag adds no spot');
    await page.mouse.move(a.x + 60, a.y + 40);
    await page.mouse.down();
    await page.mouse.move(a.x + 30, a.y + 20);
    await page.mouse.move(a.x, a.y);
    await page.mouse.up();
    assert.deepEqual((await table()).rows[0], shown.rows[0]);
    // The middle button pans even from a spot, which stays.
    await page.mouse.move(a.x, a.y);
    await page.mouse.down({ button: 'middle' });
    await page.mouse.move(a.x + 40, a.y + 30);
    await page.mouse.up({ button: 'middle' });
    assertNear(await screenPoint(spots[0].x, spots[0].y), { x: a.x + 40, y: a.y + 30 }, 0.5, 'after the middle button');
    assert.deepEqual((await table()).rows, shown.rows);
    // The whole view: the mapping of the whole picture again.
    await page.click('#whole');
    assert.deepEqual(await shownView(), { zoom: 1, box: [0, 0, photo.width, photo.height] });
    assert.equal(await page.$eval('#view', (v) => JSON.stringify(v.getBoundingClientRect())), whole);
  });

  test('limb, drift and N-S line clicks zoomed in, the keys + - 0 and two fingers', async () => {
    const photo = photographs[0];
    await loadPhotograph(photo);
    await orient(photo);
    await setMode('limb');
    for (const deg of [20, 110, 200, 290]) {
      const t = deg * Math.PI / 180;
      const x = photo.disc.cx + photo.disc.r * Math.cos(t);
      const y = photo.disc.cy + photo.disc.r * Math.sin(t);
      await zoomInAt(x, y);
      await clickPicture(x, y);
    }
    await page.click('#limb-fit');
    const disc = await discData();
    // Zoomed in some 3 times, a click lands within a pixel.
    assert.ok(Math.abs(Number(disc.r) - photo.disc.r) < 1, `radius ${disc.r}`);
    assert.ok(Math.abs(Number(disc.cx) - photo.disc.cx) < 1 && Math.abs(Number(disc.cy) - photo.disc.cy) < 1,
      JSON.stringify(disc));
    // Both clicks of a line in one zoomed view.
    await page.click('#whole');
    await wheelAt(700, 650, -300);
    for (const [how, north] of [['line', 25], ['drift', -40]]) {
      await setMode(how);
      const t = north * Math.PI / 180;
      // The drawn line runs south to north; the drift, toward the west,
      // 90 degrees clockwise of north in a direct picture.
      const along = how === 'line' ? t : t - Math.PI / 2;
      const from = { x: 680, y: 660 };
      await clickPicture(from.x, from.y);
      await clickPicture(from.x - 120 * Math.sin(along), from.y - 120 * Math.cos(along));
      const set = Number(await page.$eval('#north', (e) => e.value));
      assert.ok(angleDifference(set, north) < 0.5, `${how}: north ${set} for ${north}`);
    }
    assert.ok((await shownView()).zoom > 1);
    // The keys: + and - by a quarter about the middle, 0 the whole picture.
    await page.click('#whole');
    await page.focus('#view');
    await page.keyboard.press('+');
    assert.equal((await shownView()).zoom, 1.25);
    await page.keyboard.press('+');
    await page.keyboard.press('-');
    assert.equal((await shownView()).zoom, 1.25);
    await page.keyboard.press('0');
    assert.equal((await shownView()).zoom, 1);
    // Two fingers spread apart zoom about their middle, and a tap adds a spot.
    await setMode('spot');
    const middle = await screenPoint(700, 700);
    const session = await page.createCDPSession();
    const touch = (type, spread) => session.send('Input.dispatchTouchEvent', {
      type, touchPoints: type === 'touchEnd' ? [] : [{ x: middle.x - spread, y: middle.y, id: 1 },
        { x: middle.x + spread, y: middle.y, id: 2 }] });
    await touch('touchStart', 40);
    for (const spread of [60, 80, 100, 120]) await touch('touchMove', spread);
    await touch('touchEnd', 0);
    const pinched = await shownView();
    assert.ok(Math.abs(pinched.zoom - 3) < 0.05, `zoom ${pinched.zoom}`);
    assertNear(await screenPoint(700, 700), middle, 0.5, 'the middle of the fingers');
    assert.equal((await table()).rows.length, 0);
    const at = await screenPoint(photo.disc.cx + 30, photo.disc.cy - 20);
    await page.touchscreen.tap(at.x, at.y);
    assert.equal((await table()).rows.length, 1);
    await page.click('#whole');
  });
});

describe('imports, drops, FITS instants and the reduction\'s warnings', () => {
  // The page's own export read back: each format through #import, the
  // spots drawn where the export's latitude and longitude stand a day later.
  test('the JSON Lines and CSV exports read back, one row or several', async () => {
    const photo = photographs[0];
    const spots = await loadPhotograph(photo);
    await page.click('#fit');
    await orient(photo);
    await setMode('spot');
    for (const s of spots.slice(0, 3)) await clickPicture(s.x, s.y);
    await typeInto('#spot-label', 'B7');
    const disc = await discData();
    const frame = { centreX: disc.cx, centreY: disc.cy, radius: disc.r, north: 0, mirror: false };
    for (const format of ['json', 'csv']) {
      await typeInto('#instant', '2024-05-01T12:00Z');
      await page.select('#export-format', format);
      const exported = (await downloaded(`spots.${format}`, () => page.click('#export'))).toString('utf8');
      // The rows as --locate writes them: instant lat lon ... in the header's order.
      const run = native(['--locate', file('lines.txt', (await downloaded('spots.txt', () => page.click('#export-lines'))).toString('utf8')),
        '--centre', `${disc.cx},${disc.cy}`, '--radius', disc.r, '--north', '0']);
      assert.equal(run.code, 0, run.error);
      const rows = run.output.trimEnd().split('\n').slice(1).map((l) => l.split('\t'));
      assert.equal(rows.length, 3);
      const lines = exported.trimEnd().split('\n');
      const [all, one] = format === 'json' ? [exported, `${lines[0]}\n`] : [exported, `${lines[0]}\n${lines[1]}\n`];
      await typeInto('#instant', '2024-05-02T12:00Z');
      for (const [name, text, count] of [[`all.${format}`, all, 3], [`one.${format}`, one, 1]]) {
        await upload(file(name, text), '#import');
        assert.equal(await messageText(), `${name}: ${count} spots of the export drawn where they stand at the instant (diamonds).`);
        const shown = await page.$$eval('#previous li', (items) => items.map((i) => [Number(i.dataset.x), Number(i.dataset.y), i.textContent]));
        assert.equal(shown.length, count, name);
        rows.slice(0, count).forEach(([, lat, lon, , , , label], k) => {
          const now = core.imagePoint('2024-05-02T12:00Z', Number(lat), Number(lon), frame);
          assert.ok(Math.hypot(now.x - shown[k][0], now.y - shown[k][1]) < 1e-6, `${name} row ${k}`);
          assert.ok(shown[k][2].startsWith(`${label || 'spot'}: lat ${Number(lat)}, lon ${Number(lon)}`), shown[k][2]);
        });
      }
    }
    // A JSON line that is not one: its number said, nothing drawn anew.
    await upload(file('broken.json', '{"instant":"2024-05-01T12:00:00Z","lat":1,"lon":2}\n{"lat":\n'), '#import');
    assert.match(await messageText(), /^broken\.json: line 2 is not a JSON object: /);
    assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'error');
    await typeInto('#instant', '2024-05-01T12:00Z');
  });

  test('measurement lines of another day are reduced at their own instant, areas kept, as --locate does', async () => {
    const photo = photographs[0];
    await loadPhotograph(photo);
    await page.click('#fit');
    await orient(photo);
    const disc = await discData();
    const lines = '2024-05-02T12:00:00Z\t650\t650\t314.16\t12\n2024-05-02T12:00:00Z\t750\t650\t-\tB7\n';
    await upload(file('other-day.txt', lines), '#import');
    assert.match(await messageText(), /2 measurements added as spots, reduced at their own instants \(2024-05-02T12:00:00Z\), not the page's 2024-05-01T12:00:00Z\.$/);
    const run = native(['--locate', file('other-day-lines.txt', lines), '--centre', `${disc.cx},${disc.cy}`,
      '--radius', disc.r, '--north', '0']);
    assert.equal(run.code, 0, run.error);
    const expected = run.output.trimEnd().split('\n').slice(1).map((l) => l.split('\t'));
    const shown = await table();
    // The area back from pi r^2 of the radius kept to 6 decimals.
    assert.deepEqual(shown.rows, expected);
    assert.notEqual(shown.rows[0][5], '');
    // A spot clicked now is of the page's instant; the imported ones keep theirs.
    await setMode('spot');
    await clickPicture(photo.disc.cx, photo.disc.cy);
    assert.deepEqual((await table()).rows.map((r) => r[0]), ['2024-05-02T12:00:00Z', '2024-05-02T12:00:00Z', '2024-05-01T12:00:00Z']);
    // A line whose instant the command refuses is refused with its number.
    await upload(file('bad-day.txt', '2024-05-02T12:00:00Z\t650\t650\n2024-13-02\t700\t700\n'), '#import');
    assert.match(await messageText(), /^bad-day\.txt: line 2: /);
    assert.equal((await table()).rows.length, 3);
  });

  test('a point beyond the limb and an area near it: the reduction\'s warnings in the message', async () => {
    const photo = photographs[0];
    await loadPhotograph(photo);
    await page.click('#fit');
    await orient(photo);
    await setMode('spot');
    // Some 1.005 radii out, which the reduction takes as on the limb (up
    // to 1.01); a click lands within 1.4 px here.
    await clickPicture(photo.disc.cx, photo.disc.cy - 603);
    assert.match(await messageText(), /^Spot 1 added\. Spot 1: 1\.00\d\d radii from the centre, taken as on the limb\.$/);
    assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'warning');
    await typeInto('#spot-radius', '20');
    await page.keyboard.press('Enter');
    assert.match(await messageText(), /^Spot 1: radius 20 px\. Spot 1: 1\.00\d\d radii from the centre, taken as on the limb; Spot 1: its area corrected for foreshortening at mu 0\.0\d+, below 0\.1: little more than a guess\.$/);
    // Moved well inside, no warning is left.
    await page.keyboard.press('Escape');
    const a = await screenPoint(photo.disc.cx, photo.disc.cy - 603);
    const b = await screenPoint(photo.disc.cx, photo.disc.cy - 300);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    await page.mouse.move(b.x, (a.y + b.y) / 2);
    await page.mouse.move(b.x, b.y);
    await page.mouse.up();
    assert.equal(await messageText(), 'Spot moved.');
    assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'info');
    // Beyond 1.01 radii the spot is refused, in the page's words.
    await page.keyboard.press('Escape');
    await clickPicture(photo.disc.cx, photo.disc.cy + 660);
    assert.match(await messageText(), /^Not done: spot 2: outside the disc \(1\.\d{4} radii from the centre; up to 1\.01 is taken as on the limb\)\.$/);
    assert.equal((await table()).rows.length, 1);
    await page.click('table#spots tbody tr');
    await page.click('#spot-delete');
    assert.equal(await messageText(), 'Spot 1 deleted.');
  });

  test('a file dropped anywhere opens as on the picture; text or a link is said to be none', async () => {
    const photo = photographs[2];
    const bytes = sunPng(photo.width, photo.height, photo.disc, []).toString('base64');
    // Each drop is cancelled (the tab keeps the page) wherever it lands.
    const dropOn = (selector, data, text) => page.$eval(selector, (target, data, text) => {
      const transfer = new DataTransfer();
      if (data) transfer.items.add(new File([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], 'panel.png', { type: 'image/png' }));
      if (text) transfer.setData('text/uri-list', text);
      const over = target.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      const dropped = target.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      return [over, dropped];
    }, data, text);
    await typeInto('#instant', '2024-05-01T12:00Z');
    assert.deepEqual(await dropOn('#north', bytes, null), [false, false]);
    await page.waitForFunction(() => document.getElementById('message').textContent.includes('panel.png'));
    assert.deepEqual(await page.$eval('#view', (v) => [v.dataset.width, v.dataset.height]),
      [String(photo.width), String(photo.height)]);
    for (const selector of ['#drop', 'table#spots', 'body']) {
      assert.deepEqual(await dropOn(selector, null, 'https://example.org/sun.png'), [false, false]);
      assert.equal(await messageText(), 'Only picture files are taken (PNG, JPEG or FITS): drop the file itself, not its text or link.');
      assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'error');
    }
    assert.equal(page.url(), pageUrl);
  });

  // A FITS picture with a solar coordinate system; DATE-OBS when given.
  const wcsFits = (crota, dateObs) => {
    const w = 200;
    const h = 180;
    const cards = [['SIMPLE', 'T'], ['BITPIX', '8'], ['NAXIS', '2'], ['NAXIS1', String(w)], ['NAXIS2', String(h)],
      ...(dateObs ? [['DATE-OBS', `'${dateObs}'`]] : []), ['CTYPE1', "'HPLN-TAN'"], ['CTYPE2', "'HPLT-TAN'"],
      ['CUNIT1', "'arcsec'"], ['CUNIT2', "'arcsec'"], ['CDELT1', '10.0'], ['CDELT2', '10.0'], ['CRPIX1', '100.5'],
      ['CRPIX2', '90.5'], ['CRVAL1', '0.0'], ['CRVAL2', '0.0'], ['CROTA2', crota], ['RSUN_OBS', '950.0']];
    return fitsFile(cards, Buffer.alloc(w * h, 100));
  };
  const north = async () => Number(await page.$eval('#north', (e) => e.value));
  const pAt = (text) => Number(core.orientation(text).p);

  test('a FITS picture\'s north from its solar coordinates follows the instant', async () => {
    // With DATE-OBS: the Sun's pole up (CROTA2 0) puts north at -P; another
    // instant typed puts it at that instant's -P, and says so.
    await upload(file('dated.fits', wcsFits('0.0', '2024-05-01T12:00:00')));
    assert.ok(angleDifference(await north(), -pAt('2024-05-01T12:00Z')) < 1e-3);
    await typeInto('#instant', '2024-11-01T12:00Z');
    assert.ok(angleDifference(await north(), -pAt('2024-11-01T12:00Z')) < 1e-3, String(await north()));
    assert.match(await messageText(), /^North set to -?\d+\.\d\d° from the header's solar coordinates at 2024-11-01T12:00:00Z\.$/);
    // Without DATE-OBS and without an instant, north waits for one; the
    // header's turn of 10 degrees then gives north 10 degrees from -P.
    await typeInto('#instant', '');
    await typeInto('#north', '0');
    await upload(file('undated.fits', wcsFits('10.0', null)));
    assert.match(await messageText(), /north needs the instant: type it, and north follows from the header\.$/);
    assert.equal(await north(), 0);
    await typeInto('#instant', '2024-05-01T12:00Z');
    const first = await north();
    assert.ok(Math.abs(angleDifference(first, -pAt('2024-05-01T12:00Z')) - 10) < 1e-3, String(first));
    await typeInto('#instant', '2024-11-01T12:00Z');
    const second = await north();
    assert.ok(angleDifference(second - first, pAt('2024-05-01T12:00Z') - pAt('2024-11-01T12:00Z')) < 1e-3, `${first} ${second}`);
    // A north typed is the observer's: the instant changes it no more.
    await typeInto('#north', '5');
    await typeInto('#instant', '2024-05-01T12:00Z');
    assert.equal(await north(), 5);
    await typeInto('#north', '0');
  });

  test('a DATE-OBS that is no instant or a date alone, and an Exif month 13: said, #instant kept', async () => {
    await typeInto('#instant', '2024-06-01T08:00Z');
    for (const [dateObs, says] of [['2024-05-01 12:00:00', /the header's DATE-OBS "2024-05-01 12:00:00" is not a date and time the page reads: type the instant \(2024-06-01T08:00Z is kept\)/],
      ['2024-05-01', /the header's DATE-OBS gives the date 2024-05-01 with no time of day: type the instant \(2024-06-01T08:00Z is kept\)/]]) {
      await upload(file('dateobs.fits', wcsFits('0.0', dateObs)));
      assert.match(await messageText(), says);
      assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'error');
      assert.equal(await page.$eval('#instant', (e) => e.value), '2024-06-01T08:00Z');
    }
    const data = await page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = 32;
      c.height = 24;
      c.getContext('2d').fillRect(0, 0, 32, 24);
      return c.toDataURL('image/jpeg').split(',')[1];
    });
    await upload(file('month13.jpg', withExif(Buffer.from(data, 'base64'), exifSegment('2024:13:01 14:00:00', '+02:00'))));
    assert.match(await messageText(), /the Exif time \S+ is not an instant \(.+\): type the instant\.$/);
    assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'error');
    assert.equal(await page.$eval('#instant', (e) => e.value), '2024-06-01T08:00Z');
    await typeInto('#instant', '2024-05-01T12:00Z');
  });
});

describe('files and fits the page refuses', () => {
  // A JPEG drawn by the browser, for the truncated one and the Exif data.
  async function browserJpeg() {
    const data = await page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = 64;
      c.height = 48;
      const g = c.getContext('2d');
      g.fillStyle = '#808080';
      g.fillRect(0, 0, 64, 48);
      return c.toDataURL('image/jpeg').split(',')[1];
    });
    return Buffer.from(data, 'base64');
  }

  const header16 = (w, h, extra = []) => [['SIMPLE', 'T'], ['BITPIX', '8'], ['NAXIS', '2'],
    ['NAXIS1', String(w)], ['NAXIS2', String(h)], ...extra];

  const cases = [
    { name: 'notes.png', bytes: () => Buffer.from('these are my notes, not a picture\n'), says: /not a picture the page reads/ },
    { name: 'cut.png', bytes: () => { const p = greyPng(300, 200, (x) => x % 256); return p.subarray(0, p.length >> 1); }, says: /PNG file is truncated/ },
    { name: 'cut.jpg', bytes: async () => { const j = await browserJpeg(); return j.subarray(0, j.length - 40); }, says: /JPEG file is truncated/ },
    { name: 'lying.fits', bytes: () => fitsFile(header16(1000, 1000), Buffer.alloc(5000, 7)), says: /FITS file is refused/ },
    { name: 'huge.png', bytes: () => claimedPng(20000, 20000), says: /20000 x 20000 pixels/ },
    { name: 'wide.fits', bytes: () => fitsFile(header16(20000, 50), Buffer.alloc(20000 * 50, 9)),
      says: /20000 x 50 pixels: the page takes at most 16384 on a side/ },
  ];

  for (const c of cases) {
    test(`${c.name}: its message, and the picture before stays`, async () => {
      const photo = photographs[0];
      await loadPhotograph(photo);
      await page.click('#fit');
      const disc = await discData();
      await upload(file(c.name, await c.bytes()));
      assert.match(await messageText(), c.says);
      assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'error');
      assert.deepEqual(await page.$eval('#view', (v) => [v.dataset.width, v.dataset.height]),
        [String(photo.width), String(photo.height)]);
      assert.deepEqual(await discData(), disc);
      // The page goes on: a spot is still reduced.
      await setMode('spot');
      await clickPicture(photo.disc.cx, photo.disc.cy);
      assert.ok((await table()).rows.length >= 1);
    });
  }

  // Pictures the automatic fit finds no disc in.  A bright square's limb
  // points (its sides) fit no circle: the points kept and rejected change
  // from round to round, as the fit's robust rejection drops the corners
  // or the middles of the sides, and it gives up.
  const fitFailures = [
    { name: 'sky.png', bytes: () => greyPng(400, 300, (x, y) => 20 + ((x * 7 + y * 3) % 5)), says: /no Sun found in the picture/ },
    { name: 'square.png', bytes: () => greyPng(400, 300, (x, y) => (Math.abs(x + 0.5 - 200) < 80 && Math.abs(y + 0.5 - 150) < 80 ? 220 : 12)),
      says: /the limb fit did not converge/ },
    { name: 'strip.png', bytes: () => greyPng(12, 40, () => 200), says: /the picture is too small/ },
  ];

  for (const c of fitFailures) {
    test(`${c.name}: the fit's message, no disc made up, and the limb clicked instead`, async () => {
      const photo = photographs[0];
      await loadPhotograph(photo);
      await page.click('#fit');
      const disc = await discData();
      assert.ok(Math.abs(Number(disc.r) - photo.disc.r) < 0.3);
      await upload(file(c.name, c.bytes()));
      await page.click('#fit');
      assert.match(await messageText(), c.says);
      assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'error');
      assert.deepEqual(await discData(), {});
      // The page goes on: the circle through three clicks.
      await setMode('limb');
      for (const [x, y] of [[2, 10], [10, 2], [6, 30]]) await clickPicture(x, y);
      await page.click('#limb-fit');
      assert.notDeepEqual(await discData(), {});
    });
  }

  test('limb clicks on a line: their message, no disc made up, the disc before and the points kept', async () => {
    await upload(file('sky.png', greyPng(400, 300, (x, y) => 20 + ((x * 7 + y * 3) % 5))));
    await setMode('limb');
    for (const x of [50, 150, 250]) await clickPicture(x, 100);
    await page.click('#limb-fit');
    assert.match(await messageText(), /the points lie on a line/);
    assert.deepEqual(await discData(), {});
    await page.click('#limb-clear');
    // A disc through three points, then three more on a line: refused, the
    // disc stays and so do the points, so that one more, off the line,
    // gives the circle through all four (one point alone would give none).
    for (const [x, y] of [[100, 150], [200, 50], [300, 150]]) await clickPicture(x, y);
    await page.click('#limb-fit');
    const disc = await discData();
    assert.ok(Math.abs(Number(disc.cx) - 200) < 2 && Math.abs(Number(disc.r) - 100) < 2, JSON.stringify(disc));
    for (const x of [50, 150, 250]) await clickPicture(x, 100);
    await page.click('#limb-fit');
    assert.match(await messageText(), /the points lie on a line/);
    assert.deepEqual(await discData(), disc);
    await clickPicture(150, 200);
    assert.match(await messageText(), /^4 limb points/);
    await page.click('#limb-fit');
    assert.match(await messageText(), /^The circle through the limb points: radius/);
    assert.notDeepEqual(await discData(), disc);
    await page.click('#limb-clear');
  });

  test('a spot\'s radius that is not a positive number: its message, no area, and the page goes on', async () => {
    const photo = photographs[0];
    const [first, second] = await loadPhotograph(photo);
    await page.click('#fit');
    await setMode('spot');
    await clickPicture(first.x, first.y);
    const none = (await table()).rows[0];
    assert.equal(none[5], '');
    const typeRadius = async (text) => {
      await typeInto('#spot-radius', text);
      await page.keyboard.press('Enter');
    };
    const refused = async (text, kept) => {
      await typeRadius(text);
      assert.match(await messageText(), new RegExp(`radius "${text.replace(/[.+]/g, '\\$&')}" is not a positive number of pixels: ` +
        (kept ? `spot 1 keeps its radius of ${kept} px` : 'spot 1 has no area')));
      assert.equal(await page.$eval('#message', (e) => e.dataset.kind), 'error');
      assert.equal(await page.$eval('#spot-radius', (e) => e.getAttribute('aria-invalid')), 'true');
    };
    for (const text of ['abc', '-3', '0', '0.0', '1e999', '10 px', '0x10', 'NaN']) {
      await refused(text, '');
      assert.deepEqual((await table()).rows[0], none, text);
    }
    await typeRadius('8');
    assert.equal(await page.$eval('#spot-radius', (e) => e.getAttribute('aria-invalid')), null);
    const withArea = (await table()).rows[0];
    assert.match(withArea[5], /^\d/);
    await refused('-8', '8');
    assert.deepEqual((await table()).rows[0], withArea);
    // A spot chosen afresh shows its own radius, and the page goes on.
    await page.keyboard.press('Escape');
    await clickPicture(second.x, second.y);
    assert.equal(await page.$eval('#spot-radius', (e) => [e.value, e.getAttribute('aria-invalid')].join()), ',');
    assert.equal((await table()).rows.length, 2);
    await typeRadius('');
    assert.equal((await table()).rows[1][5], '');
  });

  test('a FITS file with a solar coordinate system gives the instant, the disc and north', async () => {
    const w = 200;
    const h = 180;
    const cards = header16(w, h, [['DATE-OBS', "'2024-05-01T12:00:00'"], ['CTYPE1', "'HPLN-TAN'"],
      ['CTYPE2', "'HPLT-TAN'"], ['CUNIT1', "'arcsec'"], ['CUNIT2', "'arcsec'"], ['CDELT1', '10.0'],
      ['CDELT2', '10.0'], ['CRPIX1', '100.5'], ['CRPIX2', '90.5'], ['CRVAL1', '0.0'], ['CRVAL2', '0.0'],
      ['CROTA2', '0.0'], ['RSUN_OBS', '950.0']]);
    const data = Buffer.alloc(w * h);
    for (let k = 0; k < data.length; k += 1) data[k] = (k % w) % 200;
    await upload(file('sun.fits', fitsFile(cards, data)));
    assert.equal(await page.$eval('#instant', (e) => e.value), '2024-05-01T12:00:00Z');
    const disc = await discData();
    // FITS pixel (100.5, 90.5) of 180 rows is picture point (100, 90).
    assert.ok(Math.abs(Number(disc.cx) - 100) < 1e-6 && Math.abs(Number(disc.cy) - 90) < 1e-6, JSON.stringify(disc));
    assert.ok(Math.abs(Number(disc.r) - 95) < 0.01, disc.r);
    // The Sun's pole is up, so celestial north lies P from it toward west:
    // -P counterclockwise from up.
    const p = Number(core.orientation('2024-05-01T12:00Z').p);
    assert.ok(angleDifference(Number(await page.$eval('#north', (e) => e.value)), -p) < 1e-3);
  });

  test('a JPEG\'s Exif time: with its offset it is the instant; without, the page asks', async () => {
    const jpeg = await browserJpeg();
    await typeInto('#instant', '');
    await upload(file('offset.jpg', withExif(jpeg, exifSegment('2024:05:01 14:00:00', '+02:00'))));
    assert.equal(await page.$eval('#orientation', (e) => e.dataset.instant), '2024-05-01T12:00:00Z');
    await typeInto('#instant', '');
    await upload(file('clock.jpg', withExif(jpeg, exifSegment('2024:05:01 14:00:00'))));
    assert.match(await messageText(), /camera's clock read 2024-05-01T14:00:00, with no offset/);
    assert.equal(await page.$eval('#instant', (e) => e.value), '');
  });

  test('no request left the page, and no error or warning was logged', () => {
    assert.deepEqual(opened.outside(), []);
    assert.deepEqual(opened.problems, []);
  });
});
