// The named constants against the values they are built from: a digit
// typed wrongly shows as a difference of more than a unit in the last place.

#include "ephemeris/constants.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "sunpole/heliographic.h"
#include "sunpole/julian_date.h"
#include "sunpole/solar_axis.h"
#include "tests/support/test_support.h"

using namespace sunpole;

namespace {

// One unit in the last place of an extended value near X.
long double UnitInLastPlace(long double X) {
  return std::nextafter(std::fabs(X), 1e4000L) - std::fabs(X);
}

struct ConstantCase {
  const char* label;
  long double value;
  long double builtFrom;  // formed in extended from other constants
  int32_t units;          // allowed difference, units in the last place
};

// Halving and doubling are exact, and the decimals of TableTwoPi and
// TableHalfPi are exactly twice and half those of TablePi: no difference.
// The others are quotients of pi, each rounded once from its decimals and
// once by the division: one unit apart at most.  The full-precision degree
// factor comes from FullTwoPi / 360, whose 19 digits carry pi to 1e-18.
const ConstantCase ConstantCases[] = {
    {"TableTwoPi", TableTwoPi, 2.0L * TablePi, 0},
    {"TableHalfPi", TableHalfPi, TablePi / 2.0L, 0},
    {"TableDegreesToRadians", TableDegreesToRadians, TablePi / 180.0L, 1},
    {"TableArcsecondsToRadians", TableArcsecondsToRadians, TablePi / 648000.0L, 1},
    {"FullDegreesToRadians", FullDegreesToRadians, FullTwoPi / 360.0L, 1},
    {"ShortTwoPi", ShortTwoPi, 6.283185307L, 0},
    {"FullPi", FullPi, FullTwoPi / 2.0L, 1},
    {"FullHalfPi", FullHalfPi, FullTwoPi / 4.0L, 1},
    {"FullDegreesPerRadian", FullDegreesPerRadian, 360.0L / FullTwoPi, 1},
    {"FullArcsecondsPerRadian", FullArcsecondsPerRadian, 1296000.0L / FullTwoPi, 1},
};

class ConstantTest : public testing::TestWithParam<ConstantCase> {};

TEST_P(ConstantTest, AgreesWithItsDefinition) {
  const ConstantCase& c = GetParam();
  EXPECT_TRUE(NearL(c.value, c.builtFrom, c.units * UnitInLastPlace(c.value)));
}

INSTANTIATE_TEST_SUITE_P(Pi, ConstantTest, testing::ValuesIn(ConstantCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(ConstantTest, TwoValuesOfPiDifferBeyondTheSeventeenthDigit) {
  // The full-precision pi, 3.14159265358979323846..., lies 3.846e-17 above
  // the table's decimals; the two degree factors differ by that over 180.
  // Each side is rounded to extended, by at most half a unit (1.1e-19 near
  // pi, 0.9e-21 near 0.0175), hence the tolerances.
  EXPECT_TRUE(NearL(FullTwoPi / 2.0L - TablePi, 3.846264338327950e-17L, 2.5e-19L));
  EXPECT_TRUE(NearL(FullDegreesToRadians - TableDegreesToRadians, 2.13e-19L, 2e-21L));
  EXPECT_EQ(static_cast<double>(TableHalfPi), TableHalfPiDouble);
}

// The tables' degrees: radians divided by the 17-digit pi, then times 180.
TEST(TableDegreesTest, DividesByTablePiThenMultipliesBy180) {
  EXPECT_EQ(TableDegrees(TablePi), 180.0L);
  EXPECT_EQ(TableDegrees(-TableHalfPi), -90.0L);
  const long double P = -0.2241318L;
  const long double Quotient = P / TablePi;
  EXPECT_EQ(TableDegrees(P), Quotient * 180.0L);
}

// The mean synodic period, derived from the rates of the model, is the
// mean spacing of the rotations that the model itself counts: over 20000
// rotations (1256 to 2749) the periodic terms, some 0.3 days at each end,
// leave 3e-5 days, less than half the node's share of the period (8e-5
// days, so that a node motion of the wrong sign or left out shows).
TEST(MeanSynodicPeriodTest, IsTheMeanSpacingOfTheRotations) {
  const long double Span = CarringtonRotationStart(12000) - CarringtonRotationStart(-8000);
  EXPECT_TRUE(NearL(Span / 20000.0L, 1.0L / MeanSynodicRate, 5e-5L));
}

// The searches step with the period rounded to ten decimals: within half a
// unit of the tenth decimal of the rate's period, and the very extended
// value of that decimal, 27.2752315786, with which their instants have
// always been found.
TEST(MeanSynodicPeriodTest, IsTheRatesPeriodToTenDecimals) {
  EXPECT_TRUE(NearL(MeanSynodicPeriod, 1.0L / MeanSynodicRate, 0.5e-10L));
  EXPECT_EQ(MeanSynodicPeriod, 27.2752315786L);
}

// Rotation 1 begins at the Carrington epoch: the epoch is written to 1e-7
// days, in which L0 turns by 2.3e-8 radians and the rotation number goes up
// by 3.7e-9, so L0 passes through 0 (2pi) within that of the epoch, and the
// search for the start of rotation 1 (to 1e-7 days) finds it there.
TEST(CarringtonEpochTest, IsWhereL0PassesZeroAndRotationOneBegins) {
  const long double L0 = SolarOrientationAt(CarringtonEpoch).L0;
  EXPECT_TRUE(std::fmin(L0, TableTwoPi - L0) < 2.3e-8L) << L0;
  EXPECT_TRUE(NearL(CarringtonRotation(CarringtonEpoch), 1.0L, 3.7e-9L));
  EXPECT_TRUE(NearL(CarringtonRotationStart(1), CarringtonEpoch, 2e-7L));
}

// The first Gregorian day number is that of 1582 October 15, and the day
// before it is 1582 October 4 of the Julian calendar.
TEST(FirstGregorianDayTest, IsOctoberFifteenth1582) {
  EXPECT_EQ(DayNumberOf({15, 10, 1582}), FirstGregorianDayNumber);
  const CalendarDate Before = DateOfDayNumber(FirstGregorianDayNumber - 1);
  EXPECT_EQ(Before.Day, 4);
  EXPECT_EQ(Before.Month, 10);
  EXPECT_EQ(Before.Year, 1582);
}

}  // namespace
