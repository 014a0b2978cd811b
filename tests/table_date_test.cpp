// The Julian Date of a row of the dialogue's table: a calendar date and a
// clock value in hours-and-minutes form, one hour after the instant.

#include "dialogue/clock_time.h"

#include <gtest/gtest.h>

#include "ephemeris/julian_date.h"
#include "tests/support/test_support.h"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace {

using namespace sunpole;

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

// The clock value is the one handed over, one hour after the instant.
struct JulianDateCase {
  const char* label;
  CalendarDate Date;  // Day, Month, Year
  long double Clock;
  long double want, tol;
};

// clang-format off
constexpr JulianDateCase WorkedDates[] = {
  {"DefaultDateMidnight",       { 3,  2,  2019},  1.00L, 2458517.5L,    0.0L},
  {"DefaultDateHalfPastTen",    { 3,  2,  2019}, 11.30L, 2458517.9375L, 0.0L},
  {"J2000Noon",                 { 1,  1,  2000}, 13.00L, 2451545.0L,    0.0L},
  {"LastJulianDate",            { 4, 10,  1582},  1.00L, 2299159.5L,    0.0L},
  {"FirstGregorianDate",        {15, 10,  1582},  1.00L, 2299160.5L,    0.0L},
  // The dates October 5 to 14 of 1582 are read in the Julian calendar.
  {"GapStartReadAsJulian",      { 5, 10,  1582},  1.00L, 2299160.5L,    0.0L},
  {"GapEndReadAsJulian",        {14, 10,  1582},  1.00L, 2299169.5L,    0.0L},
  // The calendar comes from the date alone: a clock of a full day keeps
  // October 14 Julian.
  {"FullDayClockKeepsJulian",   {14, 10,  1582}, 25.00L, 2299170.5L,    0.0L},
  {"FebruaryAsMonthFourteen",   {28,  2,  2019},  1.00L, 2458542.5L,    0.0L},
  {"MarchStartsTheYear",        { 1,  3,  2019},  1.00L, 2458543.5L,    0.0L},
  {"MonthThirteen",             { 1, 13,  2019},  1.00L, 2458849.5L,    0.0L},
  {"DayZero",                   { 0,  3,  2019},  1.00L, 2458542.5L,    0.0L},

  // The rows below are exact only in real arithmetic.  Their expected values
  // come from an exact rational evaluation of the steps with rounding to
  // extended after each operation, and must be met bit for bit.
  //
  // 365.25 * -1 truncates toward zero to -365: the count starts at 1, not 0.
  // S + g = 64 13/24 rounds at 2^-57, the final 1/24 at 2^-68: 1 - 2.3e-18.
  {"YearMinus4712January",      { 1,  1, -4712}, 13.00L, 0.9999999999999999976689653L, 0.0L},
  // 60 in real arithmetic; S + g = 123 13/24 rounds at 2^-57: 60 - 3.5e-18.
  {"YearMinus4712March",        { 1,  3, -4712}, 13.00L, 59.999999999999999996530553L, 0.0L},
  // 0.70 is 70 minutes: h = 1 h 10 min, the instant is 00:10, 2458517 73/144
  // (2458517.50694444...); the sums round at 2^-42 day.
  {"SeventyMinutes",            { 3,  2,  2019},  0.70L, 2458517.5069444444443433894L, 0.0L},
  // h = 1 + 0.99 / 0.6 = 2.65 hours, the instant is 01:39, 2458517.56875.
  {"NinetyNineMinutes",         { 3,  2,  2019},  1.99L, 2458517.5687499999999090505L, 0.0L},
  // A negative clock keeps October 15 Gregorian: 2299160.5 minus one hour,
  // 2299160 5/12 (2299160.41666...).
  {"NegativeClockKeepsGregorian", {15, 10, 1582}, -1.00L, 2299160.4166666666665150842L, 0.0L},
  // trunc(-0.30) is 0, not -1 as the floor would give: h = -0.5 hour, the
  // instant is 2019-02-02 22:30 UT, and the roundings happen to cancel.
  {"NegativeClockWithMinutes",  { 3,  2,  2019}, -0.30L, 2458517.4375L, 0.0L},
  // h = 13 + 0.59 / 0.6, the instant is 12:59 UT, 1 59/1440 in real
  // arithmetic (1.04097222...).  A 0.6 rounded through double first moves
  // the result by 7e-18 day.
  {"MinutesPinTheSixTenths",    { 1,  1, -4712}, 13.59L, 1.0409722222222222200995953L, 0.0L},
};

// Fields at the ends of the 32-bit range and clocks of 2^64 in magnitude.
constexpr JulianDateCase ExtremeDates[] = {
  // Hand computation: Y' = 2147488359, M' = 2147483648, A = 21474884,
  // B = -25.5 - A + 5368721, S = 784370123124 + 65713214377; the two 1/24
  // day terms cancel below the unit (2^-24 day) of the sums.
  {"LargestFields",     {Int32Max, Int32Max, Int32Max}, 1.00L, 852214714959.5L,  0.0L},
  // Julian; Y' = -2147478937, M' = -2147483635, B = -63.5,
  // S = -784366681739 - 65713213979.
  {"SmallestFields",    {Int32Min, Int32Min, Int32Min}, 1.00L, -852227379429.5L, 0.0L},
  // 2^64 is a whole number of hours: 2^64 / 24 + 2458517 11/24 days, which
  // happens to be representable (the unit there is 1/16 day).
  {"ClockTwoTo64",      {3, 2, 2019},  18446744073709551616.0L, 768614336407023168.125L, 0.0L},
  // -2^64 / 24 + 2458517 11/24 = ...133.2083 days; the sums, rounded at 1/16
  // day, end on ...133.25 (exact rational evaluation as above).
  {"ClockMinusTwoTo64", {3, 2, 2019}, -18446744073709551616.0L, -768614336402106133.25L, 0.0L},
};
// clang-format on

class JulianDateTest : public testing::TestWithParam<JulianDateCase> {};

TEST_P(JulianDateTest, MatchesReference) {
  const JulianDateCase& c = GetParam();
  EXPECT_TRUE(NearL(JulianDateOf(c.Date, c.Clock), c.want, c.tol));
}

INSTANTIATE_TEST_SUITE_P(Worked, JulianDateTest, testing::ValuesIn(WorkedDates),
                         [](const auto& i) { return std::string(i.param.label); });
INSTANTIATE_TEST_SUITE_P(Extreme, JulianDateTest, testing::ValuesIn(ExtremeDates),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(JulianDateNaN, PropagatesWithoutTrapping) {
  const long double NaN = std::numeric_limits<long double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(JulianDateOf({3, 2, 2019}, NaN)));
  EXPECT_TRUE(std::isnan(CenturiesSinceJ2000(NaN)));
}

// JulianDateAt and JulianDateOf agree on every date from 1582-10-15 on
// where JulianDateOf's count is continuous, at 0 h (clock value 1).
TEST(JulianDateAtAgreement, SameAsTheDialoguesDateAtMidnight) {
  for (const CalendarDate D : {CalendarDate{15, 10, 1582}, CalendarDate{3, 2, 2019},
                               CalendarDate{29, 2, 2000}, CalendarDate{1, 3, 1900},
                               CalendarDate{4, 10, 1582}, CalendarDate{1, 1, 1}}) {
    SCOPED_TRACE(D.Year);
    EXPECT_TRUE(NearL(JulianDateAt(D, 0, 0, 0.0L), JulianDateOf(D, 1.0L), 0.0L));
  }
}

// The dialogue's day count and the library's follow the same calendar on
// every day that both count alike: the first and last days of every month
// from -4712 March to 5000 December (the switch of 1582 among them), at
// 0 h, to within the rounding of the dialogue's sums.
TEST(JulianDateAtAgreement, SameCalendarInEveryMonthFromTheYearMinus4712) {
  constexpr int32_t MonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int32_t Failures = 0;
  for (int32_t Year = -4712; Year <= 5000 && Failures < 10; ++Year) {
    for (int32_t Month = Year == -4712 ? 3 : 1; Month <= 12; ++Month) {
      for (const int32_t Day : {1, MonthDays[Month - 1]}) {
        const CalendarDate D{Day, Month, Year};
        const long double Library = JulianDateAt(D, 0, 0, 0.0L);
        if (!NearL(JulianDateOf(D, 1.0L), Library, 1e-9L)) {
          ADD_FAILURE() << Year << "-" << Month << "-" << Day;
          ++Failures;
        }
      }
    }
  }
}

}  // namespace
