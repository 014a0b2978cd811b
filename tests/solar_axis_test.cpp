#include "ephemeris/solar_axis.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

using namespace sunpole;

namespace {

// P and B0 are given to 12 decimals and L0 to 9 (L0 comes from rounding
// some 15000 radians to double); the tolerances are half a unit of the last
// decimal given.
constexpr long double TwelveDecimals = 5e-13L;
constexpr long double NineDecimals = 5e-10L;

struct AxisCase {
  const char* label;
  long double T, L, Eps, DeltaPsi;
  long double P, B0, L0;
};

// clang-format off
constexpr AxisCase AxisCases[] = {
  // The two reference instants with Eps = 0: the ecliptic term x vanishes
  // and P is the equator term y alone (-0.031281998348 and 0.065235811980);
  // B0 and L0 do not depend on Eps.  The second row also shows that DeltaPsi
  // stays out of y, B0 and L0.  The instants themselves are checked to the
  // last bit below.
  //                         T      L      Eps     DeltaPsi     P                B0               L0
  {"AtEpochNoObliquity",     0.0L,  0.0L,  0.0L,    0.0L,      -0.031281998348L, -0.122628708293L, 1.420189910L},
  {"PresentDayNoObliquity",  0.19L, 5.5L,  0.0L,   -0.00008L,   0.065235811980L, -0.108500967169L, 4.184412343L},
};
// clang-format on

class SolarAxisTest : public testing::TestWithParam<AxisCase> {};

TEST_P(SolarAxisTest, MatchesReference) {
  const AxisCase& c = GetParam();
  const AxisOrientation got = SolarAxisOrientation(c.T, c.L, c.Eps, c.DeltaPsi);
  EXPECT_TRUE(NearL(got.P, c.P, TwelveDecimals)) << "P";
  EXPECT_TRUE(NearL(got.B0, c.B0, TwelveDecimals)) << "B0";
  EXPECT_TRUE(NearL(got.L0, c.L0, NineDecimals)) << "L0";
}

INSTANTIATE_TEST_SUITE_P(Worked, SolarAxisTest, testing::ValuesIn(AxisCases),
                         [](const auto& i) { return std::string(i.param.label); });

// The two reference instants to the last bit: P, B0 and L0 from an
// independent 300-bit evaluation of the steps, with every intermediate
// rounded to extended or to double where the routine rounds it.  They agree
// with the reference decimals (P, B0 -0.431281998348, -0.122628708293 and
// -0.232761568378, -0.108500967169 to 12 decimals; L0 1.420189910 and
// 4.184412343 to 9); bit for bit they also pin the inclination (B0) and the
// extended difference eta - theta before its rounding (L0).
struct ExactAxisCase {
  const char* label;
  long double T, L, Eps, DeltaPsi;
  double P, B0, L0;
};

// clang-format off
constexpr ExactAxisCase ExactAxisCases[] = {
  {"AtEpochSunAtEquinox", 0.0L,  0.0L, 0.4L,    0.0L,
   -0x1.b9a1fcf908e12p-2, -0x1.f649853ab39f5p-4, 0x1.6b9190e211e15p+0},
  {"PresentDay",          0.19L, 5.5L, 0.409L, -0.00008L,
   -0x1.dcb218df9a6abp-3, -0x1.bc6b82993333ap-4, 0x1.0bcd696d81b69p+2},
};
// clang-format on

class SolarAxisExactTest : public testing::TestWithParam<ExactAxisCase> {};

TEST_P(SolarAxisExactTest, MatchesToTheLastBit) {
  const ExactAxisCase& c = GetParam();
  const AxisOrientation got = SolarAxisOrientation(c.T, c.L, c.Eps, c.DeltaPsi);
  EXPECT_TRUE(NearL(got.P, c.P, 0.0L)) << "P";
  EXPECT_TRUE(NearL(got.B0, c.B0, 0.0L)) << "B0";
  EXPECT_TRUE(NearL(got.L0, c.L0, 0.0L)) << "L0";
}

INSTANTIATE_TEST_SUITE_P(Exact, SolarAxisExactTest, testing::ValuesIn(ExactAxisCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(SolarAxisNaN, PropagatesWithoutTrapping) {
  const long double NaN = std::numeric_limits<long double>::quiet_NaN();
  const AxisOrientation got = SolarAxisOrientation(NaN, 5.5L, 0.409L, -0.00008L);
  EXPECT_TRUE(std::isnan(got.P));
  EXPECT_TRUE(std::isnan(got.B0));
  EXPECT_TRUE(std::isnan(got.L0));
}

// The angle routines work in double; every expected value below is the exact
// double to be returned, so the comparisons are bit-exact.
struct UnaryCase {
  const char* label;
  double (*Routine)(double);
  double X, want;
};

// clang-format off
constexpr UnaryCase ArcSinCases[] = {
  {"PlusOne",  ArcSin,  1.0,  1.5707963267948966},  // the double nearest pi/2
  {"MinusOne", ArcSin, -1.0, -1.5707963267948966},
  {"Half",     ArcSin,  0.5,  0.5235987755982989},  // the double nearest pi/6
  {"Zero",     ArcSin,  0.0,  0.0},
};

constexpr UnaryCase NormalizeCases[] = {
  {"MinusHalf",   NormalizeAngle, -0.5,               5.783185307179586},
  {"Seven",       NormalizeAngle,  7.0,               0.7168146928204135},
  {"MinusSeven",  NormalizeAngle, -7.0,               5.5663706143591725},
  {"Zero",        NormalizeAngle,  0.0,               0.0},
  // The double nearest 2pi is below the extended 2pi of the reduction, so it
  // is already reduced and comes back unchanged, not as 0.
  {"DoubleTwoPi", NormalizeAngle,  6.283185307179586, 6.283185307179586},
  // 1e30 / 2pi is a whole number beyond the 64-bit range; removing those
  // turns leaves the rounding of n * 2pi, whose unit there is 2^36 (worked
  // out in exact rational arithmetic).
  {"BeyondInt64", NormalizeAngle,  1e30,              68719476736.0},
};

// Reference: tan of the given double evaluated to 300 bits, rounded to double.
constexpr UnaryCase TanCases[] = {
  {"Zero",        Tan, 0.0,                0.0},
  {"Obliquity",   Tan, 0.4,                0.4227932187381618},
  {"Inclination", Tan, 0.1265363707695889, 0.12721606800104693},  // 7.25 degrees
};
// clang-format on

class AngleRoutineTest : public testing::TestWithParam<UnaryCase> {};

TEST_P(AngleRoutineTest, MatchesReference) {
  const UnaryCase& c = GetParam();
  EXPECT_TRUE(NearL(c.Routine(c.X), c.want, 0.0L));
}

INSTANTIATE_TEST_SUITE_P(ArcSin, AngleRoutineTest, testing::ValuesIn(ArcSinCases),
                         [](const auto& i) { return std::string(i.param.label); });
INSTANTIATE_TEST_SUITE_P(NormalizeAngle, AngleRoutineTest, testing::ValuesIn(NormalizeCases),
                         [](const auto& i) { return std::string(i.param.label); });
INSTANTIATE_TEST_SUITE_P(Tan, AngleRoutineTest, testing::ValuesIn(TanCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(AngleRoutinesNaN, PropagateWithoutTrapping) {
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(ArcSin(2.0)));  // outside [-1, 1]
  EXPECT_TRUE(std::isnan(ArcSin(NaN)));
  EXPECT_TRUE(std::isnan(ArcTan2(NaN, 1.0)));
  EXPECT_TRUE(std::isnan(NormalizeAngle(NaN)));
}

struct ArcTan2Case {
  const char* label;
  double Y, X, want;
};

// clang-format off
constexpr ArcTan2Case ArcTan2Cases[] = {
  {"Origin",               0.0,  0.0,  0.0},
  // A zero ordinate of either sign with a negative abscissa gives -pi.
  {"NegativeXAxis",        0.0, -1.0, -3.141592653589793},
  {"NegativeXAxisMinusZero", -0.0, -1.0, -3.141592653589793},
  {"PositiveYAxis",        1.0,  0.0,  1.5707963267948966},
  {"NegativeYAxis",       -1.0,  0.0, -1.5707963267948966},
  {"FirstDiagonal",        1.0,  1.0,  0.7853981633974483},   // the double nearest pi/4
  {"SecondDiagonal",       1.0, -1.0,  2.356194490192345},    // nearest 3pi/4
  {"ThirdDiagonal",       -1.0, -1.0, -2.356194490192345},
  // pi/2 + pi/4 is first rounded to the double 2.356194490192345; minus the
  // extended pi that rounds to -0.7853981633974484, one unit beyond the double
  // nearest -pi/4.
  {"FourthDiagonal",      -1.0,  1.0, -0.7853981633974484},
  {"FlatFourthQuadrant",  -0.5,  1.0, -0.4636476090008061},   // -arctan(0.5)
  {"FlatSecondQuadrant",   0.5, -1.0,  2.677945044588987},
};
// clang-format on

class ArcTan2Test : public testing::TestWithParam<ArcTan2Case> {};

TEST_P(ArcTan2Test, MatchesReference) {
  const ArcTan2Case& c = GetParam();
  EXPECT_TRUE(NearL(ArcTan2(c.Y, c.X), c.want, 0.0L));
}

INSTANTIATE_TEST_SUITE_P(Exact, ArcTan2Test, testing::ValuesIn(ArcTan2Cases),
                         [](const auto& i) { return std::string(i.param.label); });

// ---------------------------------------------------------------- per instant

// SolarOrientationAt is the chain that PositionAngleAt uses: its P is
// PositionAngleAt's, bit for bit, at instants from -4712 to 3000, far
// outside too, and at fractions of a day.
TEST(SolarOrientationAt, PIsPositionAngleAtBitForBit) {
  uint64_t State = 14;
  for (int K = 0; K < 2000; ++K) {
    State = State * 6364136223846793005u + 1442695040888963407u;
    const long double Day = static_cast<long double>(State >> 40) / 16777216.0L;  // [0, 1)
    const long double JD = (K % 10 == 0 ? -1e8L + 2e8L * Day : 2816788.0L * Day) +
                           static_cast<long double>(K) / 7.0L;
    const AxisOrientation A = SolarOrientationAt(JD);
    const long double P = PositionAngleAt(JD);
    ASSERT_TRUE(static_cast<long double>(A.P) == P) << std::setprecision(21) << JD;
    ASSERT_TRUE(A.L0 >= 0.0 && A.L0 < 6.283185307179586477) << JD;
    ASSERT_TRUE(std::fabs(A.B0) <= 7.25 * 0.0174532925199432958) << JD;
  }
}

// 2019-02-03 0 h: B0 and L0 of the model's worked values (about -6.1323
// and 133.9344 degrees), P as the dialogue prints it (-12.84184245).
TEST(SolarOrientationAt, DefaultInstant) {
  const AxisOrientation A = SolarOrientationAt(2458517.5L);
  const long double Degrees = 180.0L / 3.1415926535897932L;
  EXPECT_TRUE(NearL(A.P * Degrees, -12.84184245L, 0.5e-8L));
  EXPECT_TRUE(NearL(A.B0 * Degrees, -6.1323L, 0.5e-4L));
  EXPECT_TRUE(NearL(A.L0 * Degrees, 133.9344L, 0.5e-4L));
}

// ---------------------------------------------------------------- rotation

// The whole part of the rotation number goes up by one exactly where L0
// passes from 0 back to 2pi, its fraction is (2pi - L0) / 2pi, and it grows
// with time: sampled every 0.01 day over 90 days (three to four wraps)
// around 1853, the present, 3000 and -4000.
TEST(CarringtonRotation, CountsUpWhereL0Wraps) {
  const long double TwoPi = 6.2831853071795864L;
  for (const long double Start : {2398140.0L, 2458500.0L, 2816788.0L, 260000.0L}) {
    SCOPED_TRACE(static_cast<double>(Start));
    long double PreviousRotation = CarringtonRotation(Start);
    double PreviousL0 = SolarOrientationAt(Start).L0;
    int Wraps = 0;
    for (int K = 1; K <= 9000; ++K) {
      const long double JD = Start + static_cast<long double>(K) / 100.0L;
      const long double Rotation = CarringtonRotation(JD);
      const double L0 = SolarOrientationAt(JD).L0;
      const bool Wrapped = L0 > PreviousL0;
      const bool CountedUp = std::floor(Rotation) != std::floor(PreviousRotation);
      ASSERT_EQ(Wrapped, CountedUp) << std::setprecision(17) << JD;
      if (CountedUp) {
        ASSERT_TRUE(std::floor(Rotation) == std::floor(PreviousRotation) + 1.0L);
        ++Wraps;
      }
      ASSERT_TRUE(Rotation > PreviousRotation) << std::setprecision(17) << JD;
      ASSERT_TRUE(NearL(Rotation - std::floor(Rotation), (TwoPi - static_cast<long double>(L0)) / TwoPi,
                        1e-12L));
      PreviousRotation = Rotation;
      PreviousL0 = L0;
    }
    EXPECT_GE(Wraps, 3);
  }
}

struct RotationCase {
  const char* label;
  long double JD;
  long double want, tol;
};

// clang-format off
constexpr RotationCase RotationCases[] = {
  // Rotation 1 begins on 1853 November 9: the noon before lies in rotation 0,
  // the noon after in rotation 1.
  {"BeforeRotationOne",  2398167.0L,  0.985L, 0.015L},
  {"AfterRotationOne",   2398168.0L,  1.015L, 0.015L},
  // 2019-02-03 0 h: (360 - 133.9344) / 360 = 0.62796 into rotation 2213.
  {"DefaultDate",        2458517.5L,  2213.62796L, 0.00001L},
};
// clang-format on

class CarringtonRotationTest : public testing::TestWithParam<RotationCase> {};

TEST_P(CarringtonRotationTest, NearTheCount) {
  const RotationCase& c = GetParam();
  EXPECT_TRUE(NearL(CarringtonRotation(c.JD), c.want, c.tol));
}

INSTANTIATE_TEST_SUITE_P(Worked, CarringtonRotationTest, testing::ValuesIn(RotationCases),
                         LabelOf<RotationCase>);

// The rotation of an orientation at hand is the same number, bit for bit.
TEST(CarringtonRotation, OfAnOrientationAtHandIsTheSame) {
  for (const long double JD : {2398167.4009319L, 2451545.0L, 2458517.5L, -1e6L, 3e8L}) {
    EXPECT_TRUE(NearL(CarringtonRotationOf(JD, SolarOrientationAt(JD)), CarringtonRotation(JD), 0.0L));
  }
}

}  // namespace
