#pragma once
// Nutation in longitude and obliquity from a 63-term series, and the mean
// obliquity of the ecliptic.  Extended is long double, double is double.

#include <cstdint>

namespace sunpole {

// A0 + A1*x + A2*x^2 + A3*x^3.
struct CubicCoefficients {
  double A0, A1, A2, A3;
};

// One row of NutationTable: multiples of l, l', F, D, Omega, then the
// coefficients in 0.0001" (PsiCoef, EpsCoef) and 0.00001" per century (rates).
struct NutationTerm {
  int32_t Multipliers[5];
  int32_t PsiCoef, PsiRate, EpsCoef, EpsRate;
};

// Highest multiple of any fundamental argument held by the multiples tables.
inline constexpr int32_t MaxMultiple = 6;

// Given:    T         extended  Julian centuries since J2000
// Returned: DeltaPsi  extended  nutation in longitude, radians
//           DeltaEps  extended  nutation in obliquity, radians
void NutationAngles(long double T, long double& DeltaPsi, long double& DeltaEps);

// Given:    T       extended  Julian centuries since J2000
// Returned: Eps     extended  mean obliquity of the ecliptic, radians
//           SinEps  extended  sin(Eps)
//           CosEps  extended  cos(Eps)
void MeanObliquity(long double T, long double& Eps, long double& SinEps, long double& CosEps);

// Horner evaluation in extended of A0 + A1*x + A2*x^2 + A3*x^3.
// Given:    C  CubicCoefficients (read only), x double
// Returned:    double  the value rounded to double
double CubicPolynomial(const CubicCoefficients& C, double x);

// Sines and cosines of the multiples 1..Count of an angle.
//
// Given:    Count    int32   highest multiple, at most MaxMultiple
//           x        double  angle, radians, need not be reduced
// Returned: Sines[k - 1], Cosines[k - 1]  double  sin(k*x), cos(k*x)
//
// Element 0 (multiple 1) is always written, elements 1..Count-1 when Count
// is 2 or more; nothing else.  Higher multiples come from the addition
// theorem, evaluated in extended from the stored doubles.
void SinCosMultiples(int32_t Count, double x, double (&Sines)[MaxMultiple],
                     double (&Cosines)[MaxMultiple]);

}  // namespace sunpole
