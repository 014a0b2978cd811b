// Timings of the ephemeris: the per-instant driver and its three stages,
// each over the fixed spread of sample instants.

#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/sample_instants.h"
#include "ephemeris/julian_date.h"
#include "ephemeris/nutation.h"
#include "ephemeris/solar_axis.h"
#include "ephemeris/sun_theory.h"

using namespace sunpole;

namespace {

// The four inputs that PositionAngleAt hands to SolarAxisOrientation.
struct AxisInputs {
  // Each benchmark builds its inputs from the same fixed list of sample instants before its timed
  // loop, then steps through them with NextSample, so each iteration sees a different instant and
  // the index wraps back to 0 after the last. The stage benchmarks take centuries since J2000 from
  // SampleCenturies, which keeps the Julian Date conversion out of their timing; only
  // BM_PositionAngleAt includes it. Every result goes through DoNotOptimize so that no call can be
  // dropped as unused.
  long double T, L, Eps, DeltaPsi;
};

// One value per sample date, in the same order, so index i means the same instant in every
// benchmark.
std::vector<long double> SampleCenturies() {
  std::vector<long double> Centuries;
  for (JulianDate JD : SampleJulianDates()) Centuries.push_back(CenturiesSinceJ2000(JD));
  return Centuries;
}

void BM_PositionAngleAt(benchmark::State& State) {
  const std::vector<JulianDate> Dates = SampleJulianDates();
  std::size_t i = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(PositionAngleAt(Dates[i]));
    i = NextSample(i);
  }
}
BENCHMARK(BM_PositionAngleAt);

void BM_SunEclipticCoordinates(benchmark::State& State) {
  const std::vector<long double> Centuries = SampleCenturies();
  std::size_t i = 0;
  for (auto _ : State) {
    // All three outputs are passed to DoNotOptimize, so none of them counts as dead and the whole
    // computation stays timed.
    long double L, B, R;
    SunEclipticCoordinates(Centuries[i], L, B, R);
    benchmark::DoNotOptimize(L);
    benchmark::DoNotOptimize(B);
    benchmark::DoNotOptimize(R);
    i = NextSample(i);
  }
}
BENCHMARK(BM_SunEclipticCoordinates);

void BM_NutationAngles(benchmark::State& State) {
  const std::vector<long double> Centuries = SampleCenturies();
  std::size_t i = 0;
  for (auto _ : State) {
    long double DeltaPsi, DeltaEps;
    NutationAngles(Centuries[i], DeltaPsi, DeltaEps);
    benchmark::DoNotOptimize(DeltaPsi);
    benchmark::DoNotOptimize(DeltaEps);
    i = NextSample(i);
  }
}
BENCHMARK(BM_NutationAngles);

void BM_MeanObliquity(benchmark::State& State) {
  const std::vector<long double> Centuries = SampleCenturies();
  std::size_t i = 0;
  for (auto _ : State) {
    long double Eps, SinEps, CosEps;
    MeanObliquity(Centuries[i], Eps, SinEps, CosEps);
    benchmark::DoNotOptimize(Eps);
    benchmark::DoNotOptimize(SinEps);
    benchmark::DoNotOptimize(CosEps);
    i = NextSample(i);
  }
}
BENCHMARK(BM_MeanObliquity);

void BM_SolarAxisOrientation(benchmark::State& State) {
  // The real inputs of each sample instant, computed once outside the timing.
  std::vector<AxisInputs> Inputs;
  // The other three stages are run at each instant, so SolarAxisOrientation gets arguments of
  // realistic sizes; DeltaEps, SinEps, CosEps, B and R are produced only because those calls
  // require them.
  for (long double T : SampleCenturies()) {
    AxisInputs In{T, 0.0L, 0.0L, 0.0L};
    long double DeltaEps, SinEps, CosEps, B, R;
    NutationAngles(T, In.DeltaPsi, DeltaEps);
    MeanObliquity(T, In.Eps, SinEps, CosEps);
    SunEclipticCoordinates(T, In.L, B, R);
    Inputs.push_back(In);
  }
  std::size_t i = 0;
  for (auto _ : State) {
    const AxisInputs& In = Inputs[i];
    AxisOrientation Axis = SolarAxisOrientation(In.T, In.L, In.Eps, In.DeltaPsi);
    benchmark::DoNotOptimize(Axis);
    i = NextSample(i);
  }
}
BENCHMARK(BM_SolarAxisOrientation);

}  // namespace
