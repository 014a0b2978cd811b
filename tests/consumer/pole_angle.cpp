// Prints the orientation of the Sun's rotation axis for 2019 February 3 at
// 00:00 UT through the installed ephemeris library: the position angle P from
// PositionAngleAt, and P, B0 and L0 from SolarAxisOrientation fed with the
// same series that PositionAngleAt uses.

#include <cstdio>

#include "ephemeris/julian_date.h"
#include "ephemeris/nutation.h"
#include "ephemeris/solar_axis.h"
#include "ephemeris/sun_theory.h"

namespace {

// Radians to degrees with pi taken as 3.1415926535897932, in extended.
long double Degrees(long double Radians) { return Radians / 3.1415926535897932L * 180.0L; }

}  // namespace

int main() {
  // JulianDateOf takes the clock value plus one hour and removes that hour.
  const JulianDate jd = JulianDateOf(CalendarDate{3, 2, 2019}, 0.0L + 1.0L);
  const long double P = PositionAngleAt(jd);
  std::printf("JD %.6Lf\n", jd);
  std::printf("P %.6Lf rad %.8Lf deg\n", P, Degrees(P));

  const long double T = CenturiesSinceJ2000(jd);
  long double deltaPsi = 0, deltaEps = 0, eps = 0, sinEps = 0, cosEps = 0;
  long double L = 0, B = 0, R = 0;
  NutationAngles(T, deltaPsi, deltaEps);
  MeanObliquity(T, eps, sinEps, cosEps);
  SunEclipticCoordinates(T, L, B, R);
  const AxisOrientation axis = SolarAxisOrientation(T, L, eps, deltaPsi);
  std::printf("P %.8Lf B0 %.4Lf L0 %.4Lf deg\n", Degrees(axis.P), Degrees(axis.B0),
              Degrees(axis.L0));
  return 0;
}
