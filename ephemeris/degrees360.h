#pragma once
// Degrees reduced to [0, 360), for the disc geometry and the rotation
// searches.

#include <cmath>

namespace sunpole {

// Degrees reduced to [0, 360), rounded to double.
inline double Degrees360(long double Degrees) {
  long double r = std::fmod(Degrees, 360.0L);
  if (r < 0.0L) r = r + 360.0L;
  const double d = static_cast<double>(r);
  return d >= 360.0 ? 0.0 : d;
}

}  // namespace sunpole
