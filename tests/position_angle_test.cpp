// The position angle of the Sun's north pole end to end, from a calendar
// date and a clock value, computed the way the hourly table computes it.

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include "dialogue/clock_time.h"
#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"

using namespace sunpole;

namespace {

// Degrees as the table prints them: the radians divided by the 17-digit pi,
// then multiplied by 180, both in extended.
long double TableDegrees(long double P) { return P / 3.1415926535897932L * 180.0L; }

struct RowCase {
  const char* label;
  CalendarDate date;
  long double clock;        // the row's clock value, hours-and-minutes form
  long double wantDegrees;  // as printed with eight decimals
};

// The table hands JulianDateOf the clock value plus one hour, which the
// Julian Date takes back out.  A printed angle with eight decimals is within
// half a unit of its last decimal of the computed degrees.
constexpr RowCase RowCases[] = {
    {"Feb3At0h", {3, 2, 2019}, 0.0L, -12.84184245L},
    {"Feb3At10h", {3, 2, 2019}, 10.0L, -13.00803396L},
    {"Feb3At18h", {3, 2, 2019}, 18.0L, -13.14039344L},
    {"Feb3At10h30", {3, 2, 2019}, 10.30L, -13.01632194L},
    {"Feb3At18h30", {3, 2, 2019}, 18.30L, -13.14864829L},
    // The next two angles were confirmed by an independent high-precision
    // evaluation of the same model.  2 February at 23:30 UT is the instant of
    // the row -0.30 of a table that starts at -1:30:00 on 3 February.
    {"Feb2At23h30", {2, 2, 2019}, 23.30L, -12.83351134L},
    // 00:10 UT on 3 February, the instant that a loop value of 0.70 (read as
    // 70 minutes) would stand for.
    {"Feb3At0h10", {3, 2, 2019}, 0.10L, -12.84461904L},
};

class TableRowTest : public testing::TestWithParam<RowCase> {};

TEST_P(TableRowTest, PrintsTheGivenAngle) {
  const RowCase& c = GetParam();
  const JulianDate jd = JulianDateOf(c.date, c.clock + 1.0L);
  EXPECT_TRUE(NearL(TableDegrees(PositionAngleAt(jd)), c.wantDegrees, 0.5e-8L));
}

INSTANTIATE_TEST_SUITE_P(February2019, TableRowTest, testing::ValuesIn(RowCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(PositionAngleAtTest, DefaultInstantInRadians) {
  // 2019 February 3, 00:00 UT; the value is known to six decimals.
  EXPECT_TRUE(NearL(PositionAngleAt(2458517.5L), -0.224132L, 0.5e-6L));
}

TEST(PositionAngleAtTest, IsTheDoubleOfTheOrientationWidened) {
  const long double P = PositionAngleAt(2458517.5L);
  EXPECT_EQ(P, static_cast<long double>(static_cast<double>(P)));
}

// The largest |P| over one year, in table degrees, from an angle every six
// hours of that year (the yearly swing of P is smooth, and six hours move it
// by less than 0.01 degrees near its extremes).
long double LargestAngleOfYear(int32_t Year) {
  const JulianDate Start = JulianDateOf(CalendarDate{1, 1, Year}, 1.0L);
  long double Largest = 0.0L;
  for (int32_t K = 0; K < 4 * 366; ++K) {
    const long double P = std::fabs(TableDegrees(PositionAngleAt(Start + 0.25L * K)));
    if (P > Largest) Largest = P;
  }
  return Largest;
}

struct EraCase {
  const char* label;
  int32_t year;
  long double low, high;  // the largest |P| of the year lies in [low, high], degrees
};

// The range of P by era, as the README and the manual page state it: about
// 26.5 degrees from 1900 to 2100, 27 in 1582, 29 in year 0, 31 at the start
// of the Julian Day count; thousands of years out the model's series leave
// their range and the swing of P shrinks and grows again.
constexpr EraCase EraCases[] = {
    {"Year1900", 1900, 26.40L, 26.50L},
    {"Year2000", 2000, 26.25L, 26.35L},
    {"Year2100", 2100, 26.05L, 26.20L},
    {"Year1582", 1582, 26.90L, 27.00L},
    {"Year0", 0, 29.05L, 29.15L},
    {"YearMinus4712", -4712, 31.10L, 31.20L},
    {"Year10000", 10000, 15.0L, 16.0L},
    {"Year100000", 100000, 48.0L, 48.5L},
};

class PositionAngleRangeTest : public testing::TestWithParam<EraCase> {};

TEST_P(PositionAngleRangeTest, LargestAngleOfTheYear) {
  const EraCase& c = GetParam();
  const long double Largest = LargestAngleOfYear(c.year);
  EXPECT_GE(Largest, c.low) << "largest |P| " << static_cast<double>(Largest);
  EXPECT_LE(Largest, c.high) << "largest |P| " << static_cast<double>(Largest);
}

INSTANTIATE_TEST_SUITE_P(Eras, PositionAngleRangeTest, testing::ValuesIn(EraCases),
                         [](const auto& i) { return std::string(i.param.label); });

// P is the sum of two one-argument arctangents, one below 90 degrees and one
// at most the 7.25-degree inclination of the solar equator, so however far
// out the year it stays below 97.25 degrees; far out it comes close.
TEST(PositionAngleRangeTest, StaysBelowNinetySevenAndAQuarterDegreesInAnyYear) {
  constexpr int32_t Years[] = {2000000, 10000000, 1000000000, INT32_MAX, -10000000, INT32_MIN};
  long double Largest = 0.0L;
  for (const int32_t Year : Years) {
    const long double L = LargestAngleOfYear(Year);
    EXPECT_LT(L, 97.25L) << "year " << Year;
    if (L > Largest) Largest = L;
  }
  EXPECT_GT(Largest, 95.0L);
}

}  // namespace
