#pragma once
// Orientation of the Sun's rotation axis as seen from the Earth: position
// angle P of the northern end of the axis, heliographic latitude B0 and
// longitude L0 of the centre of the disk.

#include "ephemeris/julian_date.h"

// Three doubles, radians.
struct AxisOrientation {
  double P;   // from the north point of the disk towards the east, in [-pi, pi)
  double B0;  // within +-7.25 degrees
  double L0;  // in [0, 2pi)
};

// P, B0 and L0 of one instant: the Julian centuries since J2000, the
// nutation in longitude, the mean obliquity and the Sun's longitude handed
// to SolarAxisOrientation.
//
// Given:    JD  extended  Julian Date (UT, also taken for dynamical time)
// Returned:     AxisOrientation  P, B0, L0 in radians, doubles
AxisOrientation SolarOrientationAt(JulianDate JD);

// SolarOrientationAt together with the Earth-Sun distance of the same
// evaluation of the Sun theory, for the perspective of the disc.
//
// Given:    JD        extended         Julian Date (UT)
// Returned:           AxisOrientation  SolarOrientationAt(JD), the same bits
//           Distance  extended         Earth-Sun distance R of
//                                      SunEclipticCoordinates, astronomical units
AxisOrientation SolarOrientationAndDistanceAt(JulianDate JD, long double& Distance);

// Given:    JD  extended  Julian Date (UT)
// Returned:     extended  P in radians: the double P of SolarOrientationAt,
//                         widened
long double PositionAngleAt(JulianDate JD);

// Decimal Carrington rotation number of an instant: N + (2pi - L0) / 2pi,
// L0 of SolarOrientationAt.
//
// Given:    JD  extended  Julian Date (UT)
// Returned:     extended  rotations; the whole part N is the rotation in which
//                         the instant falls, counted from rotation 1, which
//                         began 1853 November 9
//
// N goes up by one where L0 passes from 0 back to 2pi.  It is found from the
// secular terms of the model, which place each instant within a few
// thousandths of a rotation of its count, and the fraction is the model's L0
// itself.  Some 20000 years or more from the present the periodic terms of
// the Sun's longitude grow with T until L0 no longer turns steadily; there N
// is the whole count nearest to the secular one.
long double CarringtonRotation(JulianDate JD);

// CarringtonRotation for an orientation already at hand, so that a caller
// that also needs P, B0 and L0 evaluates the model once.
//
// Given:    JD    extended         Julian Date (UT)
//           Axis  AxisOrientation  SolarOrientationAt(JD)
// Returned:       extended         CarringtonRotation(JD), the same bits
long double CarringtonRotationOf(JulianDate JD, const AxisOrientation& Axis);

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
