#pragma once
// The orientation of the Sun's axis from its ingredients, and the
// double-precision angle routines it uses.

#include "sunpole/solar_axis.h"

namespace sunpole {

// SolarOrientationAt together with the Earth-Sun distance of the same
// evaluation of the Sun theory, for the perspective of the disc.
//
// Given:    JD        extended         Julian Date (UT)
// Returned:           AxisOrientation  SolarOrientationAt(JD), the same bits
//           Distance  extended         Earth-Sun distance R of
//                                      SunEclipticCoordinates, astronomical units
AxisOrientation SolarOrientationAndDistanceAt(JulianDate JD, long double& Distance);

// P, B0 and L0 from the quantities that SolarOrientationAt computes.
//
// Given:    T         extended  Julian centuries since J2000
//           L         extended  Sun's ecliptic longitude, radians
//           Eps       extended  obliquity of the ecliptic, radians
//           DeltaPsi  extended  nutation in longitude, radians
// Returned:           AxisOrientation
AxisOrientation SolarAxisOrientation(long double T, long double L, long double Eps,
                                     long double DeltaPsi);

// sin(X) / cos(X), the quotient formed in extended and rounded to double.
double Tan(double X);
// Arcsine for -1 <= X <= 1, exact +-pi/2 at X = +-1.
double ArcSin(double X);
// Angle of the point (X, Y) in [-pi, pi); 0 at the origin.
double ArcTan2(double Y, double X);
// Angle reduced to [0, 2pi): Angle - n*2pi, n the whole turns of Angle / 2pi
// truncated toward zero and kept as an extended real (no integer cast), plus
// 2pi when that is negative.  The rounding of n*2pi, about |Angle| * 2^-64,
// can leave a result that close to 0 or 2pi just outside the range.  From
// 2^63 turns on (|Angle| of about 5.8e19 or more) Angle / 2pi is whole and
// the result is the rounding error of n*2pi, which grows with |Angle| and is
// not reduced (1e30 gives 68719476736).  Infinities and NaN give NaN.
double NormalizeAngle(double Angle);

}  // namespace sunpole
