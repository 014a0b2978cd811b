// Fixed-seed spreads of instants and time texts for the benchmarks.

#include "bench/sample_instants.h"

#include <cstdio>

using namespace sunpole;

namespace {

// 64-bit linear congruential generator (Knuth's MMIX constants); the top 53
// bits give a double in [0, 1).
struct Generator {
  uint64_t State;
};

double NextUniform(Generator& G) {
  G.State = G.State * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<double>(G.State >> 11) * 0x1.0p-53;
}

constexpr long double FirstDay = 2415020.5L;  // 1900 January 1, 0 h UT
constexpr long double SpanDays = 73049.0L;    // to 2100 January 1, 0 h UT

}  // namespace

std::vector<JulianDate> SampleJulianDates() {
  Generator G{20190203};
  std::vector<JulianDate> Dates(SampleCount);
  for (JulianDate& JD : Dates) JD = FirstDay + SpanDays * static_cast<long double>(NextUniform(G));
  return Dates;
}

std::vector<std::string> SampleTimeTexts() {
  Generator G{1030};
  std::vector<std::string> Texts(SampleCount);
  for (std::size_t i = 0; i < SampleCount; ++i) {
    const int Hours = static_cast<int>(NextUniform(G) * 199.0) - 99;
    const int Minutes = static_cast<int>(NextUniform(G) * 60.0);
    const double Seconds = NextUniform(G) * 60.0;
    char Buffer[32];
    if (i % 4 == 0) {
      std::snprintf(Buffer, sizeof Buffer, "%02d:%02d:%04.1f", Hours, Minutes, Seconds);
    } else {
      std::snprintf(Buffer, sizeof Buffer, "%02d:%02d:%02d", Hours, Minutes,
                    static_cast<int>(Seconds));
    }
    Texts[i] = Buffer;
  }
  return Texts;
}
