// The page: the instant and the orientation of the Sun at it; a picture,
// its disc, north, the grid, the spots and their table.  Every number shown
// comes from the core (core.mjs); this module keeps the page's state, draws
// what the core computed and maps the pointer onto the picture's pixels.
import { loadCore } from 'sunpole/core.mjs';

const core = await loadCore();
const $ = (id) => document.getElementById(id);

const instant = $('instant');
const problem = $('instant-problem');
const orientation = $('orientation');
const message = $('message');
const view = $('view');
const context = view.getContext('2d');
const drop = $('drop');
const overlay = $('overlay');
const marks = overlay.getContext('2d');
const fields = ['p', 'b0', 'l0', 'rotation', 'radius'];

// The page's state.
const state = {
  instant: '',       // the canonical instant of #instant, '' without one
  picture: null,     // { width, height, source (a canvas or an ImageBitmap), kind }
  disc: null,        // { cx, cy, r, residual, points, shown }
  limb: [],          // points clicked on the limb, pixels
  linePoints: [],    // the first click of a drift or a N-S line
  spots: [],         // { x, y, radius (text), label }
  selected: -1,
  previous: [],      // yesterday's spots: { lat, lon, label }
  cursor: null,      // the keyboard's point on the picture, pixels, while shown
  unsaved: false,    // the spots changed since they were last written
  north: '0',        // the last angle of #north the reduction took
  wcs: null,         // a FITS picture's solar coordinates: { solarNorth, mirror }
  northFromWcs: false, // north is the header's, to follow the instant
  notes: [],         // the reduction's warnings for the spots, in the page's words
  // The view of the picture: Zoom times the scale that shows it whole, the
  // picture's top left corner at (Left, Top) CSS pixels of #drop.
  zoom: 1,
  left: 0,
  top: 0,
};

// One line for the user: what went wrong (kind 'error') or what was done.
function say(text, kind = 'info') {
  message.textContent = text;
  message.dataset.kind = kind;
  delete message.dataset.north;
}

// An error line of the core without the program's name before it; a line
// about a measurement line (one a spot, in order) is said of its spot.
function reason(error) {
  return error.replace(/^(sunpole-ephemeris|sunpole\.html): /, '')
    .replace(/^-: line (\d+): (warning: )?".*?"(\.\.\.)?: (AREA )?/,
      (all, line, warning, cut, area) => `spot ${line}: ${area ? 'its area ' : ''}`);
}

// The page's message after a change of the spots: Text, and the
// reduction's warnings about them (a point taken as on the limb, an area
// little more than a guess near the limb).
function sayDone(text) {
  if (state.notes.length === 0) say(text);
  else say(`${text} ${state.notes.map((n) => n.charAt(0).toUpperCase() + n.slice(1)).join('; ')}.`, 'warning');
}

// Runs a handler of the page; whatever it throws becomes a message.
function guarded(handler) {
  return async (...args) => {
    try {
      await handler(...args);
    } catch (error) {
      say(`Not done: ${error?.message ?? error}`, 'error');
    }
  };
}

// ---------------------------------------------------------------- the instant

// Shows the orientation of the instant typed, or the command's message for
// a text that is not one, leaving what was shown; an empty field clears
// it.
function showOrientation() {
  const text = instant.value.trim();
  if (text === '') {
    problem.hidden = true;
    instant.removeAttribute('aria-invalid');
    for (const name of ['instant', ...fields]) delete orientation.dataset[name];
    orientation.querySelectorAll('dd').forEach((dd) => { dd.textContent = ''; });
    state.instant = '';
    refresh();
    return;
  }
  const result = core.orientation(text);
  if (result.error) {
    problem.textContent = result.error;
    problem.hidden = false;
    instant.setAttribute('aria-invalid', 'true');
    return;
  }
  problem.hidden = true;
  instant.removeAttribute('aria-invalid');
  orientation.dataset.instant = result.instant;
  for (const name of fields) {
    orientation.dataset[name] = result[name];
    const unit = name === 'rotation' ? '' : name === 'radius' ? '\u2033' : '\u00b0';
    orientation.querySelector(`[data-field="${name}"]`).textContent = result[name] + unit;
  }
  const changed = state.instant !== result.instant;
  state.instant = result.instant;
  if (changed && state.wcs && state.northFromWcs) northFromWcs(true);
  refresh();
}

// North from a FITS picture's solar coordinates at the instant: the Sun's
// pole lies P from celestial north, so north changes with the instant.
// Tell says so in #message.
function northFromWcs(tell) {
  const north = core.north(state.instant, 'wcs', { x: state.wcs.solarNorth }, null, state.wcs.mirror);
  if (north.error) return;
  setNorth(north.north);
  state.northFromWcs = true;
  if (tell) say(`North set to ${north.shown}\u00b0 from the header's solar coordinates at ${state.instant}.`);
}

// North found by the page (a text the reduction takes), into #north.
function setNorth(text) {
  state.north = String(text);
  state.northFromWcs = false;
  $('north').value = state.north;
  $('north').removeAttribute('aria-invalid');
}

function setInstant(text) {
  instant.value = text;
  showOrientation();
}

// ---------------------------------------------------------------- the picture

// The frame of the reduction: the disc and north as --locate takes them.
function frame() {
  return { centreX: String(state.disc.cx), centreY: String(state.disc.cy),
    radius: String(state.disc.r), north: state.north, mirror: $('mirror').checked };
}

// ---------------------------------------------------------------- the view
//
// The canvas #view holds the picture's pixels, drawn once; its box on the
// page is the picture at the view's scale, placed in #drop, which clips it,
// so that a picture point (x, y) is at rect.left + x * rect.width /
// data-width of the canvas whether zoomed or not.  The marks (the disc, the
// grid, the spots, ...) are drawn over it on #overlay, at the screen's
// resolution.

// CSS pixels per picture pixel that show the picture whole in a #drop of
// Box's size.
function wholeScale(box = { w: drop.clientWidth, h: drop.clientHeight }) {
  const { width, height } = state.picture;
  return Math.min(box.w / width, box.h / height);
}

// At most 16 CSS pixels to a picture pixel, and never less than whole.
function largestZoom() {
  return Math.max(1, 16 / wholeScale());
}

const viewScale = () => wholeScale() * state.zoom;

// Places the canvas for the view's zoom and corner: a picture wider than
// #drop at the zoom keeps #drop covered, a narrower one is centred.
function placeView() {
  const { width, height } = state.picture;
  const scale = viewScale();
  const w = width * scale;
  const h = height * scale;
  const boxW = drop.clientWidth;
  const boxH = drop.clientHeight;
  state.left = w <= boxW ? (boxW - w) / 2 : Math.min(0, Math.max(boxW - w, state.left));
  state.top = h <= boxH ? (boxH - h) / 2 : Math.min(0, Math.max(boxH - h, state.top));
  view.style.width = `${w}px`;
  view.style.height = `${h}px`;
  view.style.left = `${state.left}px`;
  view.style.top = `${state.top}px`;
  // Picture pixels shown as blocks from 2 CSS pixels each, to be measured.
  view.style.imageRendering = scale >= 2 ? 'pixelated' : 'auto';
  // The part of the picture in sight, picture pixels: x y width height.
  const x0 = Math.max(0, -state.left / scale);
  const y0 = Math.max(0, -state.top / scale);
  const x1 = Math.min(width, (boxW - state.left) / scale);
  const y1 = Math.min(height, (boxH - state.top) / scale);
  const round = (v) => String(Math.round(v * 1000) / 1000);
  view.dataset.zoom = round(state.zoom);
  view.dataset.view = [x0, y0, x1 - x0, y1 - y0].map(round).join(' ');
  $('zoom-shown').textContent = `${Math.round(scale * 100)} %`;
  draw();
}

// The point of #drop (CSS pixels from its top left) of a pointer event or
// of client coordinates.
function dropPoint(clientX, clientY) {
  const box = drop.getBoundingClientRect();
  return { x: clientX - box.left, y: clientY - box.top };
}

// Zooms to Zoom (clamped to whole .. largest) keeping the picture point
// under the #drop point At where it is.
function zoomTo(zoom, at = { x: drop.clientWidth / 2, y: drop.clientHeight / 2 }) {
  if (!state.picture) return;
  const before = viewScale();
  const px = (at.x - state.left) / before;
  const py = (at.y - state.top) / before;
  state.zoom = Math.min(largestZoom(), Math.max(1, zoom));
  const after = viewScale();
  state.left = at.x - px * after;
  state.top = at.y - py * after;
  placeView();
}

function panBy(dx, dy) {
  state.left += dx;
  state.top += dy;
  placeView();
}

function wholeView() {
  state.zoom = 1;
  placeView();
}

// Pans so that picture point p is in sight, with a margin, if it is not.
function keepInSight(p) {
  const scale = viewScale();
  const x = state.left + p.x * scale;
  const y = state.top + p.y * scale;
  const margin = 20;
  let dx = 0;
  let dy = 0;
  if (x < margin) dx = margin - x;
  else if (x > drop.clientWidth - margin) dx = drop.clientWidth - margin - x;
  if (y < margin) dy = margin - y;
  else if (y > drop.clientHeight - margin) dy = drop.clientHeight - margin - y;
  if (dx || dy) panBy(dx, dy);
}

// A new picture: its pixels into the canvas, shown whole.
function showPicture() {
  const { width, height, source } = state.picture;
  view.width = width;
  view.height = height;
  view.dataset.width = String(width);
  view.dataset.height = String(height);
  context.drawImage(source, 0, 0);
  wholeView();
}

async function loadFile(file) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  const kind = core.pictureKind(bytes);
  if (kind.error) {
    say(`${file.name}: ${kind.error}.`, 'error');
    return;
  }
  let picture;
  let notes = [];
  let wcs = null;
  let fitsInstant = '';
  if (kind.kind === 'fits') {
    const read = core.fits(bytes);
    if (read.error) {
      say(`${file.name}: ${read.error}.`, 'error');
      return;
    }
    const canvas = document.createElement('canvas');
    canvas.width = read.width;
    canvas.height = read.height;
    const image = new ImageData(read.width, read.height);
    for (let k = 0; k < read.grey.length; k += 1) {
      image.data[4 * k] = image.data[4 * k + 1] = image.data[4 * k + 2] = read.grey[k];
      image.data[4 * k + 3] = 255;
    }
    canvas.getContext('2d').putImageData(image, 0, 0);
    picture = { width: read.width, height: read.height, source: canvas, kind: 'fits' };
    wcs = read.wcs;
    fitsInstant = read.instant;
    if (read.instantProblem) {
      notes.push(`${read.instantProblem}: type the instant` +
        (instant.value.trim() ? ` (${instant.value.trim()} is kept)` : ''));
    }
    if (!wcs) notes.push(`no solar coordinates in the header (${read.wcsProblem}): fit the limb`);
  } else {
    let bitmap;
    try {
      bitmap = await createImageBitmap(new Blob([bytes], { type: `image/${kind.kind}` }));
    } catch {
      say(`${file.name}: the ${kind.kind.toUpperCase()} file could not be decoded: it is damaged.`, 'error');
      return;
    }
    picture = { width: bitmap.width, height: bitmap.height, source: bitmap, kind: kind.kind };
  }
  // The picture is taken: what was there goes.
  state.picture = picture;
  state.disc = null;
  state.limb = [];
  state.linePoints = [];
  state.spots = [];
  state.selected = -1;
  state.cursor = null;
  state.unsaved = false;
  state.wcs = null;
  state.northFromWcs = false;
  const disc = $('disc');
  for (const name of ['cx', 'cy', 'r']) delete disc.dataset[name];
  disc.textContent = '';
  select(-1);
  showPicture();
  if (kind.kind === 'jpeg') {
    const exif = core.exif(bytes);
    const valid = exif.error ? null : core.orientation(exif.instant);
    if (exif.error) notes.push(`${exif.error}: type the instant`);
    else if (valid.error) {
      notes.push(`the Exif time ${exif.instant} is not an instant (${reason(valid.error)}): type the instant`);
    } else if (exif.offsetKnown) setInstant(exif.instant);
    else {
      notes.push(`the camera's clock read ${exif.instant}, with no offset from UT: ` +
        `type the instant with its offset (as ${exif.instant}+01:00) or in UT (Z)`);
    }
  }
  if (fitsInstant) setInstant(fitsInstant);
  if (wcs) {
    setDisc(wcs.cx, wcs.cy, wcs.r, null);
    $('mirror').checked = wcs.mirror;
    state.wcs = { solarNorth: wcs.solarNorth, mirror: wcs.mirror };
    state.northFromWcs = true;
    if (!state.instant) notes.push('north needs the instant: type it, and north follows from the header');
    else {
      northFromWcs(false);
      if (!fitsInstant) notes.push(`the header has no instant: north is for ${state.instant}, the instant typed`);
    }
  }
  refresh();
  say(`${file.name}: ${picture.width} \u00d7 ${picture.height} pixels` +
    (wcs ? ', the disc and north from its solar coordinates' : '') +
    (notes.length ? `; ${notes.join('; ')}.` : '.'), notes.length ? 'error' : 'info');
}

// ---------------------------------------------------------------- the disc

function setDisc(cx, cy, r, fit) {
  const shownFit = fit ?? core.circle([{ x: cx + r, y: cy }, { x: cx, y: cy + r }, { x: cx - r, y: cy }]);
  state.disc = { cx, cy, r, residual: fit ? fit.residual : 0, points: fit ? fit.points : 0,
    shown: shownFit.shown ?? { cx: String(cx), cy: String(cy), r: String(r), residual: '0.000' } };
  const disc = $('disc');
  disc.dataset.cx = String(cx);
  disc.dataset.cy = String(cy);
  disc.dataset.r = String(r);
  const s = state.disc.shown;
  disc.textContent = `Disc: centre ${s.cx}, ${s.cy} px, radius ${s.r} px` +
    (fit ? `, residual ${s.residual} px over ${fit.points} points` : ', from the header');
}

function takeFit(fit, what) {
  if (fit.error) {
    say(`${what}: ${fit.error}.`, 'error');
    return;
  }
  setDisc(fit.cx, fit.cy, fit.r, fit);
  refresh();
  say(`${what}: radius ${fit.shown.r} px, residual ${fit.shown.residual} px.`);
}

function fitLimb() {
  if (!state.picture) {
    say('Open a picture first.', 'error');
    return;
  }
  if (state.picture.kind === 'fits') {
    takeFit(core.fitFits(), 'The limb fit');
    return;
  }
  const { width, height, source } = state.picture;
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const c = canvas.getContext('2d', { willReadFrequently: true });
  c.drawImage(source, 0, 0);
  takeFit(core.fitRgba(c.getImageData(0, 0, width, height).data, width, height), 'The limb fit');
}

// ---------------------------------------------------------------- drawing

// Image pixels per CSS pixel of the view.
function pixelsPerCss() {
  const rect = view.getBoundingClientRect();
  return rect.width > 0 ? state.picture.width / rect.width : 1;
}

// The grid of the last frame drawn, kept while the frame stays.
let gridDrawn = { key: '', lines: null };

function gridLines() {
  const key = JSON.stringify([state.instant, frame()]);
  if (gridDrawn.key !== key) gridDrawn = { key, lines: core.grid(state.instant, frame()) };
  return gridDrawn.lines;
}

// Draws the marks over the picture, in picture pixels.
function draw() {
  const ratio = window.devicePixelRatio || 1;
  const w = Math.round(drop.clientWidth * ratio);
  const h = Math.round(drop.clientHeight * ratio);
  if (overlay.width !== w || overlay.height !== h) {
    overlay.width = w;
    overlay.height = h;
  }
  const context = marks;
  context.setTransform(1, 0, 0, 1, 0, 0);
  context.clearRect(0, 0, w, h);
  if (!state.picture) return;
  const scale = viewScale();
  context.setTransform(ratio * scale, 0, 0, ratio * scale, ratio * state.left, ratio * state.top);
  const unit = 1 / scale;
  context.lineWidth = 1.5 * unit;
  if (state.disc && $('grid').checked && state.instant) {
    const grid = gridLines();
    if (!grid.error) {
      context.strokeStyle = 'rgba(0, 200, 255, 0.8)';
      context.fillStyle = 'rgba(0, 220, 255, 1)';
      context.font = `${12 * unit}px sans-serif`;
      for (const line of grid) {
        context.beginPath();
        line.points.forEach(([x, y], k) => (k ? context.lineTo(x, y) : context.moveTo(x, y)));
        context.stroke();
        // A parallel's label at its eastern end on the limb, a meridian's
        // at its middle, near the equator.
        if (line.kind === 'lat') {
          const [x, y] = line.points[0];
          context.fillText(`${line.value > 0 ? '+' : ''}${line.value}`, x, y);
        } else if (line.points.length > 20 && Math.abs(line.value) < 90) {
          const [x, y] = line.points[line.points.length >> 1];
          context.fillText(`${line.value}`, x + 2 * unit, y - 2 * unit);
        }
      }
    }
  }
  if (state.disc) {
    context.strokeStyle = '#ff3030';
    context.beginPath();
    context.arc(state.disc.cx, state.disc.cy, state.disc.r, 0, 2 * Math.PI);
    context.stroke();
  }
  context.fillStyle = '#30ff30';
  for (const p of [...state.limb, ...state.linePoints]) {
    context.fillRect(p.x - 3 * unit, p.y - 3 * unit, 6 * unit, 6 * unit);
  }
  if (state.cursor) {
    const { x, y } = state.cursor;
    context.strokeStyle = '#ffffff';
    context.beginPath();
    context.moveTo(x - 10 * unit, y);
    context.lineTo(x + 10 * unit, y);
    context.moveTo(x, y - 10 * unit);
    context.lineTo(x, y + 10 * unit);
    context.stroke();
  }
  context.font = `${13 * unit}px sans-serif`;
  state.spots.forEach((spot, k) => {
    context.strokeStyle = k === state.selected ? '#ffd000' : '#ff8000';
    context.beginPath();
    context.arc(spot.x, spot.y, Math.max(6 * unit, Number(spot.radius) || 0), 0, 2 * Math.PI);
    context.stroke();
    context.fillStyle = context.strokeStyle;
    if (spot.label) context.fillText(spot.label, spot.x + 8 * unit, spot.y - 8 * unit);
  });
  const previousList = $('previous');
  previousList.replaceChildren();
  if (state.disc && state.instant) {
    context.strokeStyle = '#d060ff';
    context.fillStyle = '#d060ff';
    for (const p of state.previous) {
      const at = core.imagePoint(state.instant, p.lat, p.lon, frame());
      if (at.error || !at.visible) continue;
      const item = document.createElement('li');
      item.dataset.x = String(at.x);
      item.dataset.y = String(at.y);
      item.textContent = `${p.label || 'spot'}: lat ${p.lat}, lon ${p.lon}`;
      previousList.append(item);
      context.beginPath();
      context.moveTo(at.x, at.y - 7 * unit);
      context.lineTo(at.x + 7 * unit, at.y);
      context.lineTo(at.x, at.y + 7 * unit);
      context.lineTo(at.x - 7 * unit, at.y);
      context.closePath();
      context.stroke();
      if (p.label) context.fillText(p.label, at.x + 9 * unit, at.y + 9 * unit);
    }
  }
}

// ---------------------------------------------------------------- spots

function measurementLines() {
  return state.spots.map((s) => core.measurementLine(s.instant || state.instant, s.x, s.y, s.radius, s.label));
}

// The reduction of the spots, as --locate writes it.
function located(format = 'tsv') {
  return core.locate(`${measurementLines().join('\n')}\n`, frame(), format);
}

// Rebuilds the table and the count; false (with a message) when the
// reduction refuses the spots.
function showTable() {
  const table = $('spots');
  const head = table.tHead;
  const body = table.tBodies[0];
  const count = core.count(state.spots.map((s) => s.label));
  const countElement = $('count');
  countElement.dataset.g = count.g;
  countElement.dataset.s = count.s;
  countElement.dataset.r = count.r;
  countElement.textContent = `Groups g = ${count.g}, spots s = ${count.s}, R = 10 g + s = ${count.r}`;
  state.notes = [];
  if (!state.disc || !state.instant || state.spots.length === 0) {
    head.replaceChildren();
    body.replaceChildren();
    return true;
  }
  const run = located();
  if (run.code !== 0) {
    say(`Not done: ${reason(run.error.split('\n').pop())}.`.replace(/\.\.$/, '.'), 'error');
    return false;
  }
  state.notes = run.error ? run.error.split('\n').map(reason) : [];
  const [header, ...rows] = run.output.replace(/\n$/, '').split('\n');
  const headRow = document.createElement('tr');
  for (const name of header.split('\t')) {
    const th = document.createElement('th');
    th.textContent = name;
    headRow.append(th);
  }
  head.replaceChildren(headRow);
  body.replaceChildren(...rows.map((row, k) => {
    const tr = document.createElement('tr');
    tr.dataset.index = String(k);
    if (k === state.selected) tr.className = 'selected';
    for (const cell of row.split('\t')) {
      const td = document.createElement('td');
      td.textContent = cell;
      tr.append(td);
    }
    tr.addEventListener('click', () => select(k));
    return tr;
  }));
  return true;
}

function refresh() {
  showTable();
  draw();
}

function select(k) {
  state.selected = k;
  const spot = state.spots[k];
  for (const id of ['spot-label', 'spot-radius', 'spot-delete']) $(id).disabled = !spot;
  $('spot-label').value = spot?.label ?? '';
  $('spot-radius').value = spot?.radius ?? '';
  $('spot-radius').removeAttribute('aria-invalid');
  refresh();
}

// Changes the spots by Change; undone, with the reduction's message, when
// the reduction refuses the result.
function changeSpots(change) {
  const before = structuredClone(state.spots);
  const selectedBefore = state.selected;
  change();
  if (!showTable()) {
    state.spots = before;
    state.selected = selectedBefore;
    showTable();
    draw();
    return false;
  }
  state.unsaved = true;
  draw();
  return true;
}

function deleteSelected() {
  if (state.selected < 0) return;
  const k = state.selected;
  if (changeSpots(() => {
    state.spots.splice(k, 1);
    state.selected = -1;
  })) {
    select(-1);
    sayDone(`Spot ${k + 1} deleted.`);
  }
}

// ---------------------------------------------------------------- the pointer

// The picture's pixel under a pointer event.
function pixelOf(event) {
  const rect = view.getBoundingClientRect();
  return { x: (event.clientX - rect.left) * state.picture.width / rect.width,
    y: (event.clientY - rect.top) * state.picture.height / rect.height };
}

function spotAt(p) {
  const reach = 8 * pixelsPerCss();
  let best = -1;
  let bestDistance = Infinity;
  state.spots.forEach((s, k) => {
    const d = Math.hypot(s.x - p.x, s.y - p.y);
    if (d <= Math.max(reach, Number(s.radius) || 0) && d < bestDistance) {
      best = k;
      bestDistance = d;
    }
  });
  return best;
}

const mode = () => document.querySelector('input[name="mode"]:checked').value;

// The pointers down on the picture (client coordinates by pointer id) and
// what they do: a tap (a press that does not move: a click in the mode
// chosen, at the pixel pressed), a spot dragged, a pan (empty picture
// dragged, or any drag with the middle button) or a pinch (two fingers
// zoom and pan).
const pointers = new Map();
let gesture = null;
// A press that moves more than this, CSS pixels, is a drag and no click.
const tapReach = 5;

function pinchOf() {
  const [a, b] = [...pointers.values()];
  return { distance: Math.max(1, Math.hypot(a.x - b.x, a.y - b.y)),
    middle: dropPoint((a.x + b.x) / 2, (a.y + b.y) / 2) };
}

// A spot dragged goes back where it was.
function dropDrag() {
  if (gesture?.kind === 'spot') {
    Object.assign(state.spots[gesture.index], gesture.from);
    draw();
  }
}

function pointerDown(event) {
  if (!state.picture) return;
  view.focus({ preventScroll: true });
  if (event.button === 2) return;
  pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
  view.setPointerCapture(event.pointerId);
  if (pointers.size === 2) {
    dropDrag();
    const { distance, middle } = pinchOf();
    // The picture point between the fingers, which stays between them.
    const scale = viewScale();
    gesture = { kind: 'pinch', distance, zoom: state.zoom,
      anchor: { x: (middle.x - state.left) / scale, y: (middle.y - state.top) / scale } };
    return;
  }
  if (pointers.size > 2) return;
  const start = { x: event.clientX, y: event.clientY };
  if (event.button === 1) {
    event.preventDefault();
    gesture = { kind: 'pan', last: start };
    return;
  }
  const p = pixelOf(event);
  const k = mode() === 'spot' ? spotAt(p) : -1;
  if (k >= 0) {
    select(k);
    gesture = { kind: 'spot', index: k, moved: false, from: { x: state.spots[k].x, y: state.spots[k].y } };
  } else {
    gesture = { kind: 'tap', start, point: p };
  }
}

function pointerMove(event) {
  if (!pointers.has(event.pointerId)) return;
  pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
  if (!gesture) return;
  if (gesture.kind === 'pinch') {
    if (pointers.size !== 2) return;
    const { distance, middle } = pinchOf();
    state.zoom = Math.min(largestZoom(), Math.max(1, gesture.zoom * distance / gesture.distance));
    const scale = viewScale();
    state.left = middle.x - gesture.anchor.x * scale;
    state.top = middle.y - gesture.anchor.y * scale;
    placeView();
  } else if (gesture.kind === 'spot') {
    const p = pixelOf(event);
    Object.assign(state.spots[gesture.index], { x: p.x, y: p.y });
    gesture.moved = true;
    draw();
  } else if (gesture.kind === 'tap') {
    const { start } = gesture;
    if (Math.hypot(event.clientX - start.x, event.clientY - start.y) > tapReach) {
      // Empty picture dragged: it follows the pointer from where it was pressed.
      gesture = { kind: 'pan', last: { x: event.clientX, y: event.clientY } };
      panBy(event.clientX - start.x, event.clientY - start.y);
    }
  } else if (gesture.kind === 'pan') {
    panBy(event.clientX - gesture.last.x, event.clientY - gesture.last.y);
    gesture.last = { x: event.clientX, y: event.clientY };
  }
}

function pointerUp(event) {
  if (!pointers.delete(event.pointerId) || !gesture) return;
  const done = gesture;
  // A pinch ends when a finger lifts; the other does nothing more.
  gesture = null;
  if (done.kind === 'spot') {
    if (!done.moved) return;
    const to = pixelOf(event);
    Object.assign(state.spots[done.index], done.from);
    if (changeSpots(() => Object.assign(state.spots[done.index], to))) sayDone('Spot moved.');
  } else if (done.kind === 'tap') {
    if (mode() === 'spot') addSpot(done.point);
    else pointAt(done.point);
  }
}

// A pointer taken away by the browser (a touch turned into a scroll, ...):
// nothing is done, a spot dragged goes back.
function pointerCancel(event) {
  if (!pointers.delete(event.pointerId)) return;
  dropDrag();
  gesture = null;
}

// The wheel (and a touchpad's pinch, which comes as the wheel with Ctrl)
// zooms about the pointer.
function wheel(event) {
  if (!state.picture) return;
  event.preventDefault();
  const lines = event.deltaMode === 1 ? 33 : event.deltaMode === 2 ? 400 : 1;
  const delta = Math.max(-300, Math.min(300, event.deltaY * lines));
  zoomTo(state.zoom * Math.exp(-delta * (event.ctrlKey ? 0.01 : 0.002)),
    dropPoint(event.clientX, event.clientY));
}

function addSpot(p) {
  if (!state.disc) {
    say('Fit the disc first: then a click adds a spot.', 'error');
    return;
  }
  if (!state.instant) {
    say('Type the instant first: the spots are reduced for it.', 'error');
    return;
  }
  const label = state.selected >= 0 ? state.spots[state.selected].label : '';
  if (changeSpots(() => {
    state.spots.push({ x: p.x, y: p.y, radius: '', label });
    state.selected = state.spots.length - 1;
  })) {
    select(state.spots.length - 1);
    sayDone(`Spot ${state.spots.length} added.`);
  }
}

// A click at picture point p in the limb, drift or line modes.
function pointAt(p) {
  const m = mode();
  if (m === 'limb') {
    state.limb.push(p);
    draw();
    say(`${state.limb.length} limb point${state.limb.length > 1 ? 's' : ''}` +
      (state.limb.length >= 3 ? ': "circle through them" fits the disc.' : '.'));
  } else if (m === 'drift' || m === 'line') {
    state.linePoints.push(p);
    if (state.linePoints.length < 2) {
      draw();
      say(m === 'drift' ? 'Now click where the spot drifted to.' : 'Now click the line\'s north end.');
      return;
    }
    const [a, b] = state.linePoints;
    state.linePoints = [];
    const north = core.north(state.instant, m, a, b, $('mirror').checked);
    if (north.error) {
      say(north.error, 'error');
      draw();
      return;
    }
    setNorth(north.north);
    refresh();
    say(`North set to ${north.shown}\u00b0 from the ${m === 'drift' ? 'drift' : 'drawing\'s line'}.`);
  }
}

// The keyboard on the picture: with a spot selected, the arrows move it
// (a pixel, with Shift ten) and Delete removes it; with none, the arrows
// move a cross (a CSS pixel's worth, with Shift ten) and Enter clicks there,
// as the mouse would in the chosen mode.
function keyDown(event) {
  if (!state.picture) return;
  if (!event.ctrlKey && !event.metaKey && !event.altKey && ['+', '=', '-', '0'].includes(event.key)) {
    // The zoom, about the cross when it is shown: + and - by a quarter, 0 whole.
    event.preventDefault();
    if (event.key === '0') {
      wholeView();
      return;
    }
    const scale = viewScale();
    const at = state.cursor ? { x: state.left + state.cursor.x * scale, y: state.top + state.cursor.y * scale }
      : undefined;
    zoomTo(state.zoom * (event.key === '-' ? 0.8 : 1.25), at);
    return;
  }
  const steps = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  if (state.selected < 0) {
    if (event.key in steps) {
      event.preventDefault();
      const [dx, dy] = steps[event.key];
      const step = (event.shiftKey ? 10 : 1) * pixelsPerCss();
      const start = state.cursor ?? (state.disc ? { x: state.disc.cx, y: state.disc.cy }
        : { x: state.picture.width / 2, y: state.picture.height / 2 });
      state.cursor = { x: start.x + dx * step, y: start.y + dy * step };
      keepInSight(state.cursor);
      draw();
    } else if (event.key === 'Enter' && state.cursor) {
      event.preventDefault();
      const p = { ...state.cursor };
      if (mode() === 'spot') addSpot(p);
      else pointAt(p);
    } else if (event.key === 'Escape') {
      state.cursor = null;
      draw();
    }
    return;
  }
  if (event.key === 'Delete' || event.key === 'Backspace') {
    event.preventDefault();
    deleteSelected();
  } else if (event.key in steps) {
    event.preventDefault();
    const [dx, dy] = steps[event.key];
    const k = state.selected;
    const step = event.shiftKey ? 10 : 1;
    if (changeSpots(() => {
      state.spots[k].x += dx * step;
      state.spots[k].y += dy * step;
    })) {
      keepInSight(state.spots[k]);
      sayDone(`Spot ${k + 1} moved.`);
    }
  } else if (event.key === 'Escape') {
    select(-1);
  }
}

// ---------------------------------------------------------------- files

function download(name, type, content) {
  const url = URL.createObjectURL(new Blob([content], { type }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

function needSpots() {
  if (state.spots.length === 0 || !state.disc || !state.instant) {
    say('No spots to write yet.', 'error');
    return false;
  }
  return true;
}

// The command that reduces the measurement lines as the page does.
function commandLine() {
  const f = frame();
  return `sunpole-ephemeris --locate spots.txt --centre ${f.centreX},${f.centreY} --radius ${f.radius} ` +
    `--north ${f.north}${f.mirror ? ' --mirror' : ''}`;
}

function exportTable() {
  if (!needSpots()) return;
  const format = $('export-format').value;
  const run = located(format);
  if (run.code !== 0) {
    say(run.error, 'error');
    return;
  }
  download(`spots.${format}`, format === 'json' ? 'application/json' : 'text/plain', run.outputBytes);
  state.unsaved = false;
  say(`spots.${format} written.`);
}

function exportLines() {
  if (!needSpots()) return;
  download('spots.txt', 'text/plain', `# ${commandLine()}\n${measurementLines().join('\n')}\n`);
  state.unsaved = false;
  say('spots.txt written: the measurement lines, the command on its first line.');
}

function printForm() {
  if (!state.instant) {
    say('Type the instant first.', 'error');
    return;
  }
  const run = core.disc(state.instant, $('mirror').checked ? ['--mirror'] : []);
  if (run.code !== 0) {
    say(run.error, 'error');
    return;
  }
  download('sunpole-disk.svg', 'image/svg+xml', run.outputBytes);
  say('sunpole-disk.svg written: print it at 100 %.');
}

// A field of a CSV line, quotes undone.
function csvFields(line) {
  const out = [];
  let field = '';
  let quoted = false;
  for (let k = 0; k < line.length; k += 1) {
    const c = line[k];
    if (quoted) {
      if (c === '"' && line[k + 1] === '"') { field += '"'; k += 1; } else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { out.push(field); field = ''; } else field += c;
  }
  out.push(field);
  return out;
}

// An export of --locate (TSV, CSV, or JSON Lines: one object a row): its
// spots' latitude, Carrington longitude and label; null when the text is
// none.  A JSON line that does not parse throws, with its number.
function exportedSpots(text) {
  const trimmed = text.trim();
  if (trimmed.startsWith('{')) {
    return trimmed.split(/\r?\n/).map((line, k) => ({ line, k })).filter(({ line }) => line.trim())
      .map(({ line, k }) => {
        let row;
        try {
          row = JSON.parse(line);
        } catch (error) {
          throw new Error(`line ${k + 1} is not a JSON object: ${error.message}`);
        }
        return { lat: Number(row?.lat), lon: Number(row?.lon), label: String(row?.label ?? '') };
      });
  }
  const lines = trimmed.split(/\r?\n/);
  const split = lines[0].includes('\t') ? (l) => l.split('\t') : csvFields;
  const names = split(lines[0]).map((n) => n.trim());
  if (names[0] !== 'instant' || !names.includes('lat') || !names.includes('lon')) return null;
  const at = (name) => names.indexOf(name);
  return lines.slice(1).filter((l) => l.trim()).map((l) => {
    const f = split(l);
    return { lat: Number(f[at('lat')]), lon: Number(f[at('lon')]), label: (f[at('label')] ?? '').trim() };
  });
}

async function importFile(file) {
  const text = await file.text();
  let spots;
  try {
    spots = exportedSpots(text);
  } catch (error) {
    say(`${file.name}: ${error.message}.`, 'error');
    return;
  }
  if (spots) {
    if (spots.some((s) => !Number.isFinite(s.lat) || !Number.isFinite(s.lon))) {
      say(`${file.name}: a row has no latitude or longitude.`, 'error');
      return;
    }
    state.previous = spots;
    draw();
    say(`${file.name}: ${spots.length} spots of the export drawn where they stand at the instant (diamonds).`);
    return;
  }
  // Measurement lines of the image form: INSTANT X Y [AREA] [LABEL].
  if (!state.disc) {
    say('Fit the disc first: the measurements are pixels of it.', 'error');
    return;
  }
  const read = [];
  for (const [k, line] of text.split(/\r?\n/).entries()) {
    if (line.trim() === '' || line.startsWith('#')) continue;
    const f = line.trim().split(/[ \t]+/);
    const x = Number(f[1]);
    const y = Number(f[2]);
    if (f.length < 3 || !Number.isFinite(x) || !Number.isFinite(y)) {
      say(`${file.name}: not a measurement line: ${line}`, 'error');
      return;
    }
    const hasArea = f.length > 3 && (f[3] === '-' || Number.isFinite(Number(f[3])));
    const label = f.slice(hasArea ? 4 : 3).join(' ');
    // The area pi r^2 in square pixels gives the radius back, to 6 decimals:
    // pi r^2 of it is the area again at its 2 decimals up to radii of 1000 px.
    const area = hasArea ? Number(f[3]) : 0;
    const radius = area > 0 ? String(Number(Math.sqrt(area / Math.PI).toFixed(6))) : '';
    // Each line keeps its instant, as --locate reduces it, in the command's
    // canonical text; one the command refuses is refused here.
    const at = core.orientation(f[0]);
    if (at.error) {
      say(`${file.name}: line ${k + 1}: ${reason(at.error)}.`, 'error');
      return;
    }
    read.push({ x, y, radius, label, instant: at.instant });
  }
  if (!state.instant && read.length) setInstant(read[0].instant);
  // A spot of the page's instant follows it; one of another instant keeps
  // its own, and the message says so.
  const others = new Set(read.map((r) => r.instant));
  others.delete(state.instant);
  if (changeSpots(() => {
    state.spots.push(...read.map(({ x, y, radius, label, instant: at }) =>
      ({ x, y, radius, label, instant: at === state.instant ? '' : at })));
  })) {
    sayDone(`${file.name}: ${read.length} measurements added as spots` + (others.size
      ? `, reduced at their own instants (${[...others].join(', ')}), not the page's ${state.instant}.` : '.'));
  }
}

// ---------------------------------------------------------------- wiring

instant.addEventListener('input', showOrientation);
instant.addEventListener('change', showOrientation);
$('photo').addEventListener('change', guarded(async (event) => {
  const file = event.target.files[0];
  if (file) await loadFile(file);
  event.target.value = '';
}));
// A drop anywhere on the page is a drop on the picture: the browser would
// otherwise open the file or the link in the tab, and the work would go.
// Only files are taken; text or a link is said to be none.
document.addEventListener('dragover', (event) => {
  event.preventDefault();
  if (event.dataTransfer) event.dataTransfer.dropEffect = 'copy';
  drop.classList.add('over');
});
document.addEventListener('dragleave', (event) => {
  if (!event.relatedTarget) drop.classList.remove('over');
});
document.addEventListener('drop', guarded(async (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  const file = event.dataTransfer?.files?.[0];
  if (file) await loadFile(file);
  else say('Only picture files are taken (PNG, JPEG or FITS): drop the file itself, not its text or link.', 'error');
}));
$('fit').addEventListener('click', guarded(fitLimb));
$('limb-fit').addEventListener('click', guarded(() => {
  const fit = core.circle(state.limb);
  takeFit(fit, 'The circle through the limb points');
  // A circle refused keeps the points clicked, to add to or clear.
  if (!fit.error) state.limb = [];
  draw();
}));
$('limb-clear').addEventListener('click', () => {
  state.limb = [];
  draw();
});
view.addEventListener('pointerdown', guarded(pointerDown));
view.addEventListener('pointermove', guarded(pointerMove));
view.addEventListener('pointerup', guarded(pointerUp));
view.addEventListener('pointercancel', guarded(pointerCancel));
// The middle button's press would start the browser's own scrolling.
view.addEventListener('auxclick', (event) => event.preventDefault());
drop.addEventListener('wheel', guarded(wheel), { passive: false });
// #drop clips the canvas and never scrolls: the view's corner is the pan
// (focus on the canvas would otherwise scroll it into sight).
drop.addEventListener('scroll', () => {
  drop.scrollLeft = 0;
  drop.scrollTop = 0;
});
$('zoom-in').addEventListener('click', guarded(() => zoomTo(state.zoom * 1.25)));
$('zoom-out').addEventListener('click', guarded(() => zoomTo(state.zoom * 0.8)));
$('whole').addEventListener('click', guarded(() => { if (state.picture) wholeView(); }));
view.addEventListener('keydown', guarded(keyDown));
// North as typed: the reduction's message and the field marked while it
// refuses the text; the message goes once the text is taken.
$('north').addEventListener('input', guarded(() => {
  const field = $('north');
  const text = field.value.trim() || '0';
  // The reduction of no spots reads the angle as the command does.
  const run = core.locate('', { centreX: '0', centreY: '0', radius: '1', north: text, mirror: false });
  if (run.code !== 0) {
    field.setAttribute('aria-invalid', 'true');
    say(`${reason(run.error)}: the table and the grid keep north at ${state.north}\u00b0.`,
      'error');
    message.dataset.north = 'true';
    return;
  }
  // Once refused, the message about north follows the text while it is typed.
  const mended = field.getAttribute('aria-invalid') === 'true' || message.dataset.north === 'true';
  field.removeAttribute('aria-invalid');
  state.north = text;
  state.northFromWcs = false;
  refresh();
  if (mended) {
    say(`North: ${text}\u00b0.`);
    message.dataset.north = 'true';
  }
}));
for (const id of ['mirror', 'grid']) $(id).addEventListener('change', guarded(refresh));
$('spot-label').addEventListener('input', guarded(() => {
  const k = state.selected;
  if (k >= 0) changeSpots(() => { state.spots[k].label = $('spot-label').value; });
}));
// A spot's radius as typed: '' (no area) or a positive decimal number of
// pixels, as the measurement line writes it; null for anything else.
function radiusText(text) {
  const trimmed = text.trim();
  if (trimmed === '') return '';
  if (!/^\+?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return Number.isFinite(value) && value > 0 ? trimmed : null;
}

$('spot-radius').addEventListener('change', guarded(() => {
  const k = state.selected;
  const field = $('spot-radius');
  if (k < 0) return;
  const text = radiusText(field.value);
  if (text === null) {
    // The spot keeps the radius it had; the text stays to be mended.
    field.setAttribute('aria-invalid', 'true');
    say(`The radius "${field.value.trim()}" is not a positive number of pixels: ` +
      (state.spots[k].radius ? `spot ${k + 1} keeps its radius of ${state.spots[k].radius} px.`
        : `spot ${k + 1} has no area.`), 'error');
    return;
  }
  field.removeAttribute('aria-invalid');
  if (changeSpots(() => { state.spots[k].radius = text; })) {
    sayDone(text ? `Spot ${k + 1}: radius ${text} px.` : `Spot ${k + 1}: no area.`);
    return;
  }
  field.value = state.spots[k].radius;
}));
$('spot-delete').addEventListener('click', guarded(deleteSelected));
$('export').addEventListener('click', guarded(exportTable));
$('export-lines').addEventListener('click', guarded(exportLines));
$('print-form').addEventListener('click', guarded(printForm));
$('import').addEventListener('change', guarded(async (event) => {
  const file = event.target.files[0];
  if (file) await importFile(file);
  event.target.value = '';
}));
// A new size of the window keeps the zoom and the picture point at the
// middle of the view.
let dropSize = { w: drop.clientWidth, h: drop.clientHeight };
window.addEventListener('resize', () => {
  if (state.picture && dropSize.w > 0) {
    const scale = wholeScale(dropSize) * state.zoom;
    const middle = { x: (dropSize.w / 2 - state.left) / scale, y: (dropSize.h / 2 - state.top) / scale };
    const now = viewScale();
    state.left = drop.clientWidth / 2 - middle.x * now;
    state.top = drop.clientHeight / 2 - middle.y * now;
    placeView();
  } else {
    draw();
  }
  dropSize = { w: drop.clientWidth, h: drop.clientHeight };
});
// Spots not yet written: the browser asks before the page is left.
window.addEventListener('beforeunload', (event) => {
  if (state.unsaved && state.spots.length > 0) {
    event.preventDefault();
    event.returnValue = '';
  }
});
showTable();
document.body.dataset.ready = 'true';
