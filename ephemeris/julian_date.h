#pragma once
// Julian centuries since J2000.0 and the floor division of the calendar
// rules, for the rest of the ephemeris; the day numbers of dates are in
// sunpole/julian_date.h.

#include <cstdint>

#include "sunpole/julian_date.h"

namespace sunpole {

// (JD - 2451545) / 36525.
using JulianCenturies = long double;

// Given:    JD  extended  Julian Date
// Returned:     extended  Julian centuries since J2000.0, (JD - 2451545) / 36525
JulianCenturies CenturiesSinceJ2000(JulianDate JD);

// Floor of A / B.
//
// Given:    A  int64  any value
//           B  int64  above 0
// Returned:    int64  the largest whole number not above A / B
int64_t FloorDiv(int64_t A, int64_t B);

}  // namespace sunpole
