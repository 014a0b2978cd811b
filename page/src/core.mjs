// The page's calls into the WebAssembly core (page/interface.cpp): texts in,
// parsed results out.  Every number comes from the core as the text the
// command writes for the same input; nothing is computed here.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class SunpoleCore {
  // module: what createSunpoleCore() resolves to.
  constructor(module) {
    this.module = module;
  }

  // The bytes of a returned text up to its NUL.
  #bytesAt(pointer) {
    const heap = this.module.HEAPU8;
    let end = pointer;
    while (heap[end] !== 0) end += 1;
    return heap.slice(pointer, end);
  }

  // Calls an exported function with texts and numbers; texts are copied
  // into the core as UTF-8 with a NUL after them.
  #call(name, ...args) {
    const allocated = [];
    try {
      const values = args.map((arg) => {
        if (typeof arg !== 'string') return arg;
        const bytes = encoder.encode(arg);
        const pointer = this.module._malloc(bytes.length + 1);
        allocated.push(pointer);
        this.module.HEAPU8.set(bytes, pointer);
        this.module.HEAPU8[pointer + bytes.length] = 0;
        return pointer;
      });
      return this.#bytesAt(this.module[`_${name}`](...values));
    } finally {
      for (const pointer of allocated) this.module._free(pointer);
    }
  }

  // "CODE\tLENGTH\n" OUTPUT ERROR, as the core returns a reduction or a
  // disc page: the exit code, the bytes and the error lines that the
  // command gives for the same input.
  #run(bytes) {
    const head = bytes.indexOf(10);
    const [code, length] = decoder.decode(bytes.subarray(0, head)).split('\t').map(Number);
    const output = bytes.subarray(head + 1, head + 1 + length);
    return {
      code,
      output: decoder.decode(output),
      outputBytes: output,
      error: decoder.decode(bytes.subarray(head + 1 + length)).replace(/\n$/, ''),
    };
  }

  // The orientation at an instant typed as the command takes it (or a
  // Julian Date with julianDate): { instant, jd, p, b0, l0, rotation,
  // radius } as the command's texts, or { error } with its error line.
  orientation(text, julianDate = false) {
    const fields = decoder.decode(this.#call('sunpole_orientation', text, julianDate ? 1 : 0)).split('\t');
    if (fields[0] !== 'ok') return { error: fields[1] };
    const [, instant, jd, p, b0, l0, rotation, radius] = fields;
    return { instant, jd, p, b0, l0, rotation, radius };
  }

  // --locate - in the image form: lines of "INSTANT X Y [AREA] [LABEL]" in
  // pixels; frame { centreX, centreY, radius, north, mirror } (numbers or
  // their texts); format tsv, csv or json.  { code, output, outputBytes,
  // error }: what the command writes for them, its exit code and its
  // error lines.
  locate(lines, frame, format = 'tsv') {
    return this.#run(this.#call('sunpole_locate', lines, `${frame.centreX},${frame.centreY}`,
      String(frame.radius), String(frame.north), frame.mirror ? 1 : 0, format));
  }

  // The printable disc page of an instant as --disk writes it for the same
  // options; as locate().  fields: { grid, diameter, meridians, mirror,
  // overlay, orthographic, marks, and the form's observer, site,
  // instrument, seeing, transparency, start, end, notes, code, method,
  // filter, quality }, each value as the option of its name takes it
  // (--grid ...), the flags true, marks an array of { lat, lon, label } or
  // of "LAT,LON[,LABEL]" as --mark takes it; a field left out or empty is
  // not filled.  An array of the disc's options as the command takes them
  // (['--mirror', '--grid', '15']) is read into these fields.
  disc(instant, fields = {}) {
    const given = Array.isArray(fields) ? SunpoleCore.#discFields(fields) : fields;
    // One field a line, its name and its value after a tab; a line feed in
    // a value goes as another control character, which the core refuses
    // as the command refuses the line feed.
    const line = (name, value) => `${name}\t${String(value).replace(/\n/g, '\x1f')}`;
    const lines = [];
    for (const [name, value] of Object.entries(given)) {
      if (name === 'marks') {
        for (const mark of value ?? []) {
          lines.push(line('mark', typeof mark === 'string' ? mark
            : [mark.lat, mark.lon, ...(mark.label ? [mark.label] : [])].join(',')));
        }
      } else if (value === true) {
        lines.push(name);
      } else if (value !== false && value !== undefined && value !== null) {
        lines.push(line(name, value));
      }
    }
    return this.#run(this.#call('sunpole_disc', instant, lines.join('\n')));
  }

  // The disc's options as the command takes them, as disc()'s fields.
  static #discFields(args) {
    const fields = { marks: [] };
    for (let k = 0; k < args.length; k += 1) {
      const name = args[k].replace(/^--/, '');
      if (name === 'mirror' || name === 'overlay' || name === 'orthographic') fields[name] = true;
      else if (name === 'mark') fields.marks.push(args[++k]);
      else fields[name] = args[++k];
    }
    return fields;
  }

  // Where a heliographic place (degrees; Carrington longitude, or from the
  // central meridian with centralMeridian) stands in the picture of frame
  // at an instant: { x, y, visible, mu } in pixels, or { error }.
  imagePoint(instant, latitude, longitude, frame, centralMeridian = false) {
    const fields = decoder.decode(this.#call('sunpole_image_point', instant, latitude, longitude,
      centralMeridian ? 1 : 0, Number(frame.centreX), Number(frame.centreY), Number(frame.radius),
      Number(frame.north), frame.mirror ? 1 : 0)).split('\t');
    if (fields[0] !== 'ok') return { error: fields[1] };
    return { x: Number(fields[1]), y: Number(fields[2]), visible: fields[3] === 'visible', mu: Number(fields[4]) };
  }

  // Calls an exported function with a byte array copied into the core
  // (its pointer and length first), then further arguments as #call.
  #callBytes(name, bytes, ...args) {
    const pointer = this.module._malloc(Math.max(bytes.length, 1));
    try {
      this.module.HEAPU8.set(bytes, pointer);
      return decoder.decode(this.#call(name, pointer, bytes.length, ...args)).split('\t');
    } finally {
      this.module._free(pointer);
    }
  }

  // A disc as the core returns it: { cx, cy, r, residual, points, shown:
  // { cx, cy, r, residual } } (numbers, and the texts the page shows), or
  // { error }.
  static #disc(fields) {
    if (fields[0] !== 'ok') return { error: fields[1] };
    const [, cx, cy, r, residual, points, scx, scy, sr, sres] = fields;
    return { cx: Number(cx), cy: Number(cy), r: Number(r), residual: Number(residual),
      points: Number(points), shown: { cx: scx, cy: scy, r: sr, residual: sres } };
  }

  // The limb fit of a picture of width x height pixels, RGBA bytes as a
  // canvas's ImageData holds them.
  fitRgba(rgba, width, height) {
    const pointer = this.module._malloc(rgba.length);
    try {
      this.module.HEAPU8.set(rgba, pointer);
      return SunpoleCore.#disc(decoder.decode(this.#call('sunpole_fit_rgba', pointer, width, height)).split('\t'));
    } finally {
      this.module._free(pointer);
    }
  }

  // The limb fit of the FITS picture last read.
  fitFits() {
    return SunpoleCore.#disc(decoder.decode(this.#call('sunpole_fit_fits')).split('\t'));
  }

  // The least-squares circle through points [{ x, y }] clicked on the limb.
  circle(points) {
    return SunpoleCore.#disc(decoder.decode(this.#call('sunpole_circle',
      points.map((p) => `${p.x},${p.y}`).join('\n'))).split('\t'));
  }

  // What a file holds, before decoding: { kind: 'png'|'jpeg', width,
  // height }, { kind: 'fits' }, or { error }.
  pictureKind(bytes) {
    const f = this.#callBytes('sunpole_picture_kind', bytes);
    if (f[0] === 'error') return { error: f[1] };
    if (f[0] === 'fits') return { kind: 'fits' };
    return { kind: f[0], width: Number(f[1]), height: Number(f[2]) };
  }

  // A FITS file read: { width, height, grey (Uint8Array, top row first),
  // instant (text, '' without one), instantProblem (why the header's
  // DATE-OBS gives no instant; '' when it gives one or there is none),
  // wcs: { cx, cy, r, solarNorth, mirror } or null, wcsProblem }, or
  // { error }.
  fits(bytes) {
    const f = this.#callBytes('sunpole_fits', bytes);
    if (f[0] !== 'ok') return { error: f[1] };
    const width = Number(f[1]);
    const height = Number(f[2]);
    const pointer = this.module._sunpole_fits_pixels();
    const grey = this.module.HEAPU8.slice(pointer, pointer + width * height);
    const wcs = f[5] === 'wcs' ? { cx: Number(f[6]), cy: Number(f[7]), r: Number(f[8]),
      solarNorth: Number(f[9]), mirror: f[10] === 'mirror' } : null;
    return { width, height, grey, instant: f[3], instantProblem: f[4], wcs, wcsProblem: wcs ? '' : f[6] };
  }

  // The instant of a JPEG's Exif data: { instant, offsetKnown } or { error }.
  exif(bytes) {
    const f = this.#callBytes('sunpole_exif', bytes);
    if (f[0] !== 'ok') return { error: f[1] };
    return { instant: f[1], offsetKnown: f[2] === 'offset' };
  }

  // The angle of celestial north (degrees counterclockwise from up) for
  // how = 'wcs' (a.x the angle of the Sun's pole), 'drift' (a spot drifting
  // from a to b) or 'line' (a drawn line from south a to north b):
  // { north (text, 6 decimals), shown (2 decimals) } or { error }.
  north(instant, how, a, b, mirror) {
    const f = decoder.decode(this.#call('sunpole_north', instant, how, Number(a.x), Number(a.y ?? 0),
      Number(b?.x ?? 0), Number(b?.y ?? 0), mirror ? 1 : 0)).split('\t');
    if (f[0] !== 'ok') return { error: f[1] };
    return { north: f[1], shown: f[2] };
  }

  // The heliographic grid laid over the picture of frame: [{ kind: 'lat'|
  // 'cmd', value, points: [[x, y], ...] }] or { error }.
  grid(instant, frame, step = 15) {
    const lines = decoder.decode(this.#call('sunpole_grid', instant, Number(frame.centreX),
      Number(frame.centreY), Number(frame.radius), Number(frame.north), frame.mirror ? 1 : 0, step)).split('\n');
    const head = lines[0].split('\t');
    if (head[0] !== 'ok') return { error: head[1] };
    return lines.slice(1).map((line) => {
      const f = line.split('\t');
      const points = [];
      for (let k = 2; k + 1 < f.length; k += 2) points.push([Number(f[k]), Number(f[k + 1])]);
      return { kind: f[0], value: Number(f[1]), points };
    });
  }

  // The image form's measurement line of a spot.
  measurementLine(instant, x, y, radius, label) {
    return decoder.decode(this.#call('sunpole_measurement_line', instant, Number(x), Number(y),
      Number(radius) || 0, label ?? ''));
  }

  // The groups g, the spots s and R = 10 g + s of the spots' labels, as texts.
  count(labels) {
    const [g, s, r] = decoder.decode(this.#call('sunpole_count',
      labels.map((l) => l.replace(/\n/g, ' ')).join('\n'), labels.length)).split('\t');
    return { g, s, r };
  }
}

// The core of the page: createSunpoleCore is the factory of the inlined
// core script (in Node, what require() of sunpole_core.js returns).
export async function loadCore(factory = globalThis.createSunpoleCore) {
  return new SunpoleCore(await factory());
}
