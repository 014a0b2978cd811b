// The instants of Carrington rotation numbers and of central meridian
// passages: the rotation number of sunpole/solar_axis.h solved for the
// instant.

#include "sunpole/heliographic.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "ephemeris/constants.h"
#include "ephemeris/degrees360.h"
#include "ephemeris/solar_axis.h"

namespace sunpole {
namespace {

// The iterations stop when a step moves the instant by less than this,
// days (0.0086 s).
constexpr long double InstantTolerance = 1e-7L;
constexpr int32_t NewtonSteps = 20;
constexpr int32_t BracketWidenings = 10;
constexpr int32_t BisectionSteps = 100;

}  // namespace

JulianDate InstantOfCarringtonRotation(long double Rotations) {
  const long double NaNL = std::numeric_limits<long double>::quiet_NaN();
  if (!std::isfinite(Rotations)) return NaNL;
  // The decimal rotation number grows by one in a synodic period, which the
  // Earth's changing speed alters by some 0.25%: each step with the mean
  // period takes the error down some 400 times.
  JulianDate t = CarringtonEpoch + (Rotations - 1.0L) * MeanSynodicPeriod;
  for (int32_t i = 0; i < NewtonSteps; ++i) {
    const long double Step = (CarringtonRotation(t) - Rotations) * MeanSynodicPeriod;
    if (!std::isfinite(Step)) break;
    t = t - Step;
    if (std::fabs(Step) < InstantTolerance) return t;
  }
  // Where that does not settle (the model far from the present, where L0
  // no longer turns steadily): a bracket around the mean instant, widened a
  // bounded number of times, then bisection.
  const JulianDate Mean = CarringtonEpoch + (Rotations - 1.0L) * MeanSynodicPeriod;
  long double Half = MeanSynodicPeriod;
  JulianDate Low = Mean - Half, High = Mean + Half;
  int32_t Widenings = 0;
  while (!(CarringtonRotation(Low) <= Rotations && CarringtonRotation(High) >= Rotations)) {
    if (++Widenings > BracketWidenings) return NaNL;
    Half = Half * 2.0L;
    Low = Mean - Half;
    High = Mean + Half;
  }
  for (int32_t i = 0; i < BisectionSteps && High - Low > InstantTolerance; ++i) {
    const JulianDate Middle = Low + (High - Low) / 2.0L;
    if (CarringtonRotation(Middle) < Rotations) {
      Low = Middle;
    } else {
      High = Middle;
    }
  }
  return Low + (High - Low) / 2.0L;
}

JulianDate CarringtonRotationStart(int64_t N) {
  return InstantOfCarringtonRotation(static_cast<long double>(N));
}

JulianDate NextCentralMeridianPassage(double Longitude, JulianDate From) {
  if (!std::isfinite(Longitude) || !std::isfinite(From)) {
    return std::numeric_limits<long double>::quiet_NaN();
  }
  // Longitude lambda is at the centre when the fraction of the rotation
  // number is (360 - lambda) / 360: the rotation number n + 1 - lambda/360.
  const long double Offset =
      1.0L - static_cast<long double>(Degrees360(static_cast<long double>(Longitude))) / 360.0L;
  // A passage that the solver put a hair before From is still taken as at
  // From: the rotation number is lowered by the solving tolerance.
  const long double Now = CarringtonRotation(From) - InstantTolerance / MeanSynodicPeriod;
  const long double Target = std::ceil(Now - Offset) + Offset;
  const JulianDate t = InstantOfCarringtonRotation(Target);
  return t < From ? From : t;
}

}  // namespace sunpole
