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

namespace {

constexpr long double SecondsPerDay = 86400.0L;
// Up to this magnitude of a Julian Date the day arithmetic below stays
// inside 64 bits (some 1.2e13 years).
constexpr long double TwoTo52 = 4503599627370496.0L;

// Floor of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

// Integer arithmetic with floors, so that the count is continuous for
// negative years too.  The fields are normalised first (month 13 is January
// of the next year).
int64_t DayNumberOf(CalendarDate Date) {
  const long double d = static_cast<long double>(Date.Year) * 10000.0L +
                        static_cast<long double>(Date.Month) * 100.0L +
                        static_cast<long double>(Date.Day);
  const int64_t MonthsFromJanuary = static_cast<int64_t>(Date.Month) - 1;
  const int64_t YearCarry = FloorDiv(MonthsFromJanuary, 12);
  int64_t Year = static_cast<int64_t>(Date.Year) + YearCarry;
  int64_t Month = MonthsFromJanuary - 12 * YearCarry + 1;
  if (Month <= 2) {
    Year = Year - 1;
    Month = Month + 12;
  }
  int64_t Correction = 0;
  if (!(d < FirstGregorianDate)) {
    const int64_t A = FloorDiv(Year, 100);
    Correction = 2 - A + FloorDiv(A, 4);
  }
  // 365.25 * (Year + 4716) and 30.6001 * (Month + 1) with floors, in integers.
  return FloorDiv(1461 * (Year + 4716), 4) + (306001 * (Month + 1)) / 10000 +
         static_cast<int64_t>(Date.Day) + Correction - 1524;
}

JulianDate JulianDateAt(CalendarDate Date, int32_t Hours, int32_t Minutes, long double Seconds) {
  const long double DayStart = static_cast<long double>(DayNumberOf(Date)) - 0.5L;
  const long double SecondsOfDay =
      (static_cast<long double>(Hours) * 60.0L + static_cast<long double>(Minutes)) * 60.0L +
      Seconds;
  return DayStart + SecondsOfDay / SecondsPerDay;
}

CalendarDate DateOfDayNumber(int64_t Z) {
  int64_t A = Z;
  if (Z >= 2299161) {
    const int64_t Alpha = FloorDiv(4 * Z - 7468865, 146097);  // (Z - 1867216.25) / 36524.25
    A = Z + 1 + Alpha - FloorDiv(Alpha, 4);
  }
  const int64_t B = A + 1524;
  const int64_t C = FloorDiv(20 * B - 2442, 7305);        // (B - 122.1) / 365.25
  const int64_t D = FloorDiv(1461 * C, 4);                // 365.25 * C
  const int64_t E = ((B - D) * 10000) / 306001;           // (B - D) / 30.6001, B - D > 0
  const int64_t Day = B - D - (306001 * E) / 10000;
  const int64_t Month = E < 14 ? E - 1 : E - 13;
  const int64_t Year = Month > 2 ? C - 4716 : C - 4715;
  return {static_cast<int32_t>(Day), static_cast<int32_t>(Month), static_cast<int32_t>(Year)};
}

CalendarInstant CalendarInstantOf(JulianDate JD) {
  CalendarInstant Result{{1, 1, 0}, 0, 0, 0.0L};
  const long double Shifted = JD + 0.5L;
  if (!(std::fabs(Shifted) < TwoTo52)) return Result;
  // Day number and the fraction of the day since 0 h, in [0, 1).
  const long double WholeDays = std::floor(Shifted);
  const int64_t Z = static_cast<int64_t>(WholeDays);
  const long double Fraction = Shifted - WholeDays;
  Result.Date = DateOfDayNumber(Z);

  const long double Seconds = Fraction * SecondsPerDay;  // [0, 86400]
  long double Whole = std::floor(Seconds / 60.0L);
  if (Whole > 1439.0L) Whole = 1439.0L;  // a fraction that rounds up to a whole day
  const int32_t MinuteOfDay = static_cast<int32_t>(Whole);
  Result.Hours = MinuteOfDay / 60;
  Result.Minutes = MinuteOfDay % 60;
  Result.Seconds = Seconds - Whole * 60.0L;
  if (!(Result.Seconds < 60.0L)) Result.Seconds = std::nextafter(60.0L, 0.0L);
  return Result;
}
