// Julian Dates of calendar dates and times of day, the dates of Julian Dates,
// and Julian centuries since J2000.0.  Every real is 80-bit extended (long
// double); the day counts are 64-bit integers.

#include "ephemeris/julian_date.h"

#include <cmath>
#include <limits>

#include "ephemeris/constants.h"

// The whole ephemeris relies on the x87 80-bit format and on arithmetic that
// is evaluated exactly as written.
// WebAssembly's long double, the 128-bit IEEE format, carries more.
#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format (64-bit significand)");
#else
static_assert(std::numeric_limits<long double>::digits >= 64,
              "long double must hold at least a 64-bit significand");
#endif
#ifdef __FAST_MATH__
#error "The ephemeris needs exact IEEE arithmetic: do not build with -ffast-math"
#endif

namespace sunpole {

namespace {

constexpr long double SecondsPerDay = 86400.0L;
// Up to this magnitude of a Julian Date the day arithmetic below stays
// inside 64 bits (some 1.2e13 years).
constexpr long double TwoTo52 = 4503599627370496.0L;

}  // namespace

JulianCenturies CenturiesSinceJ2000(JulianDate JD) { return (JD - J2000) / DaysPerCentury; }

int64_t FloorDiv(int64_t A, int64_t B) {
  const int64_t Q = A / B;
  return (A % B != 0 && A < 0) ? Q - 1 : Q;
}

bool IsGregorianDate(CalendarDate Date) {
  const long double d = static_cast<long double>(Date.Year) * 10000.0L +
                        static_cast<long double>(Date.Month) * 100.0L +
                        static_cast<long double>(Date.Day);
  return !(d < FirstGregorianDate);
}

bool IsSkippedDate(CalendarDate Date) {
  return !IsGregorianDate(Date) && DayNumberOf(Date) >= FirstGregorianDayNumber;
}

// Integer arithmetic with floors, so that the count is continuous for
// negative years too.
int64_t DayNumberOf(CalendarDate Date) {
  const int64_t MonthsFromJanuary = static_cast<int64_t>(Date.Month) - 1;
  const int64_t YearCarry = FloorDiv(MonthsFromJanuary, 12);
  int64_t Year = static_cast<int64_t>(Date.Year) + YearCarry;
  int64_t Month = MonthsFromJanuary - 12 * YearCarry + 1;
  if (Month <= 2) {
    Year = Year - 1;
    Month = Month + 12;
  }
  int64_t Correction = 0;
  if (IsGregorianDate(Date)) {
    const int64_t A = FloorDiv(Year, 100);
    Correction = 2 - A + FloorDiv(A, 4);
  }
  // 365.25 * (Year + 4716) and 30.6001 * (Month + 1) with floors, in integers.
  return FloorDiv(1461 * (Year + 4716), 4) + (306001 * (Month + 1)) / 10000 +
         static_cast<int64_t>(Date.Day) + Correction - 1524;
}

CalendarDate DateOfDayNumber(int64_t DayNumber) {
  const int64_t Z = DayNumber;
  int64_t A = Z;
  if (Z >= FirstGregorianDayNumber) {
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

JulianDate JulianDateAt(CalendarDate Date, int32_t Hours, int32_t Minutes, long double Seconds) {
  const long double DayStart = static_cast<long double>(DayNumberOf(Date)) - 0.5L;
  const long double SecondsOfDay =
      (static_cast<long double>(Hours) * 60.0L + static_cast<long double>(Minutes)) * 60.0L +
      Seconds;
  return DayStart + SecondsOfDay / SecondsPerDay;
}

CalendarInstant CalendarInstantOf(JulianDate JD) {
  CalendarInstant Result{{1, 1, 0}, 0, 0, 0.0L};
  const long double Shifted = JD + 0.5L;
  if (!(std::fabs(Shifted) < TwoTo52)) return Result;
  // Day number and the fraction of the day since 0 h, in [0, 1).
  const long double WholeDays = std::floor(Shifted);
  const long double Fraction = Shifted - WholeDays;
  Result.Date = DateOfDayNumber(static_cast<int64_t>(WholeDays));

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

}  // namespace sunpole
