// The floor of PositionAngleAt: exactly the elementary function calls that
// one evaluation makes at run time, on arguments of the same sizes, and
// nothing else.  No position angle can be computed faster than these calls
// (with the sine and cosine that the ephemeris uses, its own), so the ratio
// of the two timings measures what the arithmetic around them costs.
//
// The calls of one PositionAngleAt, all on extended (long double) values;
// where both the sine and the cosine of one value are taken, the ephemeris
// takes them with one SineCosine call:
//
//   Sun theory (25 sines and cosines)
//     SineCosine 10  M3; M2, M4, M5, M6 (one per planet); D, D - A, D + A,
//                    D - M3, D + M3 (lunar terms)          all within +-4pi
//     Sine        5  U; the four long-period arguments      up to some 20 rad
//   Nutation (10)
//     SineCosine  5  l, l', F, D, Omega: doubles widened, unreduced, up to
//                    some 8500 rad per century from J2000
//   Mean obliquity (2)
//     SineCosine  1  Eps                                    about 0.409
//   Solar axis (5 sines and cosines, 4 arctangents, 1 square root)
//     SineCosine  1  L - K
//     SineCosine  1  inside Tan(Eps), the double widened
//     Cosine      1  L + DeltaPsi
//     atanl       4  x and y; inside ArcSin; inside ArcTan2
//     sqrt        1  inside ArcSin, the fsqrt instruction (the library call
//                    only for a negative argument, never taken here)
//   The tangent, sine and cosine of the constant inclination are formed once
//   per process, so they are not in the floor.  No double-precision
//   elementary function is called: Tan, ArcSin and ArcTan2 take and return
//   doubles but compute in extended.
//
// Totals per evaluation: SineCosine 18, Sine 5, Cosine 1, atanl 4, sqrt 1.

#include <math.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sample_instants.h"
#include "ephemeris/extended_trig.h"
#include "ephemeris/julian_date.h"
#include "ephemeris/nutation.h"
#include "ephemeris/nutation_table.h"
#include "ephemeris/sun_theory.h"

using namespace sunpole;

namespace {

// The arguments of the calls of one evaluation, in the order of the calls.
struct FloorArguments {
  long double SunSinCos[10];
  long double SunSin[5];
  double NutationSinCos[5];
  long double Obliquity;
  long double NodeDistance;       // L - K
  double ObliquityForTan;         // Eps rounded to double
  long double LongitudeAndPsi;    // L + DeltaPsi
  long double ArcTangents[4];
  long double SquareRoot;
};

// The calls themselves, stage by stage and out of line, so that their count
// can be read from the object code and from an instruction profile.
__attribute__((noinline)) void SunTheoryFloor(const FloorArguments& A) {
  for (long double x : A.SunSinCos) {
    long double s, c;
    SineCosine(x, s, c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
  }
  for (long double x : A.SunSin) benchmark::DoNotOptimize(Sine(x));
}

__attribute__((noinline)) void NutationFloor(const FloorArguments& A) {
  for (double x : A.NutationSinCos) {
    long double s, c;
    SineCosine(static_cast<long double>(x), s, c);
    benchmark::DoNotOptimize(s);
    benchmark::DoNotOptimize(c);
  }
}

__attribute__((noinline)) void ObliquityFloor(const FloorArguments& A) {
  long double s, c;
  SineCosine(A.Obliquity, s, c);
  benchmark::DoNotOptimize(s);
  benchmark::DoNotOptimize(c);
}

__attribute__((noinline)) void SolarAxisFloor(const FloorArguments& A) {
  long double s, c;
  SineCosine(A.NodeDistance, s, c);
  benchmark::DoNotOptimize(s);
  benchmark::DoNotOptimize(c);
  SineCosine(static_cast<long double>(A.ObliquityForTan), s, c);
  benchmark::DoNotOptimize(s);
  benchmark::DoNotOptimize(c);
  benchmark::DoNotOptimize(Cosine(A.LongitudeAndPsi));
  for (long double x : A.ArcTangents) benchmark::DoNotOptimize(atanl(x));
  benchmark::DoNotOptimize(std::sqrt(A.SquareRoot));
}

// In the order of PositionAngleAt.
void PositionAngleFloor(const FloorArguments& A) {
  NutationFloor(A);
  ObliquityFloor(A);
  SunTheoryFloor(A);
  SolarAxisFloor(A);
}

// Arguments of the sizes that one evaluation at JD meets.  Where the
// ephemeris exposes the value (mean arguments, fundamental arguments,
// obliquity, longitude, nutation) the real value is taken; the rest (the
// long-period arguments, the node longitude and the arguments of the
// arctangents and of the square root) are formed the same way from rounded
// constants, as only their sizes matter here.
FloorArguments ArgumentsAt(JulianDate JD) {
  const long double T = CenturiesSinceJ2000(JD);
  FloorArguments A{};

  SunTheoryState Sun{};
  BeginSunTheory(T, Sun);
  const long double D = Sun.MoonElongation, Anom = Sun.MoonAnomaly, M3 = Sun.EarthAnomaly;
  const long double SunSinCos[10] = {M3,       Sun.VenusAnomaly, Sun.MarsAnomaly,
                                     Sun.JupiterAnomaly, Sun.SaturnAnomaly, D,
                                     D - Anom, D + Anom, D - M3, D + M3};
  for (int k = 0; k < 10; ++k) A.SunSinCos[k] = SunSinCos[k];
  // Long-period arguments: 2pi times (rate in revolutions per century times
  // T plus a phase), rates about 0.06, 0.42, 0.33 and 2.48.
  A.SunSin[0] = Sun.MoonLatitudeArgument;
  const long double Rates[4] = {0.06L, 0.42L, 0.33L, 2.48L};
  const long double Phases[4] = {0.70L, 0.58L, 0.42L, 0.36L};
  for (int k = 0; k < 4; ++k) A.SunSin[k + 1] = 6.2832L * (Rates[k] * T + Phases[k]);

  const CubicCoefficients* Polys[5] = {&MoonAnomalyPoly, &SunAnomalyPoly, &MoonLatitudePoly,
                                       &MoonElongationPoly, &MoonNodePoly};
  for (int k = 0; k < 5; ++k) {
    const long double Degrees = CubicPolynomial(*Polys[k], static_cast<double>(T));
    A.NutationSinCos[k] = static_cast<double>(Degrees * 0.0174532925L);
  }

  long double DeltaPsi, DeltaEps, Eps, SinEps, CosEps, L, B, R;
  NutationAngles(T, DeltaPsi, DeltaEps);
  MeanObliquity(T, Eps, SinEps, CosEps);
  SunEclipticCoordinates(T, L, B, R);
  A.Obliquity = Eps;
  A.ObliquityForTan = static_cast<double>(Eps);
  A.LongitudeAndPsi = L + DeltaPsi;

  // Node of the solar equator: about 73.67 degrees in 1850, 1.4 degrees more
  // per century; inclination 7.25 degrees.
  const long double Degree = 0.0174532925L;
  const long double K = (73.67L + 1.4L * (T + 1.5L)) * Degree;
  const long double I = 7.25L * Degree;
  A.NodeDistance = L - K;
  const long double c = std::cos(L - K), s = std::sin(L - K);
  const long double Sb = std::sin(I) * s;
  const long double Y = std::cos(I) * -s, X = -c;
  A.ArcTangents[0] = std::tan(Eps) * -std::cos(L + DeltaPsi);
  A.ArcTangents[1] = std::tan(I) * -c;
  A.SquareRoot = 1.0L - Sb * Sb;
  A.ArcTangents[2] = Sb / std::sqrt(A.SquareRoot);
  A.ArcTangents[3] = std::fabs(X) > std::fabs(Y) ? Y / X : X / Y;
  return A;
}

std::vector<FloorArguments> SampleArguments() {
  std::vector<FloorArguments> Arguments;
  for (JulianDate JD : SampleJulianDates()) Arguments.push_back(ArgumentsAt(JD));
  return Arguments;
}

template <void (*Floor)(const FloorArguments&)>
void BM_Floor(benchmark::State& State) {
  const std::vector<FloorArguments> Arguments = SampleArguments();
  std::size_t i = 0;
  for (auto _ : State) {
    Floor(Arguments[i]);
    i = NextSample(i);
  }
}
BENCHMARK(BM_Floor<PositionAngleFloor>)->Name("BM_PositionAngleFloor");
BENCHMARK(BM_Floor<SunTheoryFloor>)->Name("BM_SunEclipticCoordinatesFloor");
BENCHMARK(BM_Floor<NutationFloor>)->Name("BM_NutationAnglesFloor");
BENCHMARK(BM_Floor<ObliquityFloor>)->Name("BM_MeanObliquityFloor");
BENCHMARK(BM_Floor<SolarAxisFloor>)->Name("BM_SolarAxisOrientationFloor");

}  // namespace
