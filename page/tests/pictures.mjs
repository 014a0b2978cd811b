// Pictures the page's tests draw for themselves: a limb-darkened solar disc
// with dark spots at given pixels, written as PNG; FITS files with and
// without a solar coordinate system; and the bad files the page must refuse.
import { deflateSync } from 'node:zlib';

const crcTable = new Uint32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function header(width, height) {
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;  // bits per sample
  ihdr[9] = 0;  // grey
  return chunk('IHDR', ihdr);
}

// An 8-bit grey PNG of width x height pixels, grey(x, y) the level of the
// pixel in column x and row y (from 0, rows from the top).
export function greyPng(width, height, grey) {
  const raw = Buffer.alloc((width + 1) * height);
  for (let y = 0; y < height; y += 1) {
    raw[y * (width + 1)] = 0;
    for (let x = 0; x < width; x += 1) raw[y * (width + 1) + 1 + x] = grey(x, y);
  }
  return Buffer.concat([signature, header(width, height), chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0))]);
}

// A PNG whose header claims width x height pixels, with a token of data.
export function claimedPng(width, height) {
  return Buffer.concat([signature, header(width, height),
    chunk('IDAT', deflateSync(Buffer.alloc(64))), chunk('IEND', Buffer.alloc(0))]);
}

// A photograph of the Sun: a disc of radius r px centred at (cx, cy) on a
// dark sky, darkened toward the limb (I = 1 - 0.6 (1 - mu)), its edge
// anti-aliased by the share of each pixel inside it, and dark round spots
// { x, y, radius } in it.  Parts of the disc may lie outside the frame.
export function sunPng(width, height, { cx, cy, r }, spots) {
  const sky = 12;
  return greyPng(width, height, (x, y) => {
    const dx = x + 0.5 - cx;
    const dy = y + 0.5 - cy;
    const d = Math.hypot(dx, dy);
    const inside = Math.min(1, Math.max(0, r - d + 0.5));
    if (inside === 0) return sky;
    const rho = Math.min(1, d / r);
    let level = 235 * (1 - 0.6 * (1 - Math.sqrt(1 - rho * rho)));
    for (const s of spots) {
      const ds = Math.hypot(x + 0.5 - s.x, y + 0.5 - s.y);
      if (ds < s.radius) level *= ds < 0.6 * s.radius ? 0.25 : 0.6;
    }
    return Math.round(sky + inside * (level - sky));
  });
}

// A FITS file: the header's cards (key, value as written) and BITPIX 8
// data of the given bytes, padded to whole blocks unless told not to.
export function fitsFile(cards, data, pad = true) {
  const card = (text) => text.padEnd(80, ' ');
  let head = cards.map(([key, value]) => card(`${key.padEnd(8, ' ')}= ${value}`)).join('') + card('END');
  head = head.padEnd(Math.ceil(head.length / 2880) * 2880, ' ');
  const body = Buffer.from(data);
  const padded = pad ? Buffer.concat([body, Buffer.alloc((2880 - (body.length % 2880)) % 2880)]) : body;
  return Buffer.concat([Buffer.from(head, 'latin1'), padded]);
}

// The Exif segment (APP1, little-endian) of a photograph taken at
// dateTime (YYYY:MM:DD HH:MM:SS), with the offset text (+HH:MM) when given.
export function exifSegment(dateTime, offset) {
  const entries = [[0x9003, `${dateTime}\0`]];
  if (offset) entries.push([0x9011, `${offset}\0`]);
  // TIFF header (8), IFD0 with one entry (2 + 12 + 4) at 8, the Exif IFD at
  // 26 with its entries, then the texts.
  const exifAt = 26;
  const textsAt = exifAt + 2 + 12 * entries.length + 4;
  const tiff = Buffer.alloc(textsAt + entries.reduce((n, [, t]) => n + t.length, 0));
  tiff.write('II', 0, 'latin1');
  tiff.writeUInt16LE(42, 2);
  tiff.writeUInt32LE(8, 4);
  tiff.writeUInt16LE(1, 8);
  tiff.writeUInt16LE(0x8769, 10);
  tiff.writeUInt16LE(4, 12);
  tiff.writeUInt32LE(1, 14);
  tiff.writeUInt32LE(exifAt, 18);
  tiff.writeUInt32LE(0, 22);
  tiff.writeUInt16LE(entries.length, exifAt);
  let at = textsAt;
  entries.forEach(([tag, text], k) => {
    const e = exifAt + 2 + 12 * k;
    tiff.writeUInt16LE(tag, e);
    tiff.writeUInt16LE(2, e + 2);
    tiff.writeUInt32LE(text.length, e + 4);
    tiff.writeUInt32LE(at, e + 8);
    tiff.write(text, at, 'latin1');
    at += text.length;
  });
  const body = Buffer.concat([Buffer.from('Exif\0\0', 'latin1'), tiff]);
  const segment = Buffer.alloc(4);
  segment[0] = 0xff;
  segment[1] = 0xe1;
  segment.writeUInt16BE(body.length + 2, 2);
  return Buffer.concat([segment, body]);
}

// A JPEG with an Exif segment put right after its start of image.
export function withExif(jpeg, segment) {
  return Buffer.concat([jpeg.subarray(0, 2), segment, jpeg.subarray(2)]);
}
