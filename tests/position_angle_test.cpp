// The position angle of the Sun's north pole end to end, from a calendar
// date and a clock value, computed the way the hourly table computes it.

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"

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

}  // namespace
