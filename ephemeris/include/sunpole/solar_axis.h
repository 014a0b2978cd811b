#pragma once
// Orientation of the Sun's rotation axis as seen from the Earth: position
// angle P of the northern end of the axis, heliographic latitude B0 and
// longitude L0 of the centre of the disc, and the Carrington rotation.

#include "sunpole/julian_date.h"

namespace sunpole {

// Three doubles, radians.
struct AxisOrientation {
  double P;   // from the north point of the disc towards the east, in [-pi, pi)
  double B0;  // within +-7.25 degrees
  double L0;  // in [0, 2pi)
};

// P, B0 and L0 of one instant, from the Sun's ecliptic longitude, the
// nutation in longitude and the mean obliquity of the ecliptic then.
//
// Given:    JD  extended  Julian Date (UT, also taken for dynamical time)
// Returned:     AxisOrientation  P, B0, L0 in radians, doubles
AxisOrientation SolarOrientationAt(JulianDate JD);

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

}  // namespace sunpole
