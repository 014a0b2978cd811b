#pragma once
// The sum of the periodic terms of the nutation series, and the plain
// routines of one term that it is tested against.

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
void AddNutationRows(const MultiplesTable& Sines, const MultiplesTable& Cosines, long double T,
                     long double& PsiSum, long double& EpsSum);

}  // namespace sunpole
