#pragma once
// Time-of-day text to clock value (hours-and-minutes form).

#include <string>

#include "ephemeris/julian_date.h"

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
