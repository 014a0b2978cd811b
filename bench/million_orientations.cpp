// One million orientations and rotation numbers and nothing else: the
// computing part of a million-row range of sunpole-ephemeris, timed as a
// whole program by bench/run.sh in turn with the range itself, so that both
// meet the same load.
//
// The instants are those of the range's rows, hour by hour from 2000
// January 1, 0 h UT; each is formed by one multiplication and one addition
// rather than through the calendar.  Per row the same ephemeris calls as the
// tool: SolarOrientationAt and CarringtonRotationOf of that orientation.
// The sum of every value is printed so that none of them can be left out.

#include <cstdio>

#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"

using namespace sunpole;

int main() {
  constexpr long double FirstInstant = 2451544.5L;
  constexpr long double OneHour = 1.0L / 24.0L;
  constexpr int Count = 1000000;
  long double Sum = 0.0L;
  for (int i = 0; i < Count; ++i) {
    const JulianDate JD = FirstInstant + static_cast<long double>(i) * OneHour;
    const AxisOrientation Axis = SolarOrientationAt(JD);
    Sum = Sum + static_cast<long double>(Axis.P) + static_cast<long double>(Axis.B0) +
          static_cast<long double>(Axis.L0) + CarringtonRotationOf(JD, Axis);
  }
  std::printf("%.6Lf\n", Sum);
  return 0;
}
