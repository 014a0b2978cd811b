// The plain routines of one term of the nutation series: the reference the
// expanded summation of nutation_series.h is tested against.

#include "ephemeris/nutation_series.h"

#include <cstdlib>

namespace sunpole {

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
      nutation_expansion::AddAngle(s, c, S, C);
    }
  }
}

void TermCoefficients(const NutationTerm& Row, long double T, long double& PsiCoef,
                      long double& EpsCoef) {
  nutation_expansion::ComposeTermCoefficients(Row, T, PsiCoef, EpsCoef);
}

}  // namespace sunpole
