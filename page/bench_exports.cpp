// The loops of bench/page_bench.mjs, exported from the page's core so that
// the WebAssembly runs the same code as the native sunpole_page_bench.
#include <emscripten/emscripten.h>

#include "page_bench.h"

extern "C" {
EMSCRIPTEN_KEEPALIVE double sunpole_bench_orientations(int Count) {
  return PageBenchOrientations(Count);
}
EMSCRIPTEN_KEEPALIVE double sunpole_bench_points(int Count) { return PageBenchPoints(Count); }
}
