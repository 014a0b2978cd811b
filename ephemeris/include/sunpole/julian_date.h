#pragma once
// Julian Dates of calendar instants (UT) and back, and the day numbers of
// dates.  Every real is 80-bit extended (long double).

#include <cstdint>

namespace sunpole {

// A calendar date; no range check is made anywhere.
struct CalendarDate {
  int32_t Day;
  int32_t Month;
  int32_t Year;
};

// Days on the Julian Day scale; 2000 January 1, 12:00 UT is 2451545.0.
using JulianDate = long double;

// Julian Date of a calendar date and a UT time of day.
//
// Given:    Date     CalendarDate  any three 32-bit integers (by value)
//           Hours    int32         hours of the day, normally 0..23
//           Minutes  int32         minutes, normally 0..59
//           Seconds  extended      seconds with fraction, normally [0, 60)
// Returned:          extended      Julian Date, days
//
// The calendar is Julian up to 1582 October 14 and Gregorian from 1582
// October 15 on, chosen by the date as given, and the day count is
// continuous for every year: the start of the day (a whole day count minus one
// half, exact) plus ((Hours * 60 + Minutes) * 60 + Seconds) / 86400.  Fields
// outside their usual ranges carry over (month 13 is January of the next
// year, 25 hours is 1 h of the next day).
JulianDate JulianDateAt(CalendarDate Date, int32_t Hours, int32_t Minutes, long double Seconds);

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

// The calendar rules behind these Julian Dates: the Julian Day Number of a
// date and the date of a day number.

// True for a date of the Gregorian calendar: Year * 10000 + Month * 100 +
// Day, formed in extended from the fields as given, is 1582 October 15 or
// later.
bool IsGregorianDate(CalendarDate Date);

// True for a date that neither calendar has: one written before 1582
// October 15 (IsGregorianDate false) whose Julian day number is that day's
// or later.  With the month and the day in their usual ranges these are the
// ten dates 1582 October 5 to 14, between the last Julian date, 1582 October
// 4, and the first Gregorian one.
bool IsSkippedDate(CalendarDate Date);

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
