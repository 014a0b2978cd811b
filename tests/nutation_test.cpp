// Tests of the nutation series, its fundamental arguments and the mean
// obliquity of the ecliptic.

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ephemeris/nutation.h"
#include "ephemeris/nutation_series.h"

using namespace sunpole;

namespace {

constexpr long double ArcsecondInRadians = 4.8481368110953598766e-6L;  // pi = 3.1415926535897932
constexpr long double NutationDegree = 0.017453292519943295556L;       // pi = 3.1415926535897932
constexpr long double ObliquityDegree = 0.017453292519943295769L;      // pi to full precision

// ---------------------------------------------------------------------------
// Worked values of the series and the obliquity.  Each tolerance is half a
// unit of the last digit given: 0.5e-6" for the nutation, 0.5e-10 degree for
// the obliquity.

struct WorkedCase {
  const char* label;
  long double T;
  long double DeltaPsiArcsec, DeltaEpsArcsec, EpsDegrees;
};
constexpr WorkedCase WorkedCases[] = {
    {"AtJ2000", 0.0L, -13.923152L, -5.773910L, 23.43929111L},
    {"OneCenturyLater", 1.0L, 3.268119L, 8.577915L, 23.4262872831L},
    {"OneCenturyEarlier", -1.0L, 17.339019L, -2.295313L, 23.4522946092L},
};

class WorkedValuesTest : public testing::TestWithParam<WorkedCase> {};

TEST_P(WorkedValuesTest, NutationAndObliquity) {
  const WorkedCase& c = GetParam();
  long double DeltaPsi = 99.0L, DeltaEps = 99.0L;
  NutationAngles(c.T, DeltaPsi, DeltaEps);
  EXPECT_TRUE(NearL(DeltaPsi / ArcsecondInRadians, c.DeltaPsiArcsec, 0.5e-6L));
  EXPECT_TRUE(NearL(DeltaEps / ArcsecondInRadians, c.DeltaEpsArcsec, 0.5e-6L));

  long double Eps, SinEps, CosEps;
  MeanObliquity(c.T, Eps, SinEps, CosEps);
  EXPECT_TRUE(NearL(Eps / ObliquityDegree, c.EpsDegrees, 0.5e-10L));
}
INSTANTIATE_TEST_SUITE_P(Worked, WorkedValuesTest, testing::ValuesIn(WorkedCases),
                         LabelOf<WorkedCase>);

// The same epoch in radians, and the sine and cosine of the obliquity;
// again half a unit of the last digit given, except where noted.
TEST(WorkedValuesAtJ2000, RadiansAndObliquityFunctions) {
  long double DeltaPsi, DeltaEps;
  NutationAngles(0.0L, DeltaPsi, DeltaEps);
  EXPECT_TRUE(NearL(DeltaPsi, -6.7501347e-5L, 0.5e-12L));
  EXPECT_TRUE(NearL(DeltaEps, -2.7992705e-5L, 0.5e-12L));

  long double Eps, SinEps, CosEps;
  MeanObliquity(0.0L, Eps, SinEps, CosEps);
  EXPECT_TRUE(NearL(Eps, 0.4090928042L, 0.5e-10L));
  // At T = 0 the cubic is exactly its constant term, so Eps is that times
  // the full-precision degree factor, to the last bit.
  EXPECT_TRUE(NearL(Eps, 23.43929111L * ObliquityDegree, 0.0L));
  EXPECT_TRUE(NearL(SinEps, 0.3977771559L, 0.5e-10L));
  EXPECT_TRUE(NearL(CosEps, 0.9174820621L, 0.5e-10L));
}

// ---------------------------------------------------------------------------
// The five results to the last bit.  Expected values: an independent exact
// rational evaluation of every step, rounded to extended after each
// operation and to double where the routines store doubles (T for the
// cubics, their values, the arguments in radians, every multiple), with each
// sine and cosine taken as the correctly rounded extended value.  This pins
// the width of each constant and product, the pi each degree factor derives
// from, and SinEps and CosEps as functions of the extended Eps.  The
// platform's sine and cosine may differ from correct rounding by a unit in
// the last place; at these instants they do not change any result, so the
// values must be met bit for bit.

struct RoundedCase {
  const char* label;
  long double T;
  long double DeltaPsi, DeltaEps, Eps, SinEps, CosEps;
};

// clang-format off
constexpr RoundedCase RoundedCases[] = {
  {"Year2019",   0.19L,  -7.308702396061463099363e-5L, -2.290188905911229233858e-5L,
   0.4090496807102501132275L, 0.3977375905132796025379L, 0.9174992147640730899560L},
  {"Year1980",  -0.198L, -4.227662724444151846126e-5L, -3.518078911311332017626e-5L,
   0.4091377431964810235511L, 0.3978183862329144035214L, 0.9174641854454263871759L},
  {"Year2100",   1.0L,    1.584428919915822875623e-5L,  4.158690398277427674202e-5L,
   0.4088658446073962809313L, 0.3975689143133033218766L, 0.9175723177884897814789L},
};
// clang-format on

class RoundedEvaluationTest : public testing::TestWithParam<RoundedCase> {};

TEST_P(RoundedEvaluationTest, MatchesToTheLastBit) {
  const RoundedCase& c = GetParam();
  long double DeltaPsi, DeltaEps, Eps, SinEps, CosEps;
  NutationAngles(c.T, DeltaPsi, DeltaEps);
  MeanObliquity(c.T, Eps, SinEps, CosEps);
  EXPECT_TRUE(NearL(DeltaPsi, c.DeltaPsi, 0.0L)) << "DeltaPsi";
  EXPECT_TRUE(NearL(DeltaEps, c.DeltaEps, 0.0L)) << "DeltaEps";
  EXPECT_TRUE(NearL(Eps, c.Eps, 0.0L)) << "Eps";
  EXPECT_TRUE(NearL(SinEps, c.SinEps, 0.0L)) << "SinEps";
  EXPECT_TRUE(NearL(CosEps, c.CosEps, 0.0L)) << "CosEps";
}
INSTANTIATE_TEST_SUITE_P(Rounded, RoundedEvaluationTest, testing::ValuesIn(RoundedCases),
                         LabelOf<RoundedCase>);

// ---------------------------------------------------------------------------
// The series against a direct evaluation that takes each row's sine and
// cosine of its argument sum in extended.  Both use the same fundamental
// arguments (doubles, in radians); only the way the sines and cosines are
// obtained differs.  A composed sine or cosine carries the double rounding
// of its multiples, below 2e-15 in all (see TermSinCos below); the table's
// coefficients sum to 2.3" in magnitude and the node term adds 17.2" times
// the rounding of sin and cos Omega (1.1e-16), so the sums agree within
// 1e-14".  Observed differences are near 5e-16".
constexpr long double DirectTolerance = 1e-14L * ArcsecondInRadians;

struct DirectCase {
  const char* label;
  long double T;
};
constexpr DirectCase DirectCases[] = {
    {"AtJ2000", 0.0L},          {"Year2019", 0.19L},         {"OneCenturyLater", 1.0L},
    {"OneCenturyEarlier", -1.0L}, {"ThreeAndHalfEarlier", -3.5L}, {"FiveCenturiesLater", 5.0L},
};

class DirectEvaluationTest : public testing::TestWithParam<DirectCase> {};

TEST_P(DirectEvaluationTest, SumsAgreeWithinRounding) {
  const long double T = GetParam().T;
  const CubicCoefficients* Polys[5] = {&MoonAnomalyPoly, &SunAnomalyPoly, &MoonLatitudePoly,
                                       &MoonElongationPoly, &MoonNodePoly};
  long double Arguments[5];
  for (int j = 0; j < 5; ++j) {
    const long double Degrees = CubicPolynomial(*Polys[j], static_cast<double>(T));
    Arguments[j] = static_cast<double>(Degrees * NutationDegree);
  }

  long double Psi = (-0.01742L * T - 17.1996L) * std::sin(Arguments[4]);
  long double Eps = (0.00089L * T + 9.2025L) * std::cos(Arguments[4]);
  for (const NutationTerm& Row : NutationTable) {
    long double Argument = 0.0L;
    for (int j = 0; j < 5; ++j) Argument += Row.Multipliers[j] * Arguments[j];
    Psi += (Row.PsiCoef * 0.0001L + T * Row.PsiRate * 0.00001L) * std::sin(Argument);
    Eps += (Row.EpsCoef * 0.0001L + T * Row.EpsRate * 0.00001L) * std::cos(Argument);
  }

  long double DeltaPsi, DeltaEps;
  NutationAngles(T, DeltaPsi, DeltaEps);
  EXPECT_TRUE(NearL(DeltaPsi, Psi * ArcsecondInRadians, DirectTolerance));
  EXPECT_TRUE(NearL(DeltaEps, Eps * ArcsecondInRadians, DirectTolerance));
}
INSTANTIATE_TEST_SUITE_P(Direct, DirectEvaluationTest, testing::ValuesIn(DirectCases),
                         LabelOf<DirectCase>);

// ---------------------------------------------------------------------------
// Composition of one row's sine and cosine.

// Multiples tables of the angles 0 except for one argument.
void PrepareSingleArgument(int Argument, double x, MultiplesTable& Sines, MultiplesTable& Cosines) {
  for (int j = 0; j < 5; ++j) {
    for (int k = 0; k < MaxMultiple; ++k) {
      Sines[j][k] = 0.0;
      Cosines[j][k] = 1.0;
    }
  }
  SinCosMultiples(MaxMultiple, x, Sines[Argument], Cosines[Argument]);
}

// Row 9 (l' = -1, F = 2, D = -2, Omega = 2) starts at l' with the negated
// sine.  With F, D and Omega at 0 the later factors are sine 0, cosine 1, so
// the result is exactly that start.
TEST(TermSinCos, NegativeFirstMultiplierStartsWithNegatedSine) {
  const NutationTerm& Row9 = NutationTable[8];
  ASSERT_EQ(Row9.Multipliers[1], -1);
  MultiplesTable Sines, Cosines;
  PrepareSingleArgument(1, 0.6, Sines, Cosines);
  long double S, C;
  TermSinCos(Row9, Sines, Cosines, S, C);
  EXPECT_TRUE(NearL(S, -std::sin(0.6L), 1e-16L));  // the double of sin 0.6
  EXPECT_TRUE(NearL(S, -static_cast<long double>(Sines[1][0]), 0.0L));
  EXPECT_TRUE(NearL(C, static_cast<long double>(Cosines[1][0]), 0.0L));
}

// Every row composed from multiples of unrelated angles matches the sine and
// cosine of its argument sum.  Multiple k of a double sine or cosine is off
// by at most about (2k - 1) * 1.1e-16; with multiples up to 3 and at most four
// factors a row stays within 2e-15.
TEST(TermSinCos, EveryRowMatchesItsArgumentSum) {
  const double Angles[5] = {2.1, -0.4, 5.3, 1.7, -2.9};
  MultiplesTable Sines, Cosines;
  for (int j = 0; j < 5; ++j) SinCosMultiples(MaxMultiple, Angles[j], Sines[j], Cosines[j]);
  int RowNumber = 0;
  for (const NutationTerm& Row : NutationTable) {
    ++RowNumber;
    long double Argument = 0.0L;
    for (int j = 0; j < 5; ++j) {
      Argument += Row.Multipliers[j] * static_cast<long double>(Angles[j]);
    }
    long double S, C;
    TermSinCos(Row, Sines, Cosines, S, C);
    EXPECT_TRUE(NearL(S, std::sin(Argument), 2e-15L)) << "row " << RowNumber;
    EXPECT_TRUE(NearL(C, std::cos(Argument), 2e-15L)) << "row " << RowNumber;
  }
}

// ---------------------------------------------------------------------------
// Coefficients of one row, hand-computed: 0.0001" units plus the rate in
// 0.00001" per century times T.  The tolerance is a few extended roundings.

struct CoefficientCase {
  const char* label;
  NutationTerm Row;
  long double T, PsiCoef, EpsCoef;
};
constexpr CoefficientCase CoefficientCases[] = {
    // row 1 of the table
    {"RowOneAtJ2000", {{0, 0, 2, -2, 2}, -13187, -16, 5736, -31}, 0.0L, -1.3187L, 0.5736L},
    {"RowOneLater", {{0, 0, 2, -2, 2}, -13187, -16, 5736, -31}, 1.0L, -1.31886L, 0.57329L},
    // row 4: the largest rate
    {"RowFourEarlier", {{0, 1, 0, 0, 0}, 1426, -34, 54, -1}, -2.0L, 0.14328L, 0.00542L},
    // an EpsCoef of 0 gives 0 and its rate is not looked at
    {"ZeroEpsCoefIgnoresRate", {{1, 0, 0, -2, 0}, -158, 0, 0, 7}, 3.0L, -0.0158L, 0.0L},
};

class TermCoefficientsTest : public testing::TestWithParam<CoefficientCase> {};

TEST_P(TermCoefficientsTest, UnitsAndRates) {
  const CoefficientCase& c = GetParam();
  long double Psi, Eps;
  TermCoefficients(c.Row, c.T, Psi, Eps);
  EXPECT_TRUE(NearL(Psi, c.PsiCoef, 1e-18L));
  EXPECT_TRUE(NearL(Eps, c.EpsCoef, c.EpsCoef == 0.0L ? 0.0L : 1e-18L));
}
INSTANTIATE_TEST_SUITE_P(Hand, TermCoefficientsTest, testing::ValuesIn(CoefficientCases),
                         LabelOf<CoefficientCase>);

// ---------------------------------------------------------------------------
// Multiples of one angle.  The first is the extended sine and cosine rounded
// to double; the others come from the addition theorem and stay within a few
// double roundings (k * 2e-16) of sin(k*x), cos(k*x).  Slots beyond the count
// keep their sentinel.

struct MultiplesCase {
  const char* label;
  int32_t Count;
  double x;
  int32_t Written;
};
constexpr MultiplesCase MultiplesCases[] = {
    {"CountOne", 1, 0.75, 1},
    {"CountZero", 0, 0.75, 1},
    {"CountNegative", -3, 0.75, 1},
    {"CountFour", 4, 0.75, 4},
    {"CountFourUnreduced", 4, 8331.83, 4},
    {"CountMax", MaxMultiple, -2.2, MaxMultiple},
};

class SinCosMultiplesTest : public testing::TestWithParam<MultiplesCase> {};

TEST_P(SinCosMultiplesTest, WritesOnlyTheRequestedMultiples) {
  const MultiplesCase& c = GetParam();
  constexpr double Sentinel = 7.0;
  double Sines[MaxMultiple], Cosines[MaxMultiple];
  for (int k = 0; k < MaxMultiple; ++k) Sines[k] = Cosines[k] = Sentinel;
  SinCosMultiples(c.Count, c.x, Sines, Cosines);

  const long double X = c.x;
  EXPECT_EQ(Sines[0], static_cast<double>(std::sin(X)));
  EXPECT_EQ(Cosines[0], static_cast<double>(std::cos(X)));
  for (int k = 2; k <= c.Written; ++k) {
    EXPECT_TRUE(NearL(Sines[k - 1], std::sin(k * X), k * 2e-16L)) << "multiple " << k;
    EXPECT_TRUE(NearL(Cosines[k - 1], std::cos(k * X), k * 2e-16L)) << "multiple " << k;
  }
  for (int k = c.Written + 1; k <= MaxMultiple; ++k) {
    EXPECT_EQ(Sines[k - 1], Sentinel) << "multiple " << k;
    EXPECT_EQ(Cosines[k - 1], Sentinel) << "multiple " << k;
  }
}
INSTANTIATE_TEST_SUITE_P(Counts, SinCosMultiplesTest, testing::ValuesIn(MultiplesCases),
                         LabelOf<MultiplesCase>);

// ---------------------------------------------------------------------------
// The cubic of each fundamental argument: A0 exactly at 0, and at 1 the sum
// A0 + A1 + A2 + A3 in extended rounded to double, exactly.  At 2 the plain
// sum of the terms runs in another order than Horner's scheme, so the two may
// differ by one unit in the last place of the double.

struct PolyCase {
  const char* label;
  const CubicCoefficients* Poly;
};
const PolyCase PolyCases[] = {
    {"MoonAnomaly", &MoonAnomalyPoly},       {"SunAnomaly", &SunAnomalyPoly},
    {"MoonLatitude", &MoonLatitudePoly},     {"MoonElongation", &MoonElongationPoly},
    {"MoonNode", &MoonNodePoly},
};

class CubicPolynomialTest : public testing::TestWithParam<PolyCase> {};

double UnitInLastPlace(double v) {
  return std::nextafter(std::fabs(v), std::numeric_limits<double>::infinity()) - std::fabs(v);
}

TEST_P(CubicPolynomialTest, MatchesTheSumOfItsTerms) {
  const CubicCoefficients& P = *GetParam().Poly;
  EXPECT_EQ(CubicPolynomial(P, 0.0), P.A0);

  const double AtOne = static_cast<double>(static_cast<long double>(P.A0) + P.A1 + P.A2 + P.A3);
  EXPECT_EQ(CubicPolynomial(P, 1.0), AtOne);

  const double AtTwo =
      static_cast<double>(static_cast<long double>(P.A0) + 2.0L * P.A1 + 4.0L * P.A2 + 8.0L * P.A3);
  EXPECT_TRUE(NearL(CubicPolynomial(P, 2.0), AtTwo, UnitInLastPlace(AtTwo)));
}
INSTANTIATE_TEST_SUITE_P(Arguments, CubicPolynomialTest, testing::ValuesIn(PolyCases),
                         LabelOf<PolyCase>);

// ---------------------------------------------------------------------------
// The invariants the summation relies on, and the shape of the table.

TEST(NutationTableTest, KeepsItsInvariants) {
  constexpr int32_t Prepared[5] = {3, 2, 4, 4, 2};
  int32_t Largest[5] = {0, 0, 0, 0, 0};
  int ZeroEpsRows = 0;
  int RowNumber = 0;
  for (const NutationTerm& Row : NutationTable) {
    ++RowNumber;
    bool AnyNonZero = false;
    for (int j = 0; j < 5; ++j) {
      const int32_t m = std::abs(Row.Multipliers[j]);
      AnyNonZero = AnyNonZero || m != 0;
      EXPECT_LE(m, Prepared[j]) << "row " << RowNumber << ", argument " << j;
      if (m > Largest[j]) Largest[j] = m;
    }
    EXPECT_TRUE(AnyNonZero) << "row " << RowNumber;
    if (Row.EpsCoef == 0) {
      ++ZeroEpsRows;
      EXPECT_EQ(Row.EpsRate, 0) << "row " << RowNumber;
    }
  }
  EXPECT_EQ(ZeroEpsRows, 25);
  const int32_t WantLargest[5] = {3, 2, 2, 2, 2};
  for (int j = 0; j < 5; ++j) EXPECT_EQ(Largest[j], WantLargest[j]) << "argument " << j;
}

// ---------------------------------------------------------------------------
// Far outside any calendar the routines still return.  The cubics of the
// fundamental arguments return doubles: once A3*T^3 passes the double range
// (T beyond about 1e104) an argument is infinite, its sine and cosine NaN,
// and so are both sums.  The obliquity stays in extended and overflows only
// when T^3 passes the extended range; from there Eps is infinite and its
// sine and cosine NaN.  Where Eps is finite, however large, so are they.

struct FarCase {
  const char* label;
  long double T;
  bool NutationFinite, ObliquityFinite;
};
constexpr FarCase FarCases[] = {
    {"MillionCenturies", 1e6L, true, true},
    {"HugePositive", 1e300L, false, true},
    {"HugeNegative", -1e300L, false, true},
    {"BeyondDouble", 1e4000L, false, false},
    {"LargestExtended", std::numeric_limits<long double>::max(), false, false},
    {"MostNegativeExtended", -std::numeric_limits<long double>::max(), false, false},
};

class FarOutsideTest : public testing::TestWithParam<FarCase> {};

TEST_P(FarOutsideTest, FiniteOrNaNAsTheRangesAllow) {
  const FarCase& c = GetParam();
  long double DeltaPsi, DeltaEps, Eps, SinEps, CosEps;
  NutationAngles(c.T, DeltaPsi, DeltaEps);
  MeanObliquity(c.T, Eps, SinEps, CosEps);
  if (c.NutationFinite) {
    EXPECT_TRUE(std::isfinite(DeltaPsi) && std::isfinite(DeltaEps));
  } else {
    EXPECT_TRUE(std::isnan(DeltaPsi) && std::isnan(DeltaEps));
  }
  if (c.ObliquityFinite) {
    EXPECT_TRUE(std::isfinite(Eps));
    EXPECT_TRUE(std::fabs(SinEps) <= 1.0L && std::fabs(CosEps) <= 1.0L);
  } else {
    EXPECT_TRUE(std::isinf(Eps));
    EXPECT_TRUE(std::isnan(SinEps) && std::isnan(CosEps));
  }
}
INSTANTIATE_TEST_SUITE_P(Extreme, FarOutsideTest, testing::ValuesIn(FarCases), LabelOf<FarCase>);

// ---------------------------------------------------------------------------
// NutationAngles adds its rows through a summation expanded at compile time;
// TermSinCos and TermCoefficients are the same steps as plain routines.  The
// series built here from the plain routines, in the order the routine
// documents (arguments, multiples, the node term, the rows in table order),
// must give the same bits, the sign of a zero and of a NaN included, for
// ordinary T, for T where the double arguments overflow and for non-finite T.

// The 10 bytes of the 80-bit value; the rest is padding.
bool SameBits(long double a, long double b) { return std::memcmp(&a, &b, 10) == 0; }

void PlainNutation(long double T, long double& DeltaPsi, long double& DeltaEps) {
  const CubicCoefficients* Polys[5] = {&MoonAnomalyPoly, &SunAnomalyPoly, &MoonLatitudePoly,
                                       &MoonElongationPoly, &MoonNodePoly};
  constexpr int32_t Prepared[5] = {3, 2, 4, 4, 2};
  MultiplesTable Sines = {}, Cosines = {};
  for (int j = 0; j < 5; ++j) {
    const long double Degrees = CubicPolynomial(*Polys[j], static_cast<double>(T));
    SinCosMultiples(Prepared[j], static_cast<double>(Degrees * NutationDegree), Sines[j],
                    Cosines[j]);
  }
  long double Psi = (-0.01742L * T - 17.1996L) * static_cast<long double>(Sines[4][0]);
  long double Eps = (0.00089L * T + 9.2025L) * static_cast<long double>(Cosines[4][0]);
  for (const NutationTerm& Row : NutationTable) {
    long double S, C, PsiCoef, EpsCoef;
    TermSinCos(Row, Sines, Cosines, S, C);
    TermCoefficients(Row, T, PsiCoef, EpsCoef);
    Psi = Psi + PsiCoef * S;
    Eps = Eps + EpsCoef * C;
  }
  DeltaPsi = Psi * ArcsecondInRadians;
  DeltaEps = Eps * ArcsecondInRadians;
}

struct SpreadCase {
  const char* label;
  std::vector<long double> (*Instants)();
};

// 20000 instants from 100 centuries before J2000 to 100 after, drawn with a
// fixed-seed generator, and the centuries of whole days near the present.
std::vector<long double> OrdinaryInstants() {
  std::vector<long double> Ts;
  uint64_t State = 1994;
  for (int i = 0; i < 20000; ++i) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    Ts.push_back(200.0L * static_cast<long double>(State >> 11) * 0x1.0p-53L - 100.0L);
  }
  for (int Day = -400; Day <= 400; ++Day) Ts.push_back(Day / 36525.0L);
  return Ts;
}

// Magnitudes from 1e-30 to 1e4900 in steps of a quarter decade, both signs:
// the arguments lose their fraction, then overflow the double (near 1e104),
// then T itself passes the double range and T^3 and T^2 the extended one.
std::vector<long double> FarInstants() {
  std::vector<long double> Ts;
  for (int Quarter = -120; Quarter <= 4 * 4900; ++Quarter) {
    const long double T = std::pow(10.0L, Quarter / 4.0L);
    Ts.push_back(T);
    Ts.push_back(-T);
  }
  return Ts;
}

std::vector<long double> SpecialInstants() {
  using Limits = std::numeric_limits<long double>;
  std::vector<long double> Ts = {0.0L,          -0.0L,         Limits::denorm_min(),
                                 Limits::min(), Limits::max(), Limits::infinity(),
                                 1e103L,        1e104L,        1e105L,
                                 1e308L,        1e309L,        9223372036854775808.0L};
  const std::size_t Count = Ts.size();
  for (std::size_t i = 0; i < Count; ++i) Ts.push_back(-Ts[i]);
  Ts.push_back(Limits::quiet_NaN());
  Ts.push_back(-Limits::quiet_NaN());
  return Ts;
}

const SpreadCase SpreadCases[] = {
    {"Ordinary", OrdinaryInstants},
    {"FarOutside", FarInstants},
    {"ZerosLimitsAndNonFinite", SpecialInstants},
};

class ExpandedSummationTest : public testing::TestWithParam<SpreadCase> {};

TEST_P(ExpandedSummationTest, SameBitsAsThePlainRoutines) {
  int Mismatches = 0;
  for (const long double T : GetParam().Instants()) {
    long double DeltaPsi, DeltaEps, PlainPsi, PlainEps;
    NutationAngles(T, DeltaPsi, DeltaEps);
    PlainNutation(T, PlainPsi, PlainEps);
    if (SameBits(DeltaPsi, PlainPsi) && SameBits(DeltaEps, PlainEps)) continue;
    if (++Mismatches > 5) continue;  // the first few are enough to see
    ADD_FAILURE() << std::setprecision(21) << "T = " << T << ": " << DeltaPsi << " against "
                  << PlainPsi << ", " << DeltaEps << " against " << PlainEps;
  }
  EXPECT_EQ(Mismatches, 0);
}
INSTANTIATE_TEST_SUITE_P(Spreads, ExpandedSummationTest, testing::ValuesIn(SpreadCases),
                         LabelOf<SpreadCase>);

}  // namespace
