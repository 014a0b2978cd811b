// Another build of sunpole-ephemeris under test (the .exe under Wine,
// run by tools/test-windows.sh) against this one, on random instants,
// ranges and measurement lines; without another build these are skipped.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/memory_streams.h"
#include "tests/support/process.h"
#include "tests/support/random.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- builds

// Another build under test (sunpole-ephemeris.exe under Wine) against this
// one: the same arguments and input give the same bytes and exit code.
void ExpectSameAsThisBuild(const std::vector<std::string>& Args, const std::string& Input = {}) {
  if (!AnotherBuildUnderTest()) GTEST_SKIP() << "no other build of the command under test";
  const RunResult There = Execute(Args, Input);
  const RunResult Here = Execute(Args, Input, Output::Captured, ThisBuild());
  ExpectSameRun(There, Here);
}

// Instants from a fixed-seed generator: any year of the accepted range, of
// -4712 to 3000 and of the present era, any time of day to the nanosecond.
std::string RandomInstants(int Count) {
  uint64_t State = 20261218;
  const auto Next = [&State](uint64_t Range) {
    return static_cast<int64_t>(RandomBelow(State, Range));
  };
  std::string Lines;
  for (int K = 0; K < Count; ++K) {
    int64_t Year = 0;
    switch (Next(3)) {
      case 0: Year = 1800 + Next(400); break;
      case 1: Year = -4712 + Next(7713); break;
      default: Year = -1000000 + Next(2000001); break;
    }
    char Text[80];
    std::snprintf(Text, sizeof Text, "%s%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%09lld\n",
                  Year < 0 ? "-" : "", static_cast<long long>(Year < 0 ? -Year : Year),
                  static_cast<long long>(1 + Next(12)), static_cast<long long>(1 + Next(28)),
                  static_cast<long long>(Next(24)), static_cast<long long>(Next(60)),
                  static_cast<long long>(Next(60)), static_cast<long long>(Next(1000000000)));
    Lines += Text;
  }
  return Lines;
}

TEST(AnotherBuild, SameRowsForRandomInstants) {
  ExpectSameAsThisBuild({"--decimals", "12", "-"}, RandomInstants(3000));
}

TEST(AnotherBuild, SameRowsAsJsonForJulianDates) {
  ExpectSameAsThisBuild({"--jd", "--format", "json", "-"},
                        "0\n-0.5\n2451545.000000015\n2458517.5\n-363528942.5\n366963924.5\n");
}

TEST(AnotherBuild, SameRange) {
  ExpectSameAsThisBuild({"--from", "1900-01-01", "--to", "2100-01-01", "--step", "0.7d", "--format", "csv"});
}

// Measurement lines from a fixed-seed generator: points over the disc in
// the three forms' units, areas and labels, several lines an instant.
std::string RandomSpots(int Count) {
  uint64_t State = 20261219;
  const auto Next = [&State](uint64_t Range) {
    State = State * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int64_t>((State >> 33) % Range);
  };
  std::string Lines;
  for (int K = 0; K < Count; ++K) {
    char Text[160];
    const int64_t Year = 1800 + K / 5 % 400;
    std::snprintf(Text, sizeof Text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld %.6f %.6f %s\n",
                  static_cast<long long>(Year), static_cast<long long>(1 + K / 5 % 12),
                  static_cast<long long>(1 + K / 5 % 28), static_cast<long long>(K / 5 % 24),
                  static_cast<long long>(Next(60)), static_cast<long long>(Next(60)),
                  (static_cast<double>(Next(1400)) - 700.0) / 1000.0,
                  (static_cast<double>(Next(1400)) - 700.0) / 1000.0,
                  Next(3) == 0 ? "0.0004 group \"7\", p" : "");
    Lines += Text;
  }
  return Lines;
}

TEST(AnotherBuild, SameLocatedSpots) {
  ExpectSameAsThisBuild({"--locate", "-", "--decimals", "12"}, RandomSpots(2000));
}

TEST(AnotherBuild, SameLocatedSpotsInEveryForm) {
  ExpectSameAsThisBuild({"--locate", "-", "--format", "csv", "--orthographic", "--radius", "0.8"}, RandomSpots(300));
  ExpectSameAsThisBuild({"--locate", "-", "--format", "json", "--polar"},
                        "2019-02-03T00:00 0.5 30\n2019-02-03T00:00 0.99 359.5 2e-4 a\tb\n");
  ExpectSameAsThisBuild({"--locate", "-", "--centre", "512.5,500", "--radius", "480", "--north", "-12.5",
                         "--mirror"}, "2019-02-03T10:30 700 300 400\n2019-02-03T10:30 512 20\n");
}

TEST(AnotherBuild, SameDiscPositions) {
  ExpectSameAsThisBuild({"--where", "15,200", "--decimals", "12", "--from", "1900-01-01", "--to", "2100-01-01",
                         "--step", "7.3d"});
  ExpectSameAsThisBuild({"--where-cmd", "-30,85", "--orthographic", "--format", "json", "-"}, RandomInstants(300));
}

TEST(AnotherBuild, SameRotationStartsAndPassages) {
  ExpectSameAsThisBuild({"--rotations", "--from", "1853-11-01", "--to", "2100-01-01"});
  ExpectSameAsThisBuild({"--cmp", "275.5", "--format", "csv", "--from", "1900-01-01", "--to", "2030-01-01"});
}

}  // namespace
