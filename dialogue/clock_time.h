#pragma once
// Time-of-day text to clock value (hours-and-minutes form).

#include <string>

#include "ephemeris/julian_date.h"

// Splits the text at the first two colons into hours, minutes and seconds
// (the last field is always the seconds), ignores conversion errors, and
// returns the total as a ClockValue.  Every text yields a value; enormous
// seconds fields may yield an infinite or NaN value.
ClockValue ParseClockTime(const std::string& Text);

// Decimal hours (extended) to the same time in hours-and-minutes form:
// 10.5 gives 10.30, -4.5 gives -4.30.
ClockValue DecimalHoursToClock(long double Hours);
