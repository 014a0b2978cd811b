#pragma once
// The sum of the periodic terms of the nutation series, expanded at compile
// time, and the plain routines of one term that it is tested against.

#include <cstddef>
#include <iterator>
#include <utility>

#include "ephemeris/nutation_table.h"

namespace sunpole {

// Sine and cosine of the argument of one row, composed by the addition
// theorem from the prepared multiples.
//
// Given:    Row      NutationTerm    the term (read only)
//           Sines    MultiplesTable  sines of the multiples (read only)
//           Cosines  MultiplesTable  cosines of the multiples (read only)
// Returned: S, C     extended        sine and cosine of the row's argument
//
// The multipliers are walked in the order l, l', F, D, Omega, skipping zeros.
// A negative multiplier takes the negated sine of its multiple.  The first
// non-zero multiplier sets S and C; each later one combines with the S and C
// held before it.  Only the multiples named by the row are read.  A row with
// no non-zero multiplier (none in NutationTable) gives S = 0, C = 1.
void TermSinCos(const NutationTerm& Row, const MultiplesTable& Sines, const MultiplesTable& Cosines,
                long double& S, long double& C);

// Coefficients of one row at an instant, in arcseconds.
//
// Given:    Row      NutationTerm  the term (read only)
//           T        extended      Julian centuries since J2000
// Returned: PsiCoef  extended      coefficient of sin(argument) in longitude
//           EpsCoef  extended      coefficient of cos(argument) in obliquity
//
// PsiCoef*0.0001", plus (0.00001"*T)*PsiRate when PsiRate is not 0; the same
// for the obliquity, except that EpsCoef 0 gives exactly 0 whatever EpsRate.
void TermCoefficients(const NutationTerm& Row, long double T, long double& PsiCoef,
                      long double& EpsCoef);

// The steps of the expanded summation, inlined into AddNutationRows.
namespace nutation_expansion {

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
inline __attribute__((always_inline)) void StartAngle(const double& s, const double& c,
                                                      long double& S, long double& C) {
  S = Negative ? -static_cast<long double>(s) : static_cast<long double>(s);
  C = c;
}

// AddAngle with the sine s, negated when the multiplier is, and the cosine c.
template <bool Negative>
inline __attribute__((always_inline)) void AddAngleFrom(const double& s, const double& c,
                                                        long double& S, long double& C) {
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

}  // namespace nutation_expansion

// Adds every row of NutationTable, in table order, to the two sums: for each
// row PsiSum + PsiCoef * S, then EpsSum + EpsCoef * C, with S, C of
// TermSinCos and PsiCoef, EpsCoef of TermCoefficients.
//
// Given:    Sines, Cosines   MultiplesTable  the prepared multiples (read only)
//           T                extended        Julian centuries since J2000
// Returned: PsiSum, EpsSum   extended        the sums, arcseconds, updated
//
// The summation is expanded at compile time: each row's multipliers and
// coefficients are constants, so the tests on them are made by the
// compiler and the coefficients fold, and the two sums stay in registers.
// The operations and their order are those of the plain routines, and the
// results the same bits.
inline __attribute__((always_inline)) void AddNutationRows(const MultiplesTable& Sines,
                                                          const MultiplesTable& Cosines,
                                                          long double T, long double& PsiSum,
                                                          long double& EpsSum) {
  nutation_expansion::AddRows(std::make_index_sequence<std::size(NutationTable)>(), Sines, Cosines,
                              T, PsiSum, EpsSum);
}

}  // namespace sunpole
