// The program's own extended sine and cosine, against the C library's sinl
// and cosl (which reduce every argument exactly) and against known values.

#include "ephemeris/extended_trig.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/random.h"
#include "tests/support/test_support.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

// |Got - Want| in units of the last place of Want (Want nonzero, finite).
long double UnitsApart(long double Got, long double Want) {
  int Exponent = 0;
  std::frexp(Want, &Exponent);
  return std::fabs(Got - Want) / std::ldexp(1.0L, Exponent - 64);
}

// A significand in [1, 2) with all 64 bits random, times 2^Exponent, of
// random sign.
long double RandomArgument(uint64_t& State, int Exponent) {
  const uint64_t Bits = NextRandom(State) | (uint64_t{1} << 63);
  const long double X = std::ldexp(static_cast<long double>(Bits), Exponent - 63);
  return (NextRandom(State) >> 63) != 0 ? -X : X;
}

struct Agreement {
  long Count = 0, Same = 0;
  long double Worst = 0;  // units in the last place
  long double WorstAt = 0;
  void Add(long double X, long double Got, long double Want) {
    ++Count;
    if (Got == Want) {
      ++Same;
      return;
    }
    const long double Units = UnitsApart(Got, Want);
    if (!(Units <= Worst)) Worst = Units, WorstAt = X;
  }
};

// Sine and cosine of X against the library's, all three ways of asking.
void Compare(long double X, Agreement& Sines, Agreement& Cosines) {
  long double S = 0, C = 0;
  SineCosine(X, S, C);
  ASSERT_EQ(S, Sine(X)) << X;
  ASSERT_EQ(C, Cosine(X)) << X;
  Sines.Add(X, S, sinl(X));
  Cosines.Add(X, C, cosl(X));
}

void ExpectAgreement(const Agreement& A, const char* What, double SameAtLeast) {
  EXPECT_LE(A.Worst, 1.0L) << What << ": worst at " << std::to_string(A.WorstAt);
  EXPECT_GE(static_cast<double>(A.Same), SameAtLeast * static_cast<double>(A.Count))
      << What << ": " << A.Same << " of " << A.Count << " the same";
}

struct Range {
  const char* label;
  int LowestExponent, HighestExponent;  // of the arguments, inclusive
  double SameAtLeast;                   // share of results equal to the library's
};

// Within pi/4 no reduction is made and the results are nearly always those
// of the library; beyond, the library's own kernels round a few per cent of
// its results the other way (its reduction is exact, as is this one).
const Range Ranges[] = {
    {"WithinAQuarterTurn", -30, -1, 0.995},
    {"UpToTwoPi", 0, 2, 0.95},
    {"NutationArguments", 3, 16, 0.95},
    {"FarFromThePresent", 17, 63, 0.95},
    {"BeyondTwoToThe63", 64, 16383, 0.95},
};

class ExtendedTrigRange : public testing::TestWithParam<Range> {};

TEST_P(ExtendedTrigRange, WithinOneUnitOfTheLibrary) {
  const Range& R = GetParam();
  uint64_t State = 271828;
  Agreement Sines, Cosines;
  for (int K = 0; K < 20000; ++K) {
    const int Span = R.HighestExponent - R.LowestExponent + 1;
    const int Exponent =
        R.LowestExponent + static_cast<int>(NextRandom(State) % static_cast<uint64_t>(Span));
    Compare(RandomArgument(State, Exponent), Sines, Cosines);
  }
  ExpectAgreement(Sines, "sine", R.SameAtLeast);
  ExpectAgreement(Cosines, "cosine", R.SameAtLeast);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ExtendedTrigRange, testing::ValuesIn(Ranges), LabelOf<Range>);

// Each binary exponent up to the largest finite one, which between them use
// every word of the table of 2/pi at the top of the reduction.
TEST(ExtendedTrig, ReducesEveryExponentExactly) {
  uint64_t State = 31415;
  Agreement Sines, Cosines;
  for (int Exponent = -1; Exponent <= 16383; ++Exponent)
    for (int K = 0; K < 3; ++K) Compare(RandomArgument(State, Exponent), Sines, Cosines);
  Compare(std::numeric_limits<long double>::max(), Sines, Cosines);
  Compare(-std::numeric_limits<long double>::max(), Sines, Cosines);
  ExpectAgreement(Sines, "sine", 0.95);
  ExpectAgreement(Cosines, "cosine", 0.95);
}

// Near a multiple of pi/2 the sine or the cosine is tiny and the reduction
// cancels nearly all of the argument: k times pi/2 rounded to extended, and
// its neighbours, for k up to 2^62.  The library rounds more of these tiny
// results the other way (about one in nine cosines; a 300-bit reference
// sided with the values here in every such case).
TEST(ExtendedTrig, KeepsFullPrecisionNearMultiplesOfHalfPi) {
  const long double HalfPi = 1.57079632679489661923132169163975144L;
  Agreement Sines, Cosines;
  uint64_t State = 1618;
  for (int Bits = 1; Bits <= 62; ++Bits) {
    for (int K = 0; K < 40; ++K) {
      const uint64_t Multiple = (NextRandom(State) >> (64 - Bits)) | 1;
      const long double X = static_cast<long double>(Multiple) * HalfPi;
      Compare(X, Sines, Cosines);
      Compare(std::nextafter(X, 0.0L), Sines, Cosines);
      Compare(std::nextafter(X, 1e4000L), Sines, Cosines);
    }
  }
  ExpectAgreement(Sines, "sine", 0.85);
  ExpectAgreement(Cosines, "cosine", 0.85);
}

TEST(ExtendedTrig, KnownValues) {
  // pi rounded to extended lies 5.0165576126683320236e-20 above pi.
  const long double Pi = 3.14159265358979323851281L;
  EXPECT_TRUE(NearL(Sine(Pi), -5.0165576126683320236e-20L, 1e-38L));
  EXPECT_EQ(Cosine(Pi), -1.0L);
  EXPECT_EQ(Sine(1.0L), 0.841470984807896506653L);
  EXPECT_EQ(Cosine(1.0L), 0.540302305868139717401L);
  EXPECT_EQ(Sine(0.5L), 0.479425538604203000273L);
  EXPECT_EQ(Cosine(0.5L), 0.877582561890372716116L);
  // Halfway through the first quadrant, on either side of the reduction.
  const long double Quarter = 0.785398163397448309628L;
  EXPECT_TRUE(NearL(Sine(Quarter), Cosine(Quarter), 2e-19L));
  EXPECT_TRUE(NearL(Sine(std::nextafter(Quarter, 1.0L)), 0.707106781186547524401L, 1e-19L));
}

TEST(ExtendedTrig, SignsZerosAndNonFiniteValues) {
  uint64_t State = 42;
  for (int K = 0; K < 2000; ++K) {
    const long double X = std::fabs(RandomArgument(State, static_cast<int>(NextRandom(State) % 80) - 10));
    ASSERT_EQ(Sine(-X), -Sine(X)) << X;
    ASSERT_EQ(Cosine(-X), Cosine(X)) << X;
  }
  EXPECT_EQ(Sine(0.0L), 0.0L);
  EXPECT_FALSE(std::signbit(Sine(0.0L)));
  EXPECT_TRUE(std::signbit(Sine(-0.0L)));
  EXPECT_EQ(Cosine(-0.0L), 1.0L);
  // Below 2^-32 the sine is the argument itself, subnormals included.
  const long double Small = 0x1.8p-33L, Subnormal = std::numeric_limits<long double>::denorm_min();
  EXPECT_EQ(Sine(Small), Small);
  EXPECT_EQ(Cosine(Small), 1.0L);
  EXPECT_EQ(Sine(-Subnormal), -Subnormal);
  const long double Infinity = std::numeric_limits<long double>::infinity();
  for (long double X : {Infinity, -Infinity, std::numeric_limits<long double>::quiet_NaN()}) {
    long double S = 0, C = 0;
    SineCosine(X, S, C);
    EXPECT_TRUE(std::isnan(Sine(X)) && std::isnan(Cosine(X)) && std::isnan(S) && std::isnan(C));
  }
}

// An unnormal encoding (integer bit clear, exponent nonzero) is no number;
// x87 arithmetic refuses it, and so does the reduction.
TEST(ExtendedTrig, UnnormalGivesNaN) {
  long double X = 0;
  const uint64_t Significand = 0x4000000000000000u;
  const uint16_t Exponent = 16383 + 10;
  unsigned char Bytes[sizeof(long double)] = {};
  std::memcpy(Bytes, &Significand, 8);
  std::memcpy(Bytes + 8, &Exponent, 2);
  std::memcpy(&X, Bytes, sizeof X);
  EXPECT_TRUE(std::isnan(Sine(X)));
  EXPECT_TRUE(std::isnan(Cosine(X)));
}

// The arctangent of a point in each quadrant, on each axis and at the
// origin: the angle of the C library's atan2l, within two units of the
// last place, and exactly pi (not -pi) on the negative x axis.
struct PointCase {
  const char* label;
  long double Y, X;
};

const PointCase PointCases[] = {
    {"Origin", 0.0L, 0.0L},           {"PositiveX", 0.0L, 2.0L},
    {"PositiveY", 3.0L, 0.0L},        {"NegativeY", -3.0L, 0.0L},
    {"NegativeX", 0.0L, -2.0L},       {"FirstOctant", 1.0L, 7.0L},
    {"SecondOctant", 7.0L, 1.0L},     {"SecondQuadrant", 5.0L, -2.0L},
    {"ThirdQuadrant", -5.0L, -2.0L},  {"ThirdOctantNearX", -1.0L, -9.0L},
    {"FourthQuadrant", -2.0L, 5.0L},  {"Diagonal", -4.0L, 4.0L},
    {"Tiny", 1e-300L, -1e-300L},      {"Huge", 1e300L, 3e300L},
};

class ArcTangent2Test : public testing::TestWithParam<PointCase> {};

TEST_P(ArcTangent2Test, AngleOfThePoint) {
  const PointCase& C = GetParam();
  const long double Got = ArcTangent2(C.Y, C.X);
  const long double Want = std::atan2(C.Y, C.X);
  EXPECT_TRUE(NearL(Got, Want, 2.0L * std::numeric_limits<long double>::epsilon() * 4.0L));
  EXPECT_LE(Got, 3.14159265358979323846L);
  EXPECT_GT(Got, -3.14159265358979323846L);
}

INSTANTIATE_TEST_SUITE_P(Points, ArcTangent2Test, testing::ValuesIn(PointCases), LabelOf<PointCase>);

}  // namespace
