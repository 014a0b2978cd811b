// sunpole_page_bench ORIENTATIONS POINTS: the loops of bench/page_bench.h
// natively, with the time of each, for bench/page_bench.mjs.  Prints
// "orientations SUM SECONDS" and "points SUM SECONDS".
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "page_bench.h"

namespace {
template <typename Loop>
void Timed(const char* Name, Loop Run, int Count) {
  const auto Start = std::chrono::steady_clock::now();
  const double Sum = Run(Count);
  const std::chrono::duration<double> Time = std::chrono::steady_clock::now() - Start;
  std::printf("%s %.17g %.9f\n", Name, Sum, Time.count());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sunpole_page_bench ORIENTATIONS POINTS\n");
    return 2;
  }
  Timed("orientations", PageBenchOrientations, std::atoi(argv[1]));
  Timed("points", PageBenchPoints, std::atoi(argv[2]));
  return 0;
}
