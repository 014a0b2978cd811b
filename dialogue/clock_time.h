#pragma once
// Time-of-day text to clock value (hours-and-minutes form), and the Julian
// Date of a row of the table from its date and clock value.

#include <string>

#include "sunpole/julian_date.h"

// A real in hours-and-minutes form: 10.30 is 10 h 30 min, 10.3075 is
// 10 h 30 min 45 s; a negative value is the negated form of its magnitude.
using ClockValue = long double;


// Given:    Text  hours, minutes and seconds separated by colons
// Returned:       extended  the time as a ClockValue
//
// The text is split at its first two colons; the fields are taken from the
// left and the last one is always the seconds (one colon: hours and
// seconds; none: seconds alone).  Hours and minutes are read with
// ParseInteger, the seconds with ParseReal, and a failed conversion adds
// the value it delivers on failure, so every text yields a value.  The total
// ((h * 3600 + m * 60) + s) / 3600 in decimal hours goes through
// DecimalHoursToClock.  Seconds beyond the extended range give an infinite
// value, a NaN seconds value (such as 0e5000) gives NaN.
ClockValue ParseClockTime(const std::string& Text);

// Decimal hours to the same time in hours-and-minutes form: 10.5 gives
// 10.30, -4.5 gives -4.30.
//
// Given:    Hours  extended  decimal hours, any value
// Returned:        extended  sign * (whole + fraction * 0.6) of the
//                            magnitude; -0.0 gives +0.0; a magnitude of 2^63
//                            or more, an infinity included, is whole and
//                            returned as it is; NaN gives NaN
ClockValue DecimalHoursToClock(long double Hours);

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
sunpole::JulianDate JulianDateOf(sunpole::CalendarDate Date, ClockValue Clock);

