#pragma once
// Calendar date and hour value to Julian Date, and Julian Date to Julian
// centuries since J2000.0.  All reals are 80-bit extended (long double).

#include <cstdint>

// The entered calendar date; no range check is made anywhere.
struct CalendarDate {
  int32_t Day;
  int32_t Month;
  int32_t Year;
};

// A real in hours-and-minutes form: 10.30 is 10 h 30 min, 10.3075 is
// 10 h 30 min 45 s; a negative value is the negated form of its magnitude.
using ClockValue = long double;
// Days on the Julian Day scale; 2000 January 1, 12:00 UT is 2451545.0.
using JulianDate = long double;
// (JD - 2451545) / 36525.
using JulianCenturies = long double;

// Julian Date of the instant one hour before Date at Clock.
//
// Given:    Date   CalendarDate  any three 32-bit integers (by value)
//           Clock  extended      hour value in hours-and-minutes form
// Returned:        extended      Julian Date, days
//
// The calendar (Julian up to 1582 October 14, Gregorian from 1582 October 15
// on) is chosen by the date alone; the time of day only moves the instant.
// The final subtraction of one hour pairs with the dialogue's loop value,
// which is the row's clock value plus one.
JulianDate JulianDateOf(CalendarDate Date, ClockValue Clock);

// Given:    JD  extended  Julian Date
// Returned:     extended  Julian centuries since J2000.0, (JD - 2451545) / 36525
JulianCenturies CenturiesSinceJ2000(JulianDate JD);
