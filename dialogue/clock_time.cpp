#include "clock_time.h"

#include <cmath>
#include <cstdint>

#include "common/number_text.h"
#include "sunpole/julian_date.h"

using namespace sunpole;

namespace {

// Minutes fraction (minutes / 100) to hours fraction.
constexpr long double MinutesToHours = 0.6L;
constexpr long double HoursPerDay = 24.0L;
// One hour in days: the extended value nearest to 1/24.
constexpr long double OneHour = 1.0L / 24.0L;
constexpr long double YearShift = 4712.0L;
constexpr long double DaysPerYear = 365.25L;
constexpr long double DaysPerShiftedMonth = 30.6001L;
constexpr long double JulianCalendarCorrection = -63.5L;
// From this magnitude on every extended value is a whole number.
constexpr long double TwoTo63 = 9223372036854775808.0L;

// Hours-and-minutes form to decimal hours: the whole part counts hours, the
// fraction is minutes / 100 (11.30 gives 11.5).  Both parts keep the sign of
// c.  A value of 2^63 or more in magnitude (and an infinity) is whole: it is
// its own whole part with no fraction; NaN stays NaN.
long double DecimalHours(long double c) {
  const long double Whole = std::trunc(c);
  if (!(std::fabs(c) < TwoTo63)) return Whole;
  return Whole + (c - Whole) / MinutesToHours;
}

// Takes the field before the first colon of Text[Start..] (empty when there
// is none, Start then unchanged) and moves Start past that colon.
std::string TakeField(const std::string& Text, std::string::size_type& Start) {
  const std::string::size_type Colon = Text.find(':', Start);
  if (Colon == std::string::npos) return std::string();
  std::string Field = Text.substr(Start, Colon - Start);
  Start = Colon + 1;
  return Field;
}

}  // namespace

ClockValue ParseClockTime(const std::string& Text) {
  std::string::size_type Start = 0;
  const std::string HoursText = TakeField(Text, Start);
  const std::string MinutesText = TakeField(Text, Start);
  const std::string SecondsText = Text.substr(Start);
  int32_t H = 0;
  int32_t M = 0;
  int32_t ErrorPos = 0;
  long double S = 0.0L;
  // A field that is no valid number adds what its conversion delivers.
  ParseInteger(HoursText, H, ErrorPos);
  ParseInteger(MinutesText, M, ErrorPos);
  ParseReal(SecondsText, S, ErrorPos);
  // The first sum is exact: both products are integers below 2^43.
  const long double Hours =
      ((static_cast<long double>(H) * 3600.0L + static_cast<long double>(M) * 60.0L) + S) /
      3600.0L;
  return DecimalHoursToClock(Hours);
}

ClockValue DecimalHoursToClock(long double Hours) {
  const long double Sign = Hours < 0.0L ? -1.0L : 1.0L;  // -0.0 counts as positive
  const long double Magnitude = std::fabs(Hours);
  // Truncation toward zero; a magnitude of 2^63 or more has no fraction bits
  // in extended and is its own whole part, an infinity included.
  const long double Whole = std::trunc(Magnitude);
  if (std::isinf(Magnitude)) return Sign * Magnitude;
  return Sign * (Whole + (Magnitude - Whole) * 0.6L);
}

// The dialogue's own day count, not the library's DayNumberOf.  Both follow
// the same calendar (sunpole::IsGregorianDate chooses it for both) and give
// the same days for every month 1 to 12 from the year -4712 on, but this
// one is reckoned the dialogue's way, and its tables keep these bits:
// - the products are truncated toward zero, so that before -4712 March 1
//   the days no longer follow on (-4712 January 1 at 12 h gives 1.0, where
//   DayNumberOf continues to 0.0);
// - the month is not normalised: months below -9 and above 14 run through
//   the formula and land elsewhere than the same month counted into
//   another year;
// - the day fraction is added to the day count before the calendar
//   correction, and each sum is rounded in extended in that order, while
//   JulianDateAt adds the time of day to the start of the day.
sunpole::JulianDate JulianDateOf(sunpole::CalendarDate Date, ClockValue Clock) {
  const long double Year = static_cast<long double>(Date.Year);
  const long double Month = static_cast<long double>(Date.Month);
  const long double Day = static_cast<long double>(Date.Day);

  const long double h = DecimalHours(Clock);
  const long double g = h / HoursPerDay + Day;

  // Shifted year and month, counted from March; held as extended reals so
  // that no 32-bit field can overflow.
  long double YearShifted = Year + YearShift;
  long double MonthShifted = Month + 1.0L;
  if (!(MonthShifted > 3.0L)) {
    YearShifted = YearShifted - 1.0L;
    MonthShifted = MonthShifted + 12.0L;
  }

  // The calendar is chosen by the date alone; the time of day only moves the
  // instant, so a negative or a 24-hour value does not change it.
  long double B = JulianCalendarCorrection;
  if (sunpole::IsGregorianDate(Date)) {
    // |YearShifted + 88| / 100 stays below 2.2e7 for every 32-bit Year, so
    // the century count fits a 32-bit integer; A / 4 truncates toward zero.
    const int32_t A = static_cast<int32_t>(std::trunc((YearShifted + 88.0L) / 100.0L));
    B = (B + 38.0L - static_cast<long double>(A)) + static_cast<long double>(A / 4);
  }

  // Both products stay below 8e11 in magnitude for every 32-bit field, well
  // inside the 64-bit range; the sum is exact as an extended real.
  const int64_t S = static_cast<int64_t>(std::trunc(DaysPerYear * YearShifted)) +
                    static_cast<int64_t>(std::trunc(DaysPerShiftedMonth * MonthShifted));

  return ((static_cast<long double>(S) + g) + B) - OneHour;
}
