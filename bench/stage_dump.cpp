// The raw bits of the ephemeris, for checking that a change of how it
// computes leaves what it computes alone, and a plain timing loop of
// PositionAngleAt for instruction counts and paired timings.
//
//   sunpole_stage_dump dump > file     every output of every stage as bytes
//   sunpole_stage_dump angles N        N PositionAngleAt over the 1024 sample
//                                      instants of the micro benchmarks;
//                                      prints CPU and wall-clock ns per
//                                      call and their sum
//
// A dump holds, for 1,048,576 Julian Dates from about year -4712 to 10^6 and
// for a list of extreme and non-finite Julian Dates, the 10 bytes of
// CenturiesSinceJ2000, NutationAngles (2), MeanObliquity (3),
// SunEclipticCoordinates (3) and PositionAngleAt, and the 8 bytes of P, B0
// and L0 of SolarOrientationAt; then, for a list of extreme and non-finite T,
// the stages again with T given directly.  Two builds compute the same bits
// exactly when their dumps compare equal (`cmp`).

#include <cfloat>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

#include "bench/sample_instants.h"
#include "ephemeris/julian_date.h"
#include "ephemeris/nutation.h"
#include "ephemeris/solar_axis.h"
#include "ephemeris/sun_theory.h"

using namespace sunpole;

namespace {

void WriteExtended(long double x) {
  unsigned char Bytes[10];
  std::memcpy(Bytes, &x, sizeof Bytes);  // the 80 bits; the rest is padding
  std::fwrite(Bytes, 1, sizeof Bytes, stdout);
}

void WriteDouble(double x) { std::fwrite(&x, 1, sizeof x, stdout); }

// The stages of one evaluation at T.
void WriteStages(long double T) {
  long double DeltaPsi, DeltaEps, Eps, SinEps, CosEps, L, B, R;
  NutationAngles(T, DeltaPsi, DeltaEps);
  MeanObliquity(T, Eps, SinEps, CosEps);
  SunEclipticCoordinates(T, L, B, R);
  for (long double x : {DeltaPsi, DeltaEps, Eps, SinEps, CosEps, L, B, R}) WriteExtended(x);
}

void WriteInstant(JulianDate JD) {
  const long double T = CenturiesSinceJ2000(JD);
  WriteExtended(T);
  WriteStages(T);
  WriteExtended(PositionAngleAt(JD));
  const AxisOrientation Axis = SolarOrientationAt(JD);
  WriteDouble(Axis.P);
  WriteDouble(Axis.B0);
  WriteDouble(Axis.L0);
}

// Values far outside any calendar: the overflow thresholds of T^2 and T^3
// in extended (about 1e2466 and 1e1644), of the double cubics (about 1e104)
// and of 2^63, with both signs, the zeros, the smallest values, the
// infinities and NaN.
std::vector<long double> ExtremeValues() {
  const long double Inf = std::numeric_limits<long double>::infinity();
  const long double NaN = std::numeric_limits<long double>::quiet_NaN();
  std::vector<long double> Values = {
      0.0L,     -0.0L,   LDBL_MAX, LDBL_MIN, LDBL_TRUE_MIN, Inf,      NaN,     1e3000L, 1e4000L,
      1e2465L,  2e2465L, 5e2465L,  1e2466L,  2e2466L,       5e2466L,  1e2467L, 1e1643L, 1e1644L,
      1e1645L,  1e103L,  1e104L,   1e105L,   1e300L,        1e308L,   1e309L,  1e19L,   1e20L,
      9.2233720368547758e18L,    9223372036854775808.0L,    18446744073709551616.0L,
      1e6L,     1e7L,    1e10L,    1e15L,    0.5L,          1.0L,     2451545.0L};
  const std::size_t Count = Values.size();
  for (std::size_t i = 0; i < Count; ++i) Values.push_back(-Values[i]);
  return Values;
}

int Dump() {
  // JD 0 (year -4712) to JD 367000000 (past year 10^6), each step of about
  // 350 days with a fraction of a day from a fixed-seed generator.
  constexpr int Count = 1 << 20;
  constexpr long double Span = 367000000.0L;
  uint64_t State = 4712;
  for (int i = 0; i < Count; ++i) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    const long double Fraction = static_cast<long double>(State >> 11) * 0x1.0p-53L;
    WriteInstant((static_cast<long double>(i) + Fraction) * (Span / Count));
  }
  for (long double x : ExtremeValues()) WriteInstant(x);
  for (long double x : ExtremeValues()) WriteStages(x);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Angles(long Count) {
  const std::vector<JulianDate> Dates = SampleJulianDates();
  long double Sum = 0.0L;
  std::size_t i = 0;
  const std::clock_t CpuStart = std::clock();
  const auto Start = std::chrono::steady_clock::now();
  for (long n = 0; n < Count; ++n) {
    Sum = Sum + PositionAngleAt(Dates[i]);
    i = NextSample(i);
  }
  const auto End = std::chrono::steady_clock::now();
  const std::clock_t CpuEnd = std::clock();
  const double Calls = static_cast<double>(Count);
  const double CpuNanoseconds = static_cast<double>(CpuEnd - CpuStart) * 1e9 / CLOCKS_PER_SEC;
  const double WallNanoseconds = std::chrono::duration<double, std::nano>(End - Start).count();
  std::printf("%.1f ns CPU time per PositionAngleAt, %.1f ns wall-clock, sum %.12Lf\n",
              CpuNanoseconds / Calls, WallNanoseconds / Calls, Sum);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "dump") == 0) return Dump();
  if (argc == 3 && std::strcmp(argv[1], "angles") == 0) return Angles(std::atol(argv[2]));
  std::fprintf(stderr, "usage: sunpole_stage_dump dump > file | angles N\n");
  return 2;
}
