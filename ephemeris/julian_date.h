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

// Julian Date of a calendar date and a UT time of day.
//
// Given:    Date     CalendarDate  any three 32-bit integers (by value)
//           Hours    int32         hours of the day, normally 0..23
//           Minutes  int32         minutes, normally 0..59
//           Seconds  extended      seconds with fraction, normally [0, 60)
// Returned:          extended      Julian Date, days
//
// The calendar is the one of JulianDateOf (Julian up to 1582 October 14,
// Gregorian from 1582 October 15, chosen by the date alone), but the day
// count is continuous for every year, with no one-hour shift and no
// hours-and-minutes form: the start of the day (a whole day count minus one
// half, exact) plus ((Hours * 60 + Minutes) * 60 + Seconds) / 86400.  Fields
// outside their usual ranges carry over (month 13 is January of the next
// year, 25 hours is 1 h of the next day).
JulianDate JulianDateAt(CalendarDate Date, int32_t Hours, int32_t Minutes, long double Seconds);

// Julian Day Number of a date: the day that begins at Julian Date
// DayNumberOf(Date) - 0.5 (0 h UT).
//
// Given:    Date  CalendarDate  any three 32-bit integers (by value)
// Returned:       int64         the day number, exact
//
// The calendar of JulianDateAt (Julian up to 1582 October 14, Gregorian
// from 1582 October 15, chosen by the date alone); fields outside their
// usual ranges carry over (month 13 is January of the next year, day 0 the
// last day of the month before), so that a date exists exactly when
// DateOfDayNumber gives it back.
int64_t DayNumberOf(CalendarDate Date);

// The date of a Julian Day Number, the inverse of DayNumberOf.
//
// Given:    DayNumber  int64  |DayNumber| below 2^52
// Returned:            CalendarDate  Julian calendar before day 2299161
//                                    (1582 October 15), Gregorian from it
//
// Exact; a year outside the 32-bit range comes back wrapped to 32 bits.
CalendarDate DateOfDayNumber(int64_t DayNumber);

// A calendar date and a UT time of day.
struct CalendarInstant {
  CalendarDate Date;
  int32_t Hours;        // 0..23
  int32_t Minutes;      // 0..59
  long double Seconds;  // [0, 60)
};

// Calendar date and time of day of a Julian Date, the inverse of
// JulianDateAt.
//
// Given:    JD  extended  Julian Date, |JD| below 2^52
// Returned:     CalendarInstant  Julian calendar before JD 2299160.5
//                                (1582 October 15, 0 h), Gregorian from it
//
// The day is exact; the time of day is the fraction of the day times 86400
// seconds, split into hours, minutes and seconds, so that a Julian Date
// 10^-13 days below a whole minute gives seconds just below 60.  A year
// outside the 32-bit range (|JD| beyond some 7.8e11) is not representable
// and comes back wrapped to 32 bits; from 2^52 on, and for NaN and the
// infinities, the result is 0 h on 1 January of the year 0.
CalendarInstant CalendarInstantOf(JulianDate JD);
