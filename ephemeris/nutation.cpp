// Nutation in longitude and obliquity, mean obliquity of the ecliptic.
//
// The fundamental arguments and their multiples are held as doubles; the
// composition of each term, the coefficients and the sums run in extended.

#include "ephemeris/nutation.h"

#include <cmath>
#include <cstdint>

#include "ephemeris/constants.h"
#include "ephemeris/extended_trig.h"
#include "ephemeris/nutation_series.h"

namespace sunpole {

namespace {

// The fundamental arguments are converted with the 17-digit pi, the mean
// obliquity with pi to full extended precision.
// The fundamental arguments in the order of the table columns, and how many
// multiples of each the table reads.
constexpr const CubicCoefficients* ArgumentPolys[FundamentalArgumentCount] = {
    &MoonAnomalyPoly, &SunAnomalyPoly, &MoonLatitudePoly, &MoonElongationPoly, &MoonNodePoly};
constexpr int32_t PreparedMultiples[FundamentalArgumentCount] = {3, 2, 4, 4, 2};

constexpr int32_t NodeIndex = 4;  // Omega

}  // namespace

double CubicPolynomial(const CubicCoefficients& C, double x) {
  const long double X = x;
  long double Value = static_cast<long double>(C.A3) * X;
  Value = Value + C.A2;
  Value = Value * X;
  Value = Value + C.A1;
  Value = Value * X;
  Value = Value + C.A0;
  return static_cast<double>(Value);
}

void SinCosMultiples(int32_t Count, double x, double (&Sines)[MaxMultiple],
                     double (&Cosines)[MaxMultiple]) {
  const long double X = x;
  long double SinX, CosX;
  SineCosine(X, SinX, CosX);
  const double s1 = static_cast<double>(SinX);
  const double c1 = static_cast<double>(CosX);
  Sines[0] = s1;
  Cosines[0] = c1;
  if (Count < 2) return;
  const long double S1 = s1;
  const long double C1 = c1;
  for (int32_t k = 1; k < Count; ++k) {
    const long double Sk = Sines[k - 1];
    const long double Ck = Cosines[k - 1];
    Sines[k] = static_cast<double>(Sk * C1 + Ck * S1);
    Cosines[k] = static_cast<double>(Ck * C1 - Sk * S1);
  }
}

void NutationAngles(long double T, long double& DeltaPsi, long double& DeltaEps) {
  // Fundamental arguments in radians, unreduced: l alone grows by some 8300
  // radians per century.  Each is held as a double.
  const double x = static_cast<double>(T);
  double Arguments[FundamentalArgumentCount];
  for (int32_t j = 0; j < FundamentalArgumentCount; ++j) {
    const long double Degrees = CubicPolynomial(*ArgumentPolys[j], x);
    Arguments[j] = static_cast<double>(Degrees * TableDegreesToRadians);
  }

  // Sines and cosines of the multiples the table reads: 3, 2, 4, 4 and 2
  // of the five arguments.  Fixed size, local to the call.
  MultiplesTable Sines = {};
  MultiplesTable Cosines = {};
  for (int32_t j = 0; j < FundamentalArgumentCount; ++j) {
    SinCosMultiples(PreparedMultiples[j], Arguments[j], Sines[j], Cosines[j]);
  }

  // The term in the Moon's node, in arcseconds, then the rows of the table.
  long double PsiSum = (-0.01742L * T - 17.1996L) * static_cast<long double>(Sines[NodeIndex][0]);
  long double EpsSum = (0.00089L * T + 9.2025L) * static_cast<long double>(Cosines[NodeIndex][0]);
  AddNutationRows(Sines, Cosines, T, PsiSum, EpsSum);

  DeltaPsi = PsiSum * TableArcsecondsToRadians;
  DeltaEps = EpsSum * TableArcsecondsToRadians;
}

void MeanObliquity(long double T, long double& Eps, long double& SinEps, long double& CosEps) {
  // Degrees; the bracket is in arcseconds.
  const long double Degrees =
      23.43929111L - T * (46.815L + T * (0.00059L - T * 0.001813L)) / 3600.0L;
  Eps = Degrees * FullDegreesToRadians;
  SineCosine(Eps, SinEps, CosEps);
}

}  // namespace sunpole
