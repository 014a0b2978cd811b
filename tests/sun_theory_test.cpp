#include "ephemeris/sun_theory.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <iomanip>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

#include "ephemeris/sun_terms.h"

using namespace sunpole;

namespace {

constexpr long double FullTwoPi = 6.283185307179586477L;

// ---------------------------------------------------------------------------
// Worked values of the whole theory.

enum class Output { L, B, R };

struct CoordinateCase {
  const char* label;
  long double T;
  Output Which;
  long double want, tol;
};

// The worked values are given to 10 significant digits (B to 4), so each
// tolerance is half a unit of the last digit given.
constexpr CoordinateCase CoordinateCases[] = {
  {"EpochLongitude", 0.0L, Output::L, 4.8935099058L, 0.5e-10L},
  {"EpochLatitude", 0.0L, Output::B, 3.711e-6L, 0.5e-9L},
  {"EpochDistance", 0.0L, Output::R, 0.9833268474L, 0.5e-10L},
  // The fractional part keeps the sign: no correction into [0, 2pi).
  {"BeforeEpochLongitudeNegative", -0.198L, Output::L, -0.1026178652L, 0.5e-10L},
};

class CoordinatesTest : public testing::TestWithParam<CoordinateCase> {};
TEST_P(CoordinatesTest, MatchesWorkedValue) {
  const CoordinateCase& c = GetParam();
  long double L = 0.0L, B = 0.0L, R = 0.0L;
  SunEclipticCoordinates(c.T, L, B, R);
  const long double got = c.Which == Output::L ? L : c.Which == Output::B ? B : R;
  EXPECT_TRUE(NearL(got, c.want, c.tol));
}
INSTANTIATE_TEST_SUITE_P(Worked, CoordinatesTest, testing::ValuesIn(CoordinateCases),
                         LabelOf<CoordinateCase>);

// ---------------------------------------------------------------------------
// The whole theory to the last bit, at instants where the power-of-T rows
// count.  Expected values: an independent exact rational evaluation of every
// step, rounded to extended after each operation, with each sine and cosine
// taken as the correctly rounded extended value.  This pins the distance and
// latitude rows and the rate 0.0000007 of R as well as the extended width of
// the larger coefficients and constants.  (An evaluation in real arithmetic
// at T = 0.19 exactly agrees within 3e-23 in B and 2e-20 in R.)

// Units in the last place of want.
long double UlpOf(long double want) {
  const long double a = std::fabs(want);
  return std::nextafter(a, std::numeric_limits<long double>::infinity()) - a;
}

struct RoundedCase {
  const char* label;
  long double T;
  long double L, B, R;
  int Ulps;  // allowed difference, in units in the last place
};

// clang-format off
constexpr RoundedCase RoundedCases[] = {
  {"Year2019",    0.19L,   4.896002583674727192970L,  4.917877721190899343278e-6L,
                           0.9833082995328673628875L, 0},
  {"Year1980",   -0.198L, -0.1026178651837681415966L, 6.682270598523287839956e-7L,
                           0.9944762689717918631243L, 0},
  // Three of the 25 sines and cosines at T = 1 are one unit off the correctly
  // rounded value on this platform (x87 long double sinl, cosl); they move B
  // by one unit.
  {"Year2100",    1.0L,    4.906418401296685844176L,  6.314169184302789891380e-7L,
                           0.9833506698243037764799L, 1},
};
// clang-format on

class RoundedCoordinatesTest : public testing::TestWithParam<RoundedCase> {};
TEST_P(RoundedCoordinatesTest, MatchesToTheLastBit) {
  const RoundedCase& c = GetParam();
  long double L = 0.0L, B = 0.0L, R = 0.0L;
  SunEclipticCoordinates(c.T, L, B, R);
  EXPECT_TRUE(NearL(L, c.L, c.Ulps * UlpOf(c.L))) << "L";
  EXPECT_TRUE(NearL(B, c.B, c.Ulps * UlpOf(c.B))) << "B";
  EXPECT_TRUE(NearL(R, c.R, c.Ulps * UlpOf(c.R))) << "R";
}
INSTANTIATE_TEST_SUITE_P(Rounded, RoundedCoordinatesTest, testing::ValuesIn(RoundedCases),
                         LabelOf<RoundedCase>);

// ---------------------------------------------------------------------------
// Range of L: [0, 2pi) for T >= 0; above -2pi before the epoch, with B and
// R finite.  Far outside any calendar the evaluation still returns: once T^2
// overflows, the term (1.1*T + 6191.2)*T of the longitude is infinite, and
// so is the sum whose fractional part gives L, which is then NaN.

struct RangeCase {
  const char* label;
  long double T;
  bool SquareOverflows;
};

constexpr RangeCase RangeCases[] = {
  {"Epoch", 0.0L, false},
  {"OneMinuteAfter", 1.0L / 52596000.0L, false},
  {"EarlyYear", 0.0012L, false},
  {"Year2019", 0.19L, false},
  {"Year2025", 0.25L, false},
  {"Year2050", 0.5L, false},
  {"Year2100", 1.0L, false},
  {"Year2500", 5.0L, false},
  {"TenCenturies", 10.0L, false},
  {"HundredCenturies", 100.0L, false},
  {"Million", 1.0e6L, false},
  {"Huge", 1.0e300L, false},
  {"SquareOverflows", 1.0e3000L, true},
  {"Largest", LDBL_MAX, true},
};

class LongitudeRangeTest : public testing::TestWithParam<RangeCase> {};
TEST_P(LongitudeRangeTest, FromZeroBelowTwoPi) {
  const RangeCase& c = GetParam();
  long double L = -1.0L, B = 0.0L, R = 0.0L;
  SunEclipticCoordinates(c.T, L, B, R);
  if (c.SquareOverflows) {
    EXPECT_TRUE(std::isnan(L)) << static_cast<double>(L);
    return;
  }
  EXPECT_TRUE(std::isfinite(B) && std::isfinite(R));
  EXPECT_GE(L, 0.0L);
  EXPECT_LT(L, FullTwoPi);
}
INSTANTIATE_TEST_SUITE_P(AfterEpoch, LongitudeRangeTest, testing::ValuesIn(RangeCases),
                         LabelOf<RangeCase>);

constexpr RangeCase NegativeRangeCases[] = {
  {"Year1980", -0.198L, false},
  {"Year1950", -0.5L, false},
  {"Year1000", -10.0L, false},
  {"Huge", -1.0e300L, false},
  {"SquareOverflows", -1.0e3000L, true},
  {"Lowest", -LDBL_MAX, true},
};

class NegativeLongitudeRangeTest : public testing::TestWithParam<RangeCase> {};
TEST_P(NegativeLongitudeRangeTest, WithinOneRevolutionOfZero) {
  const RangeCase& c = GetParam();
  long double L = 0.0L, B = 0.0L, R = 0.0L;
  SunEclipticCoordinates(c.T, L, B, R);
  if (c.SquareOverflows) {
    EXPECT_TRUE(std::isnan(L)) << static_cast<double>(L);
    return;
  }
  EXPECT_TRUE(std::isfinite(B) && std::isfinite(R));
  EXPECT_GT(L, -FullTwoPi);
  EXPECT_LT(L, FullTwoPi);
}
INSTANTIATE_TEST_SUITE_P(BeforeEpoch, NegativeLongitudeRangeTest,
                         testing::ValuesIn(NegativeRangeCases), LabelOf<RangeCase>);

TEST(SunEclipticCoordinatesTest, SameTGivesIdenticalValues) {
  constexpr long double Instants[] = {0.0L, 0.19L, -0.198L, 3.7L};
  for (long double T : Instants) {
    long double L1 = 0.0L, B1 = 0.0L, R1 = 0.0L;
    SunEclipticCoordinates(T, L1, B1, R1);
    long double L = 0.0L, B = 0.0L, R = 0.0L;
    SunEclipticCoordinates(T + 12.5L, L, B, R);  // something else in between
    long double L2 = 1.0L, B2 = 1.0L, R2 = 1.0L;
    SunEclipticCoordinates(T, L2, B2, R2);
    EXPECT_TRUE(NearL(L2, L1, 0.0L)) << "T = " << static_cast<double>(T);
    EXPECT_TRUE(NearL(B2, B1, 0.0L)) << "T = " << static_cast<double>(T);
    EXPECT_TRUE(NearL(R2, R1, 0.0L)) << "T = " << static_cast<double>(T);
  }
}

// ---------------------------------------------------------------------------
// Mean arguments: 6.283185307 * Frac(b*T + a), sign of b*T + a kept.

struct MeanArgumentCase {
  const char* label;
  long double T;
  long double SunTheoryState::*Field;
  long double want;
};

// Expected values: exact rational evaluation of 6.283185307 * Frac(b*T + a)
// with b*T, the sum and the product each rounded to extended, as the
// routine rounds them; the truncation and the fraction are exact.  Every
// step is rational, so the values must be met to the last bit.
constexpr MeanArgumentCase MeanArgumentCases[] = {
  {"VenusEpoch", 0.0L, &SunTheoryState::VenusAnomaly, 0.8716700675512941999794L},
  {"EarthEpoch", 0.0L, &SunTheoryState::EarthAnomaly, 6.239998461110866199639L},
  {"MarsEpoch", 0.0L, &SunTheoryState::MarsAnomaly, 0.3413340418027749999914L},
  {"JupiterEpoch", 0.0L, &SunTheoryState::JupiterAnomaly, 0.3466747493137250000052L},
  {"SaturnEpoch", 0.0L, &SunTheoryState::SaturnAnomaly, 5.539570325916549999902L},
  {"ElongationEpoch", 0.0L, &SunTheoryState::MoonElongation, 5.198707523011799999831L},
  {"MoonAnomalyEpoch", 0.0L, &SunTheoryState::MoonAnomaly, 2.355566171594299999933L},
  {"LatitudeArgumentEpoch", 0.0L, &SunTheoryState::MoonLatitudeArgument,
   1.627973313043699999888L},
  {"VenusBefore", -0.198L, &SunTheoryState::VenusAnomaly, -0.2883388709591718767353L},
  {"EarthBefore", -0.198L, &SunTheoryState::EarthAnomaly, -5.066451242493735081674L},
  {"MarsBefore", -0.198L, &SunTheoryState::MarsAnomaly, -2.969825160338106800504L},
  {"JupiterBefore", -0.198L, &SunTheoryState::JupiterAnomaly, -3.856905941199849198811L},
  // b*T + a is still positive here: 0.2096633044 revolution.
  {"SaturnBefore", -0.198L, &SunTheoryState::SaturnAnomaly, 1.317353393623148450492L},
  {"ElongationBefore", -0.198L, &SunTheoryState::MoonElongation, -0.4367680867937366036931L},
  {"MoonAnomalyBefore", -0.198L, &SunTheoryState::MoonAnomaly, -0.5307733354458864018254L},
  {"LatitudeArgumentBefore", -0.198L, &SunTheoryState::MoonLatitudeArgument,
   -3.154186670129350908518L},
};

class MeanArgumentTest : public testing::TestWithParam<MeanArgumentCase> {};
TEST_P(MeanArgumentTest, MatchesRoundedEvaluation) {
  const MeanArgumentCase& c = GetParam();
  SunTheoryState State{};
  BeginSunTheory(c.T, State);
  EXPECT_TRUE(NearL(State.*c.Field, c.want, 0.0L));
}
INSTANTIATE_TEST_SUITE_P(Rounded, MeanArgumentTest, testing::ValuesIn(MeanArgumentCases),
                         LabelOf<MeanArgumentCase>);

// ---------------------------------------------------------------------------
// Multiples of M3 and of the body anomalies, built by the addition theorem.

// A multiple built by up to seven addition-theorem steps carries a few
// rounding errors of extended (ulp near 1 is 1.1e-19) per step; the
// reference cos(k*M) has its own rounding of k*M.  1e-17 covers both.
constexpr long double MultipleTol = 1.0e-17L;

TEST(EarthMultiplesTest, MinusOneMirrorsOneAndAllMatchDirectValues) {
  constexpr long double Instants[] = {0.0L, -0.198L, 0.4321L};
  for (long double T : Instants) {
    SunTheoryState State{};
    BeginSunTheory(T, State);
    const long double M3 = State.EarthAnomaly;
    EXPECT_TRUE(NearL(State.EarthCos[-1 + 1], State.EarthCos[1 + 1], 0.0L));
    EXPECT_TRUE(NearL(State.EarthSin[-1 + 1], -State.EarthSin[1 + 1], 0.0L));
    EXPECT_TRUE(NearL(State.EarthCos[0 + 1], 1.0L, 0.0L));
    EXPECT_TRUE(NearL(State.EarthSin[0 + 1], 0.0L, 0.0L));
    for (int k = -1; k <= 7; ++k) {
      EXPECT_TRUE(NearL(State.EarthCos[k + 1], std::cos(k * M3), MultipleTol)) << "k = " << k;
      EXPECT_TRUE(NearL(State.EarthSin[k + 1], std::sin(k * M3), MultipleTol)) << "k = " << k;
    }
  }
}

struct BodyCase {
  const char* label;
  int Stage;  // 0 Venus, 1 Mars, 2 Jupiter, 3 Saturn
  long double SunTheoryState::*Anomaly;
  int Lowest;
};

constexpr BodyCase BodyCases[] = {
  {"Venus", 0, &SunTheoryState::VenusAnomaly, -6},
  {"Mars", 1, &SunTheoryState::MarsAnomaly, -8},
  {"Jupiter", 2, &SunTheoryState::JupiterAnomaly, -4},
  {"Saturn", 3, &SunTheoryState::SaturnAnomaly, -2},
};

class BodyMultiplesTest : public testing::TestWithParam<BodyCase> {};
TEST_P(BodyMultiplesTest, MatchDirectValuesAfterEarlierBodies) {
  const BodyCase& c = GetParam();
  void (*const Procedures[])(SunTheoryState&) = {VenusPerturbations, MarsPerturbations,
                                                 JupiterPerturbations, SaturnPerturbations};
  SunTheoryState State{};
  BeginSunTheory(-0.37L, State);
  for (int i = 0; i <= c.Stage; ++i) Procedures[i](State);
  const long double Mb = State.*c.Anomaly;
  // Index 0 is set by Venus and stays so through the later bodies.
  EXPECT_TRUE(NearL(State.BodyCos[0 + 8], 1.0L, 0.0L));
  EXPECT_TRUE(NearL(State.BodySin[0 + 8], 0.0L, 0.0L));
  for (int j = c.Lowest; j <= -1; ++j) {
    EXPECT_TRUE(NearL(State.BodyCos[j + 8], std::cos(j * Mb), MultipleTol)) << "j = " << j;
    EXPECT_TRUE(NearL(State.BodySin[j + 8], std::sin(j * Mb), MultipleTol)) << "j = " << j;
  }
}
INSTANTIATE_TEST_SUITE_P(Planets, BodyMultiplesTest, testing::ValuesIn(BodyCases),
                         LabelOf<BodyCase>);

// ---------------------------------------------------------------------------
// AddTheorem against the cosine and sine of the sum.

struct AngleSumCase {
  const char* label;
  long double a, b;
};

constexpr AngleSumCase AngleSumCases[] = {
  {"SmallPositive", 0.3L, 0.4L},
  {"MixedSigns", -1.2L, 2.5L},
  {"SumBeyondPi", 3.0L, 3.0L},
  {"ZeroFirst", 0.0L, -0.7L},
  {"NearlyOpposite", 5.5L, -6.1L},
};

// Four rounded inputs and three rounded operations of extended (ulp near 1
// is 1.1e-19), plus the rounding of a + b in the reference: 2e-18.
constexpr long double AngleSumTol = 2.0e-18L;

class AddTheoremTest : public testing::TestWithParam<AngleSumCase> {};
TEST_P(AddTheoremTest, GivesCosineAndSineOfSum) {
  const AngleSumCase& c = GetParam();
  long double cs = 0.0L, sn = 0.0L;
  AddTheorem(std::cos(c.a), std::sin(c.a), std::cos(c.b), std::sin(c.b), cs, sn);
  EXPECT_TRUE(NearL(cs, std::cos(c.a + c.b), AngleSumTol));
  EXPECT_TRUE(NearL(sn, std::sin(c.a + c.b), AngleSumTol));
}
INSTANTIATE_TEST_SUITE_P(Angles, AddTheoremTest, testing::ValuesIn(AngleSumCases),
                         LabelOf<AngleSumCase>);

// ---------------------------------------------------------------------------
// AddPerturbationTerm on a small state whose multiples are dyadic numbers,
// so that every product and sum below is exact and tolerance 0 applies.
// The pairs need not be unit vectors: AddTheorem is plain arithmetic.
//
// Argument 2*M3 - 3*Mb: EarthCos[2] = 0.75, EarthSin[2] = 0.5,
// BodyCos[-3] = 0.5, BodySin[-3] = -0.25, hence by hand
//   TermCos = 0.75*0.5 - 0.5*(-0.25) = 0.5
//   TermSin = 0.5*0.5 + 0.75*(-0.25) = 0.0625.
// Every other multiple holds a different value, so that a power-of-T row
// that wrongly reads its multiples changes the sums.

struct PowerRowCase {
  const char* label;
  long double T;
  // Sums (longitude, distance, latitude) after each of the three rows.
  long double Sums[3][3];
};

// Rows: T^0 (2, 8, -4, 16, 1, -8); T^1 (1, 0, 0, 4, -2, 2);
// T^2 (4, 16, 1, 0, 0, 8).  By hand:
//   after T^0: (1.5, -1, 0)
//   T^1 adds (0.5*T, 0.25*T, -0.875*T), T^2 adds (3*T^2, 0.5*T^2, 0.5*T^2).
constexpr PowerRowCase PowerRowCases[] = {
  {"AtEpochAddNothing", 0.0L, {{1.5L, -1.0L, 0.0L}, {1.5L, -1.0L, 0.0L}, {1.5L, -1.0L, 0.0L}}},
  {"AtOneCentury", 1.0L, {{1.5L, -1.0L, 0.0L}, {2.0L, -0.75L, -0.875L}, {5.0L, -0.25L, -0.375L}}},
  {"AtTwoCenturiesSquareIsUsed", 2.0L,
   {{1.5L, -1.0L, 0.0L}, {2.5L, -0.5L, -1.75L}, {14.5L, 1.5L, 0.25L}}},
  {"BeforeEpoch", -1.0L, {{1.5L, -1.0L, 0.0L}, {1.0L, -1.25L, 0.875L}, {4.0L, -0.75L, 1.375L}}},
};

class PerturbationTermTest : public testing::Test {
 protected:
  void SetUp() override {
    State = SunTheoryState{};
    for (int k = -1; k <= 7; ++k) {
      State.EarthCos[k + 1] = 0.125L * (k + 2);
      State.EarthSin[k + 1] = -0.0625L * (k + 3);
    }
    for (int j = -8; j <= 0; ++j) {
      State.BodyCos[j + 8] = 0.03125L * (j - 1);
      State.BodySin[j + 8] = 0.25L * (j + 9);
    }
    State.EarthCos[2 + 1] = 0.75L;
    State.EarthSin[2 + 1] = 0.5L;
    State.BodyCos[-3 + 8] = 0.5L;
    State.BodySin[-3 + 8] = -0.25L;
  }

  testing::AssertionResult SumsAre(const long double (&want)[3]) const {
    testing::AssertionResult r = NearL(State.SumLongitude, want[0], 0.0L);
    if (!r) return r << " (longitude)";
    r = NearL(State.SumDistance, want[1], 0.0L);
    if (!r) return r << " (distance)";
    r = NearL(State.SumLatitude, want[2], 0.0L);
    if (!r) return r << " (latitude)";
    return testing::AssertionSuccess();
  }

  SunTheoryState State;
};

class PowerOfTRowsTest : public PerturbationTermTest,
                         public testing::WithParamInterface<PowerRowCase> {};

TEST_P(PowerOfTRowsTest, ExtendTheArgumentOfTheRowBefore) {
  const PowerRowCase& c = GetParam();
  State.T = c.T;
  AddPerturbationTerm(State, 2, -3, 0, 2.0L, 8.0L, -4.0L, 16.0L, 1.0L, -8.0L);
  EXPECT_TRUE(SumsAre(c.Sums[0]));
  // The power rows carry other multiples on purpose: they must not be read.
  AddPerturbationTerm(State, 7, -8, 1, 1.0L, 0.0L, 0.0L, 4.0L, -2.0L, 2.0L);
  EXPECT_TRUE(SumsAre(c.Sums[1]));
  AddPerturbationTerm(State, -1, 0, 2, 4.0L, 16.0L, 1.0L, 0.0L, 0.0L, 8.0L);
  EXPECT_TRUE(SumsAre(c.Sums[2]));
}
INSTANTIATE_TEST_SUITE_P(Fixture, PowerOfTRowsTest, testing::ValuesIn(PowerRowCases),
                         LabelOf<PowerRowCase>);

// Each sum is (Cos coefficient * TermCos + sum) + Sin coefficient * TermSin.
// With the sum 1 and both products 2^-64 (half an ulp of 1), that order
// rounds twice to 1; adding the two products first would give 1 + 2^-63.
TEST_F(PerturbationTermTest, SumsAddCosineTermFirst) {
  State.T = 1.0L;
  State.SumLongitude = 1.0L;
  State.SumDistance = 1.0L;
  State.SumLatitude = 1.0L;
  const long double Tiny = std::ldexp(1.0L, -68);  // times TermCos 0.5 or TermSin 1/16
  AddPerturbationTerm(State, 2, -3, 0, 32.0L * Tiny, 256.0L * Tiny, 32.0L * Tiny, 256.0L * Tiny,
                      32.0L * Tiny, 256.0L * Tiny);
  const long double want[3] = {1.0L, 1.0L, 1.0L};
  EXPECT_TRUE(SumsAre(want));
}

// ---------------------------------------------------------------------------
// Table invariants.

struct TableCase {
  const char* label;
  const PerturbationTerm* Rows;
  std::size_t Count;
  int Lowest;          // lowest body multiple the procedure builds
  bool BodyZeroRows;   // rows in M3 alone allowed
};

constexpr TableCase TableCases[] = {
  {"Venus", VenusTerms, std::size(VenusTerms), -6, true},
  {"Mars", MarsTerms, std::size(MarsTerms), -8, false},
  {"Jupiter", JupiterTerms, std::size(JupiterTerms), -4, false},
  {"Saturn", SaturnTerms, std::size(SaturnTerms), -2, false},
};

class TableTest : public testing::TestWithParam<TableCase> {};
TEST_P(TableTest, RowsKeepTheirInvariants) {
  const TableCase& c = GetParam();
  ASSERT_GT(c.Count, 0u);
  EXPECT_EQ(c.Rows[0].PowerOfT, 0) << "the first row must start an argument";
  for (std::size_t i = 0; i < c.Count; ++i) {
    const PerturbationTerm& Row = c.Rows[i];
    EXPECT_GE(Row.EarthMultiple, -1) << "row " << i + 1;
    EXPECT_LE(Row.EarthMultiple, 7) << "row " << i + 1;
    EXPECT_GE(Row.BodyMultiple, c.Lowest) << "row " << i + 1;
    EXPECT_LE(Row.BodyMultiple, 0) << "row " << i + 1;
    if (!c.BodyZeroRows) {
      EXPECT_NE(Row.BodyMultiple, 0) << "row " << i + 1;
    }
    EXPECT_GE(Row.PowerOfT, 0) << "row " << i + 1;
    EXPECT_LE(Row.PowerOfT, 2) << "row " << i + 1;
    if (Row.PowerOfT > 0 && i > 0) {
      const PerturbationTerm& Before = c.Rows[i - 1];
      EXPECT_EQ(Before.PowerOfT, Row.PowerOfT - 1) << "row " << i + 1;
      EXPECT_EQ(Before.EarthMultiple, Row.EarthMultiple) << "row " << i + 1;
      EXPECT_EQ(Before.BodyMultiple, Row.BodyMultiple) << "row " << i + 1;
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Planets, TableTest, testing::ValuesIn(TableCases), LabelOf<TableCase>);

}  // namespace
