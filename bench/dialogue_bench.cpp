// Timings of the text conversions of the dialogue: the angle field of a
// table row and the parsing of a typed time.

#include <cstddef>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sample_instants.h"
#include "dialogue/clock_time.h"
#include "common/number_text.h"
#include "ephemeris/solar_axis.h"

using namespace sunpole;

namespace {

void BM_WriteFixedAngle(benchmark::State& State) {
  // The angles of the sample instants in degrees, as the table prints them.
  std::vector<long double> Degrees;
  for (JulianDate JD : SampleJulianDates()) {
    Degrees.push_back(PositionAngleAt(JD) / 3.1415926535897932L * 180.0L);
  }
  std::string Out;
  Out.reserve(64);
  std::size_t i = 0;
  for (auto _ : State) {
    Out.clear();
    WriteFixed(Out, Degrees[i], 12, 8);
    benchmark::DoNotOptimize(Out.data());
    benchmark::ClobberMemory();
    i = NextSample(i);
  }
}
BENCHMARK(BM_WriteFixedAngle);

void BM_ParseClockTime(benchmark::State& State) {
  const std::vector<std::string> Texts = SampleTimeTexts();
  std::size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(ParseClockTime(Texts[i]));
    i = NextSample(i);
  }
}
BENCHMARK(BM_ParseClockTime);

}  // namespace
