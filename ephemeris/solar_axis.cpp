// Orientation of the Sun's rotation axis: position angle P, heliographic
// latitude B0 and longitude L0 of the disk centre, and the double-precision
// angle routines they use.
//
// The solar equator is inclined by 7.25 degrees to the ecliptic, the
// longitude of its ascending node grows linearly with time, and the Sun turns
// uniformly with a sidereal period of 25.38 days from a fixed epoch.  The
// angles here are reckoned with the 17-digit TablePi.

#include "ephemeris/solar_axis.h"

#include <cmath>

#include "ephemeris/constants.h"
#include "ephemeris/extended_trig.h"
#include "ephemeris/nutation.h"
#include "ephemeris/sun_theory.h"
#include "ephemeris/truncation.h"
#include "ephemeris/julian_date.h"

namespace sunpole {

namespace {

// Inclination of the solar equator to the ecliptic, 7.25 degrees, radians.
constexpr long double Inclination = 7.25L * TableDegreesToRadians;

// Rotations of the Sun relative to the Earth since JD 0: the rotation angle
// minus the mean motion of the Sun's longitude from the node, in
// revolutions, from the secular terms of the model alone (the mean anomaly
// and the perihelion of the Earth's orbit, the node of the solar equator).
// It differs from the rotations that L0 counts by the periodic terms, a few
// thousandths of a rotation, at any distance from the present.
long double MeanRotations(JulianDate JD) {
  const long double T = CenturiesSinceJ2000(JD);
  const long double Spin = (JD - RotationEpoch) / RotationPeriod;
  const long double Orbit = (EarthMeanMotion + PerihelionRate / ArcsecondsPerRevolution) * T +
                           (PerihelionAcceleration / ArcsecondsPerRevolution) * T * T;
  const long double Node = ((JD - NodeEpoch) * NodeMotion) / DaysPerCentury / 360.0L;
  return Spin - Orbit + Node;
}

// The tangent, sine and cosine of the inclination, formed once.
struct InclinationFunctions {
  double Tangent;
  long double Sin, Cos;
};

const InclinationFunctions& OfInclination() {
  static const InclinationFunctions Values = [] {
    InclinationFunctions F;
    F.Tangent = Tan(static_cast<double>(Inclination));
    SineCosine(Inclination, F.Sin, F.Cos);
    return F;
  }();
  return Values;
}

}  // namespace

AxisOrientation SolarOrientationAt(JulianDate JD) {
  long double Distance;
  return SolarOrientationAndDistanceAt(JD, Distance);
}

AxisOrientation SolarOrientationAndDistanceAt(JulianDate JD, long double& Distance) {
  const long double T = CenturiesSinceJ2000(JD);
  long double DeltaPsi, DeltaEps;
  NutationAngles(T, DeltaPsi, DeltaEps);
  long double Eps, SinEps, CosEps;
  MeanObliquity(T, Eps, SinEps, CosEps);
  long double L, B;
  SunEclipticCoordinates(T, L, B, Distance);
  // Only the mean obliquity is used: the nutation in obliquity is not added.
  return SolarAxisOrientation(T, L, Eps, DeltaPsi);
}

long double PositionAngleAt(JulianDate JD) {
  return static_cast<long double>(SolarOrientationAt(JD).P);
}

long double CarringtonRotation(JulianDate JD) {
  return CarringtonRotationOf(JD, SolarOrientationAt(JD));
}

long double CarringtonRotationOf(JulianDate JD, const AxisOrientation& Axis) {
  const long double Fraction = (TableTwoPi - static_cast<long double>(Axis.L0)) / TableTwoPi;
  // The whole count N that puts N + Fraction nearest to the mean count.
  const long double Mean = MeanRotations(JD) - MeanRotations(CarringtonEpoch) + 1.0L;
  const long double N = std::floor(Mean - Fraction + 0.5L);
  return N + Fraction;
}

AxisOrientation SolarAxisOrientation(long double T, long double L, long double Eps,
                                     long double DeltaPsi) {
  // The Julian Date formed back from T, not the caller's JD: within some
  // 10^5 days of J2000 T * 36525 + 2451545 gives that JD back bit for bit,
  // but farther out the rounding of T shows, and about one instant in
  // twelve 10^8 days away comes back a unit or more of its last place off,
  // which the rotation angle below carries into L0.  Every L0 of the model
  // has been reckoned from this JD, so it stays; the stage is thus a
  // function of T alone, as its callers and tests give it.
  const long double JD = T * DaysPerCentury + J2000;
  // Rotation angle, not reduced (some 15000 radians for present-day dates).
  const long double theta = (JD - RotationEpoch) * TableTwoPi / RotationPeriod;
  const long double K =
      (((JD - NodeEpoch) * NodeMotion) / DaysPerCentury + NodeLongitudeAtEpoch) * TableDegreesToRadians;

  long double s, c;
  SineCosine(L - K, s, c);

  // The tangents are taken in double; their double results enter extended.
  const long double x =
      std::atan(static_cast<long double>(Tan(static_cast<double>(Eps))) * (-Cosine(L + DeltaPsi)));
  const long double y =
      std::atan(static_cast<long double>(OfInclination().Tangent) * (-c));

  AxisOrientation Result;
  Result.P = static_cast<double>(x + y);
  Result.B0 = ArcSin(static_cast<double>(OfInclination().Sin * s));
  const double eta = ArcTan2(static_cast<double>(OfInclination().Cos * (-s)),
                             static_cast<double>(-c));
  Result.L0 = NormalizeAngle(static_cast<double>(static_cast<long double>(eta) - theta));
  return Result;
}

double Tan(double X) {
  const long double A = static_cast<long double>(X);
  long double S, C;
  SineCosine(A, S, C);
  return static_cast<double>(S / C);
}

double ArcSin(double X) {
  // Equality tests only: outside [-1, 1] the square root gives NaN.
  if (X == 1.0) return TableHalfPiDouble;
  if (X == -1.0) return -TableHalfPiDouble;
  const long double A = static_cast<long double>(X);
  return static_cast<double>(std::atan(A / std::sqrt(1.0L - A * A)));
}

double ArcTan2(double Y, double X) {
  if (X == 0.0 && Y == 0.0) return 0.0;
  const long double A = static_cast<long double>(X);
  const long double O = static_cast<long double>(Y);
  if (std::fabs(X) > std::fabs(Y)) {
    const double r = static_cast<double>(std::atan(O / A));
    if (!(X < 0.0)) return r;
    // A zero r of either sign counts as not negative, so the result is -pi
    // and never +pi.
    if (!(r < 0.0)) return static_cast<double>(static_cast<long double>(r) - TablePi);
    return static_cast<double>(static_cast<long double>(r) + TablePi);
  }
  const double r = static_cast<double>(TableHalfPi - std::atan(A / O));
  if (!(Y < 0.0)) return r;
  return static_cast<double>(static_cast<long double>(r) - TablePi);
}

double NormalizeAngle(double Angle) {
  const long double A = static_cast<long double>(Angle);
  // The whole number of turns stays an extended real: no integer cast, so
  // any magnitude (and NaN) is accepted.
  const long double n = TruncateTowardZero(A / TableTwoPi);
  const double r = static_cast<double>(A - n * TableTwoPi);
  if (r < 0.0) return static_cast<double>(static_cast<long double>(r) + TableTwoPi);
  return r;
}

}  // namespace sunpole
