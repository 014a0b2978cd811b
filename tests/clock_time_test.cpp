#include "dialogue/clock_time.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

#include "common/number_text.h"

using namespace sunpole;

namespace {

// Tolerance of the clock values below 32: the division by 3600, the
// constant 0.6, the product and the sum each round by at most half a unit
// (2^-60 for values in 16..32), and the decimal literal of the wanted value
// by as much again; together below 3 * 2^-60 = 2.6e-18.  Rows whose
// computation is exact in every step use 0.
constexpr long double ClockTol = 4e-18L;

struct TimeCase {
  const char* label;
  const char* text;
  long double clock, tol;
  const char* field;  // WriteFixed with width 6 and 2 decimals
};

// clang-format off
constexpr TimeCase TimeCases[] = {
  // label                 text           clock value              tol       time field
  {"Midnight",             "00:00:00",    0.0L,                    0.0L,     "  0.00"},
  {"HalfPastTen",          "10:30:00",    10.30L,                  ClockTol, " 10.30"},
  {"OneColonIsSeconds",    "10:30",       10.005L,                 ClockTol, " 10.01"},
  // 1030 s = 0.28611 h, in clock form 1030 / 6000
  {"NoColonIsSeconds",     "1030",        0.17166666666666666667L, ClockTol, "  0.17"},
  {"MinutesAboveSixty",    "10:75:00",    11.15L,                  ClockTol, " 11.15"},
  {"SecondsAboveSixty",    "10:30:90",    10.315L,                 ClockTol, " 10.32"},
  {"MinutesOnly",          ":30:",        0.30L,                   ClockTol, "  0.30"},
  {"ThirdColonEndsSeconds","1:2:3:4",     1.0205L,                 ClockTol, "  1.02"},
  // 10 h 30 min 15.5 s = 10.5043055... h, in clock form 10 + 0.3025833...
  {"FractionalSeconds",    "10:30:15.5",  10.302583333333333333L,  ClockTol, " 10.30"},
  {"LetterInHours",        "10h:30:00",   10.30L,                  ClockTol, " 10.30"},
  {"PointInHours",         "10.5:00:00",  10.0L,                   0.0L,     " 10.00"},
  {"NegativeHours",        "-5:30:00",    -4.30L,                  ClockTol, " -4.30"},
  {"NegativeHalfHour",     "-1:30:00",    -0.30L,                  ClockTol, " -0.30"},
  {"MinusZeroHours",       "-0:30:00",    0.30L,                   ClockTol, "  0.30"},
  {"LastMinuteBeforeSeven","18:59:45",    18.5975L,                ClockTol, " 18.60"},
  {"Blanks",               "   ",         0.0L,                    0.0L,     "  0.00"},
  {"TrailingBlank",        "10:30:00 ",   10.30L,                  ClockTol, " 10.30"},
  {"Empty",                "",            0.0L,                    0.0L,     "  0.00"},
};
// clang-format on

class ParseClockTimeTest : public testing::TestWithParam<TimeCase> {};
TEST_P(ParseClockTimeTest, ClockValueAndTimeField) {
  const TimeCase& c = GetParam();
  const ClockValue clock = ParseClockTime(c.text);
  EXPECT_TRUE(NearL(clock, c.clock, c.tol));
  std::string field;
  WriteFixed(field, clock, 6, 2);
  EXPECT_EQ(field, c.field);
}
INSTANTIATE_TEST_SUITE_P(TimeText, ParseClockTimeTest, testing::ValuesIn(TimeCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(ParseClockTimeTest, SecondsBeyondRangeAreNotFinite) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(ParseClockTime("0:0:1e5000"), inf);   // infinite seconds
  EXPECT_EQ(ParseClockTime("0:0:-1e5000"), -inf);
  EXPECT_TRUE(std::isnan(ParseClockTime("0e5000")));  // 0 times infinity
}

TEST(ParseClockTimeTest, ExtremeHoursAndMinutesAreExact) {
  // -2147483648 h and 2147483647 min: the first sum of the products is
  // exact, and the total is -2147483648 h + 35791394.1166... h =
  // -2111692253.8833... h, whose fraction 0.8833... h is 53 min.
  const ClockValue clock = ParseClockTime("-2147483648:2147483647:0");
  // Near 2^31 half a unit is 2^-34 = 5.8e-11; the division, the product,
  // the sum and the literal round by that much at most.
  EXPECT_TRUE(NearL(clock, -2111692253.53L, 4e-10L));
}

struct HoursCase {
  const char* label;
  long double hours, clock, tol;
};

constexpr long double TwoTo63 = 0x1p63L;

// clang-format off
constexpr HoursCase HoursCases[] = {
  // label               hours           clock value      tol
  {"HalfHour",           10.5L,          10.30L,          ClockTol},
  {"NegativeHalfHour",   -4.5L,          -4.30L,          ClockTol},
  // 0.999L, 0.6L, the product and the literal 0.5994L each round by at
  // most 2^-65 = 2.7e-20
  {"AlmostOneHour",      0.999L,         0.5994L,         2e-19L},
  {"WholeHours",         -7.0L,          -7.0L,           0.0L},
  // an extended value of 2^63 or more has no fraction and stays as it is
  {"TwoToThe63",         TwoTo63,        TwoTo63,         0.0L},
  {"HugeNegative",       -0x1.8p70L,     -0x1.8p70L,      0.0L},
  {"LargestFinite",      std::numeric_limits<long double>::max(),
                         std::numeric_limits<long double>::max(), 0.0L},
};
// clang-format on

class DecimalHoursToClockTest : public testing::TestWithParam<HoursCase> {};
TEST_P(DecimalHoursToClockTest, HoursAndMinutesForm) {
  const HoursCase& c = GetParam();
  EXPECT_TRUE(NearL(DecimalHoursToClock(c.hours), c.clock, c.tol));
}
INSTANTIATE_TEST_SUITE_P(Conversion, DecimalHoursToClockTest, testing::ValuesIn(HoursCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(DecimalHoursToClockTest, MinusZeroCountsAsPositive) {
  const ClockValue clock = DecimalHoursToClock(-0.0L);
  EXPECT_EQ(clock, 0.0L);
  EXPECT_FALSE(std::signbit(clock));
}

TEST(DecimalHoursToClockTest, InfinitiesAreWholeAndNaNStaysNaN) {
  const long double inf = std::numeric_limits<long double>::infinity();
  EXPECT_TRUE(std::isnan(DecimalHoursToClock(std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_EQ(DecimalHoursToClock(inf), inf);
  EXPECT_EQ(DecimalHoursToClock(-inf), -inf);
}

}  // namespace
