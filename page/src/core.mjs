// The page's calls into the WebAssembly core (page/interface.cpp): texts in,
// parsed results out.  Every number comes from the core as the text the
// command writes; nothing is computed here.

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

  // "CODE\tLENGTH\n" OUTPUT ERROR, as the core returns a run of the command.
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

  // sunpole-ephemeris with these arguments and standard input:
  // { code, output, outputBytes, error }.
  command(args, input = '') {
    const bytes = encoder.encode(input);
    const pointer = this.module._malloc(bytes.length + 1);
    try {
      this.module.HEAPU8.set(bytes, pointer);
      return this.#run(this.#call('sunpole_command', args.join('\n'), pointer, bytes.length));
    } finally {
      this.module._free(pointer);
    }
  }

  // --locate - in the image form: lines of "INSTANT X Y [AREA] [LABEL]" in
  // pixels; frame { centreX, centreY, radius, north, mirror } (numbers or
  // their texts); format tsv, csv or json.  As command().
  locate(lines, frame, format = 'tsv') {
    return this.#run(this.#call('sunpole_locate', lines, `${frame.centreX},${frame.centreY}`,
      String(frame.radius), String(frame.north), frame.mirror ? 1 : 0, format));
  }

  // The printable disc page of an instant as --disk writes it; options are
  // further arguments of the disc (["--grid", "15", ...]).  As command().
  disc(instant, options = []) {
    return this.#run(this.#call('sunpole_disc', instant, options.join('\n')));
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
}

// The core of the page: createSunpoleCore is the factory of the inlined
// core script (in Node, what require() of sunpole_core.js returns).
export async function loadCore(factory = globalThis.createSunpoleCore) {
  return new SunpoleCore(await factory());
}
