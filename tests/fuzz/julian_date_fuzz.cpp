// JulianDateOf on any three 32-bit fields and any clock value.
//
// The sanitizer build reports any undefined behaviour (an out-of-range
// conversion of a real, a signed overflow).  Checks:
// - a finite clock gives a finite Julian Date for every date; a NaN (or an
//   invalid encoding) gives NaN, an infinity the infinity of its sign;
// - one hour on: for a clock c >= 0 or c <= -1 with c + 1 exact, the
//   Julian Date at c + 1 is 1/24 day after the one at c;
// - one day on: Day + 1 gives one day more, or, where the test value
//   Year*10000 + Month*100 + Day passes 15821015, one day plus the
//   Gregorian correction 38 - A + trunc(A/4), A = trunc((Y' + 88) / 100);
// - months -9..0 are months 3..12 of the year before and months 13, 14
//   the January and February of the year after, bit for bit, wherever
//   both readings fall on the same side of the calendar switch;
// - ordinary dates (year -4711 on, month 1..12, day 0..40, clock h.mm) match
//   a separate day count (proleptic Gregorian from 1582-10-15 on, Julian
//   before) at h hours mm minutes less one hour.
//
// Tolerances: a Julian Date is formed with about five roundings of at most
// half a unit in the last place of the largest quantity involved, Mag
// (|S|, |h / 24| or |Day|), so two of them differ from the exact difference
// by less than 6 ulp(Mag) <= 6 * 2^-63 * Mag; 2^-60 * Mag bounds that.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "dialogue/clock_time.h"
#include "ephemeris/julian_date.h"
#include "tests/fuzz/fuzz_support.h"

using namespace sunpole;

namespace {

constexpr long double TwoTo63 = 9223372036854775808.0L;

std::string Named(const CalendarDate& D, long double Clock) {
  return std::to_string(D.Year) + "-" + std::to_string(D.Month) + "-" + std::to_string(D.Day) +
         " at " + Described(Clock);
}

// The calendar test value YYYYMMDD of the fields.
int64_t TestValue(const CalendarDate& D) {
  return int64_t{D.Year} * 10000 + int64_t{D.Month} * 100 + D.Day;
}

bool IsGregorian(const CalendarDate& D) { return TestValue(D) >= 15821015; }

// A bound of the magnitudes met in forming the Julian Date of D at Clock.
long double MagnitudeOf(const CalendarDate& D, long double Clock) {
  const long double Year = std::fabs(static_cast<long double>(D.Year)) + 4713.0L;
  const long double Month = std::fabs(static_cast<long double>(D.Month)) + 13.0L;
  return 365.25L * Year + 30.6001L * Month + std::fabs(static_cast<long double>(D.Day)) +
         std::fabs(Clock) / 14.4L + 100.0L;
}

void CheckNear(long double Got, long double Want, long double Tolerance, const std::string& What) {
  FUZZ_CHECK(std::fabs(Got - Want) <= Tolerance, What + ": " + Described(Got) + ", want " +
                                                     Described(Want) + ", tolerance " +
                                                     Described(Tolerance));
}

void CheckRange(const CalendarDate& D, long double Clock) {
  const long double JD = JulianDateOf(D, Clock);
  const std::string Case = Named(D, Clock) + " gives " + Described(JD);
  if (IsInvalidEncoding(Clock) || std::isnan(Clock)) {
    FUZZ_CHECK(std::isnan(JD), Case);
  } else if (std::isinf(Clock)) {
    FUZZ_CHECK(std::isinf(JD) && std::signbit(JD) == std::signbit(Clock), Case);
  } else {
    FUZZ_CHECK(std::isfinite(JD), Case);
  }
}

void CheckHourStep(const CalendarDate& D, long double Clock) {
  if (!std::isfinite(Clock) || IsInvalidEncoding(Clock)) return;
  if (!(std::fabs(Clock) < TwoTo63 / 2)) return;
  if (Clock < 0.0L && Clock > -1.0L) return;  // c + 1 reads as minutes there
  const long double Next = Clock + 1.0L;
  if (Next - 1.0L != Clock) return;  // c + 1 not exact
  const long double Step = JulianDateOf(D, Next) - JulianDateOf(D, Clock);
  CheckNear(Step, 1.0L / 24.0L, std::ldexp(MagnitudeOf(D, Next), -60),
            "hour after " + Named(D, Clock));
}

void CheckDayStep(const CalendarDate& D, long double Clock) {
  if (!std::isfinite(Clock) || IsInvalidEncoding(Clock) || D.Day == INT32_MAX) return;
  const CalendarDate Next{D.Day + 1, D.Month, D.Year};
  long double Want = 1.0L;
  if (IsGregorian(Next) && !IsGregorian(D)) {
    const int64_t MonthShifted = int64_t{D.Month} + 1;
    const int64_t YearShifted = int64_t{D.Year} + 4712 - (MonthShifted <= 3 ? 1 : 0);
    const int64_t A = (YearShifted + 88) / 100;  // truncates toward zero
    Want += static_cast<long double>(38 - A + A / 4);
  }
  const long double Step = JulianDateOf(Next, Clock) - JulianDateOf(D, Clock);
  CheckNear(Step, Want, std::ldexp(MagnitudeOf(Next, Clock), -60), "day after " + Named(D, Clock));
}

void CheckMonthAlias(const CalendarDate& D, long double Clock) {
  CalendarDate Alias = D;
  if (D.Month >= -9 && D.Month <= 0 && D.Year > INT32_MIN) {
    Alias = {D.Day, D.Month + 12, D.Year - 1};
  } else if ((D.Month == 13 || D.Month == 14) && D.Year < INT32_MAX) {
    Alias = {D.Day, D.Month - 12, D.Year + 1};
  } else {
    return;
  }
  if (IsGregorian(Alias) != IsGregorian(D)) return;
  const long double Got = JulianDateOf(D, Clock);
  const long double Want = JulianDateOf(Alias, Clock);
  FUZZ_CHECK(SameExtended(Got, Want), Named(D, Clock) + " gives " + Described(Got) + ", " +
                                          Named(Alias, Clock) + " " + Described(Want));
}

// Day number (noon to noon) of a date, year -4800 on, month 1..12.
int64_t DayNumber(int64_t Year, int64_t Month, int64_t Day, bool Gregorian) {
  const int64_t A = (14 - Month) / 12;
  const int64_t Y = Year + 4800 - A;  // 0 or more: divisions are floors
  const int64_t M = Month + 12 * A - 3;
  const int64_t Common = Day + (153 * M + 2) / 5 + 365 * Y + Y / 4;
  return Gregorian ? Common - Y / 100 + Y / 400 - 32045 : Common - 32083;
}

void CheckOrdinary(FuzzReader& In) {
  const CalendarDate D{static_cast<int32_t>(In.Below(41)), static_cast<int32_t>(In.Below(12)) + 1,
                       static_cast<int32_t>(static_cast<int64_t>(In.U32() % 2147488359u) - 4711)};
  const int64_t Hours = In.Below(24);
  const int64_t Minutes = In.Below(60);
  const long double Clock =
      static_cast<long double>(Hours) + static_cast<long double>(Minutes) / 100.0L;
  const int64_t Midnight = DayNumber(D.Year, D.Month, D.Day, IsGregorian(D));
  const long double Want = (static_cast<long double>(Midnight) - 0.5L) +
                           static_cast<long double>(Hours * 60 + Minutes - 60) / 1440.0L;
  // The clock itself is rounded (|c| < 24: 2^-60 h, 2^-65 d), besides the
  // roundings of the sum.
  const long double Tolerance = std::ldexp(MagnitudeOf(D, Clock), -60) + std::ldexp(1.0L, -56);
  CheckNear(JulianDateOf(D, Clock), Want, Tolerance, "day count of " + Named(D, Clock));
}

long double ClockFrom(FuzzReader& In) {
  const uint8_t Kind = In.Byte();
  const long double Raw = In.Extended();
  switch (Kind % 12) {
    case 0:
      return std::numeric_limits<long double>::infinity();
    case 1:
      return -std::numeric_limits<long double>::infinity();
    case 2:
      return std::numeric_limits<long double>::quiet_NaN();
    case 3:
      return std::numeric_limits<long double>::max();
    case 4:
      return TwoTo63;
    case 5:
      return -std::nextafter(TwoTo63, 0.0L);
    case 6:
      return std::fmod(std::fabs(Raw), 25.0L);  // an ordinary clock, NaN kept NaN
    case 7:
      return -std::fmod(std::fabs(Raw), 1.0e6L);
    default:
      return Raw;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  FuzzReader In{Data, Size};
  const CalendarDate D{SignedOf(In.U32()), SignedOf(In.U32()), SignedOf(In.U32())};
  const long double Clock = ClockFrom(In);
  CheckRange(D, Clock);
  CheckHourStep(D, Clock);
  CheckDayStep(D, Clock);
  CheckMonthAlias(D, Clock);
  CheckOrdinary(In);
  return 0;
}
