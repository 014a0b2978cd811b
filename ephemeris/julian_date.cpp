// Calendar date and hour value to Julian Date; Julian Date to Julian
// centuries since J2000.0.  Every real is 80-bit extended (long double).

#include "ephemeris/julian_date.h"

#include <cmath>
#include <limits>

// The whole ephemeris relies on the x87 80-bit format and on arithmetic that
// is evaluated exactly as written.
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format (64-bit significand)");
#ifdef __FAST_MATH__
#error "The ephemeris needs exact IEEE arithmetic: do not build with -ffast-math"
#endif

namespace {

// Minutes fraction (minutes / 100) to hours fraction.
constexpr long double MinutesToHours = 0.6L;
constexpr long double HoursPerDay = 24.0L;
// One hour in days: the extended value nearest to 1/24.
constexpr long double OneHour = 1.0L / 24.0L;
// 1582 October 15, the first Gregorian date, as YYYYMMDD.
constexpr long double FirstGregorianDate = 15821015.0L;
constexpr long double YearShift = 4712.0L;
constexpr long double DaysPerYear = 365.25L;
constexpr long double DaysPerShiftedMonth = 30.6001L;
constexpr long double JulianCalendarCorrection = -63.5L;
constexpr long double J2000 = 2451545.0L;
constexpr long double DaysPerCentury = 36525.0L;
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

}  // namespace

JulianDate JulianDateOf(CalendarDate Date, ClockValue Clock) {
  const long double Year = static_cast<long double>(Date.Year);
  const long double Month = static_cast<long double>(Date.Month);
  const long double Day = static_cast<long double>(Date.Day);

  const long double h = DecimalHours(Clock);
  const long double g = h / HoursPerDay + Day;

  // The calendar is chosen by the date alone (YYYYMMDD); the time of day only
  // moves the instant, so a negative or a 24-hour value does not change it.
  const long double d = Year * 10000.0L + Month * 100.0L + Day;

  // Shifted year and month, counted from March; held as extended reals so
  // that no 32-bit field can overflow.
  long double YearShifted = Year + YearShift;
  long double MonthShifted = Month + 1.0L;
  if (!(MonthShifted > 3.0L)) {
    YearShifted = YearShifted - 1.0L;
    MonthShifted = MonthShifted + 12.0L;
  }

  long double B = JulianCalendarCorrection;
  if (!(d < FirstGregorianDate)) {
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

JulianCenturies CenturiesSinceJ2000(JulianDate JD) { return (JD - J2000) / DaysPerCentury; }
