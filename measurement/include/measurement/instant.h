#pragma once
// Instants of the command sunpole-ephemeris: ISO 8601 text in UT to exact
// integer fields and back, durations, Julian Dates as text, and the exact
// nanosecond count that steps a range without drift.

#include <cstdint>
#include <string>
#include <string_view>

#include "sunpole/julian_date.h"

// A calendar instant in UT, held exactly in integers.
struct Instant {
  sunpole::CalendarDate Date;    // Julian calendar before 1582-10-15, Gregorian from it
  int32_t Hours;        // 0..23
  int32_t Minutes;      // 0..59
  int64_t Nanoseconds;  // of the minute, 0..59999999999
};

// Years accepted, astronomical numbering (0 is 1 BC).  So far from the
// present the model has no meaning left, and within it every day count and
// nanosecond count below stays far inside its integer type.
inline constexpr int32_t EarliestYear = -1000000;
inline constexpr int32_t LatestYear = 1000000;

// Nanoseconds, exact, for any instant or range of the accepted years (some
// 6.3e22 ns from end to end, beyond 64 bits).
using Nanoseconds = __int128;

inline constexpr int64_t NanosecondsPerSecond = 1000000000;
inline constexpr int64_t NanosecondsPerDay = 86400 * NanosecondsPerSecond;

// Instant from text, converted to UT.
//
// Given:    Text     YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS with
//                    an optional fraction of 1 to 9 digits after a point or
//                    a comma; a t or a space may stand for the T.  A time
//                    may end in Z (or z) or a UTC offset, a sign and HH,
//                    HHMM or HH:MM (0..23 hours, 0..59 minutes), as
//                    +05:30, -0500 or +00; a date alone may end in Z.  The
//                    year has 4 or more digits and an optional sign, within
//                    EarliestYear to LatestYear (also after the offset is
//                    taken off); month, day, hours, minutes and seconds
//                    have 2 digits each.
// Returned: Result   the instant in UT, when the text is one (true): the
//                    local time minus its offset
//           Problem  what is wrong, one line without the text itself,
//                    when it is not (false)
//
// The date must exist: the Julian calendar's month lengths before
// 1582-10-15, the Gregorian ones from it, and 1582-10-05 to 1582-10-14 do
// not exist.  Hours 0..23, minutes and seconds 0..59 (UT has no leap
// second).
bool ParseInstant(std::string_view Text, Instant& Result, std::string& Problem);

// The instant of a system clock reading, in nanoseconds since 1970-01-01
// 0 h UT (the clock's seconds taken as UT), cut to the whole millisecond
// below.  Any 64-bit reading is within the accepted years.
Instant InstantOfUnixNanoseconds(int64_t SinceEpoch);

// Appends the canonical text of an instant: YYYY-MM-DDTHH:MM:SSZ, with a
// point and the fraction of the second only when it is not zero (trailing
// zeros dropped).  Years of 0 to 9999 have 4 digits, negative years a minus
// sign and at least 4 digits (-0044), years above 9999 a plus sign (+10000).
// ParseInstant reads the text back to the same fields.
void AppendInstant(std::string& Out, const Instant& Value);

// Julian Date of an instant through JulianDateAt, the seconds of the minute
// being the nanoseconds / 10^9 in extended.
sunpole::JulianDate JulianDateOfInstant(const Instant& Value);

// Nanoseconds from -4712-01-01 0 h UT (Julian Date -0.5, the start of the
// day of Julian Day Number 0) to the instant, and back.  Exact.  The inverse
// takes any count within the accepted years.
Nanoseconds NanosecondsOf(const Instant& Value);
Instant InstantOfNanoseconds(Nanoseconds Count);

// Duration from text: a decimal number (digits, optionally a point and more
// digits) and a unit s, m, h or d, as 90s, 30m, 1h, 2.5d.
//
// Returned: Result   nanoseconds, more than zero and at most
//                    MaxStepNanoseconds (true)
//           Problem  what is wrong (false): malformed, zero, negative, not
//                    a whole number of nanoseconds, too large
bool ParseDuration(std::string_view Text, Nanoseconds& Result, std::string& Problem);

// The largest step: the whole span of the accepted years, some 2e6 years.
inline constexpr Nanoseconds MaxStepNanoseconds =
    static_cast<Nanoseconds>(800000000) * NanosecondsPerDay;

// Julian Date from decimal text: an optional sign, digits, optionally a
// point and more digits, with at most 19 significant digits, and within the
// accepted years.  The value is the digits as an integer divided by the
// power of ten in extended, so it is the extended value nearest the text.
bool ParseJulianDate(std::string_view Text, sunpole::JulianDate& Result, std::string& Problem);

// The calendar instant of a Julian Date rounded to the nearest millisecond
// (a half rounds up), for the instant column of rows given as Julian Dates.
Instant InstantOfJulianDate(sunpole::JulianDate JD);

// The program named at the start of the error lines about instants and
// measurement lines: the command's, whose lines the observer's page shows
// word for word, so that a message found on the page reads the same when
// the command is run.
inline constexpr const char* CommandName = "sunpole-ephemeris";

// One instant as read: its canonical UT text and its Julian Date.
struct ReadInstantValue {
  std::string Text;  // canonical, as AppendInstant writes it
  sunpole::JulianDate JD = 0.0L;
};

// Reads the text of an instant argument or line: "now", a calendar instant
// (ParseInstant), or with JulianDates a Julian Date (ParseJulianDate,
// written as InstantOfJulianDate's instant).
//
// Given:    SystemTime  the clock of "now": nanoseconds since 1970-01-01
//                       0 h UT; null: "now" is refused
// Returned: true with Result (its canonical text and Julian Date); false
//           with Problem, the text of the error line ("the system clock
//           cannot be read" for "now" without a clock)
bool ReadInstantText(const std::string& Text, bool JulianDates, int64_t (*SystemTime)(),
                     ReadInstantValue& Result, std::string& Problem);
