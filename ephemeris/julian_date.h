#pragma once
// The calendar rules behind the Julian Dates of sunpole/julian_date.h, for
// the programs and the rest of the ephemeris: Julian centuries since
// J2000.0, the Julian Day Number of a date and the date of a day number.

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

// True for a date of the Gregorian calendar: Year * 10000 + Month * 100 +
// Day, formed in extended from the fields as given, is 1582 October 15 or
// later.
bool IsGregorianDate(CalendarDate Date);

// Julian Day Number of a date: the day that begins at Julian Date
// DayNumberOf(Date) - 0.5.
//
// Given:    Date  CalendarDate  any three 32-bit integers; the month is
//                               normalised first (month 13 is January of the
//                               next year), the day is added as it is
// Returned:       int64         the day number; Julian or Gregorian by
//                               IsGregorianDate, continuous for negative years
int64_t DayNumberOf(CalendarDate Date);

// Calendar date of a Julian Day Number, the inverse of DayNumberOf.
//
// Given:    DayNumber  int64         |DayNumber| below 2^52
// Returned:            CalendarDate  Julian before day 2299161 (1582 October
//                                    15), Gregorian from it; a year outside
//                                    the 32-bit range comes back wrapped
CalendarDate DateOfDayNumber(int64_t DayNumber);

}  // namespace sunpole
