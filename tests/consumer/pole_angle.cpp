// Prints the orientation of the Sun's rotation axis for 2019 February 3 at
// 00:00 UT through the installed ephemeris library: the Julian Date from
// the calendar date and the time of day, P, B0 and L0 of the instant, and
// the Carrington rotation number.

#include <cstdio>

#include "sunpole/angles.h"
#include "sunpole/julian_date.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

int main() {
  const JulianDate jd = JulianDateAt(CalendarDate{3, 2, 2019}, 0, 0, 0.0L);
  const AxisOrientation axis = SolarOrientationAt(jd);
  const long double P = PositionAngleAt(jd);
  std::printf("JD %.6Lf\n", jd);
  std::printf("P %.6Lf rad %.8Lf deg\n", P, TableDegrees(P));
  std::printf("P %.8Lf B0 %.4Lf L0 %.4Lf deg\n", TableDegrees(axis.P), TableDegrees(axis.B0),
              TableDegrees(axis.L0));
  std::printf("rotation %.4Lf\n", CarringtonRotation(jd));
  return 0;
}
