// The periodic terms of the nutation series: the plain routines of one
// row, and the summation of all rows expanded at compile time, which makes
// the same operations in the same order.

#include "ephemeris/nutation_series.h"

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace sunpole {

namespace {

// Units of the table coefficients: 0.0001" and 0.00001" per century.
constexpr long double CoefficientUnit = 0.0001L;
constexpr long double RateUnit = 0.00001L;

// Adds the angle of sine s and cosine c to the angle of S and C: both new
// values are formed from the S and C held before.
inline __attribute__((always_inline)) void AddAngle(long double s, long double c, long double& S,
                                                    long double& C) {
  const long double SBefore = S;
  const long double CBefore = C;
  S = SBefore * c + CBefore * s;
  C = CBefore * c - SBefore * s;
}

// S = s, C = c for the first non-zero multiplier of a row; s is negated
// when the multiplier is.
template <bool Negative>
inline __attribute__((always_inline)) void StartAngle(const double& s, const double& c, long double& S, long double& C) {
  S = Negative ? -static_cast<long double>(s) : static_cast<long double>(s);
  C = c;
}

// AddAngle with the sine s, negated when the multiplier is, and the cosine c.
template <bool Negative>
inline __attribute__((always_inline)) void AddAngleFrom(const double& s, const double& c, long double& S, long double& C) {
  AddAngle(Negative ? -static_cast<long double>(s) : static_cast<long double>(s), c, S, C);
}

// The body of TermCoefficients, inlined into the summation, where each row's
// coefficients fold to constants.
inline __attribute__((always_inline)) void ComposeTermCoefficients(const NutationTerm& Row,
                                                                   long double T,
                                                                   long double& PsiCoef,
                                                                   long double& EpsCoef) {
  PsiCoef = Row.PsiCoef * CoefficientUnit;
  if (Row.PsiRate != 0) PsiCoef = PsiCoef + (RateUnit * T) * Row.PsiRate;
  if (Row.EpsCoef == 0) {
    EpsCoef = 0.0L;
  } else {
    EpsCoef = Row.EpsCoef * CoefficientUnit;
    if (Row.EpsRate != 0) EpsCoef = EpsCoef + (RateUnit * T) * Row.EpsRate;
  }
}

// Sine and cosine of the argument of row I of NutationTable, the rule of
// TermSinCos with the row's multipliers as compile-time constants: the walk
// over the multipliers from column J on, First telling whether a non-zero
// multiplier has been met before column J.
template <std::size_t I, int32_t J, bool First>
inline __attribute__((always_inline)) void RowSinCos(const MultiplesTable& Sines,
                                                     const MultiplesTable& Cosines,
                                                     long double& S, long double& C) {
  if constexpr (J == FundamentalArgumentCount) {
    if constexpr (First) {
      S = 0.0L;
      C = 1.0L;
    }
  } else {
    constexpr int32_t m = NutationTable[I].Multipliers[J];
    if constexpr (m == 0) {
      RowSinCos<I, J + 1, First>(Sines, Cosines, S, C);
    } else {
      constexpr int32_t k = m < 0 ? -m : m;
      static_assert(k <= MaxMultiple);
      if constexpr (First) {
        StartAngle<(m < 0)>(Sines[J][k - 1], Cosines[J][k - 1], S, C);
      } else {
        AddAngleFrom<(m < 0)>(Sines[J][k - 1], Cosines[J][k - 1], S, C);
      }
      RowSinCos<I, J + 1, false>(Sines, Cosines, S, C);
    }
  }
}

// Adds row I to the sums of the series, in arcseconds.
template <std::size_t I>
inline __attribute__((always_inline)) void AddRow(const MultiplesTable& Sines,
                                                  const MultiplesTable& Cosines, long double T,
                                                  long double& PsiSum, long double& EpsSum) {
  long double S, C;
  RowSinCos<I, 0, true>(Sines, Cosines, S, C);
  long double PsiCoef, EpsCoef;
  ComposeTermCoefficients(NutationTable[I], T, PsiCoef, EpsCoef);
  PsiSum = PsiSum + PsiCoef * S;
  EpsSum = EpsSum + EpsCoef * C;
}

// Adds the rows of NutationTable in order, expanded at compile time.
template <std::size_t... I>
inline __attribute__((always_inline)) void AddRows(std::index_sequence<I...>,
                                                   const MultiplesTable& Sines,
                                                   const MultiplesTable& Cosines, long double T,
                                                   long double& PsiSum, long double& EpsSum) {
  (AddRow<I>(Sines, Cosines, T, PsiSum, EpsSum), ...);
}

}  // namespace

void TermSinCos(const NutationTerm& Row, const MultiplesTable& Sines, const MultiplesTable& Cosines,
                long double& S, long double& C) {
  bool First = true;
  S = 0.0L;
  C = 1.0L;
  for (int32_t j = 0; j < FundamentalArgumentCount; ++j) {
    const int32_t m = Row.Multipliers[j];
    if (m == 0) continue;
    const int32_t k = std::abs(m);  // |m| <= MaxMultiple by the table's invariants
    long double s = Sines[j][k - 1];
    if (m < 0) s = -s;
    const long double c = Cosines[j][k - 1];
    if (First) {
      S = s;
      C = c;
      First = false;
    } else {
      AddAngle(s, c, S, C);
    }
  }
}

void TermCoefficients(const NutationTerm& Row, long double T, long double& PsiCoef,
                      long double& EpsCoef) {
  ComposeTermCoefficients(Row, T, PsiCoef, EpsCoef);
}

void AddNutationRows(const MultiplesTable& Sines, const MultiplesTable& Cosines, long double T,
                     long double& PsiSum, long double& EpsSum) {
  AddRows(std::make_index_sequence<std::size(NutationTable)>(), Sines, Cosines, T, PsiSum, EpsSum);
}

}  // namespace sunpole
