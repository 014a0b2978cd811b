// Sun's geocentric ecliptic coordinates from the Keplerian terms of the
// Earth's orbit, the planetary and lunar perturbations and four long-period
// terms, all in 80-bit extended arithmetic in the order written.

#include "ephemeris/sun_theory.h"

#include <cmath>
#include <cstddef>
#include <iterator>

#include "ephemeris/constants.h"
#include "ephemeris/extended_trig.h"
#include "ephemeris/sun_terms.h"
#include "ephemeris/truncation.h"

namespace sunpole {

namespace {

// ShortTwoPi serves the mean arguments, the long-period terms and the
// conversion of M3 back to revolutions; FullTwoPi the final longitude only.

// Fractional part with the sign of x: x minus its truncation toward zero.
// A value too large to have a fraction gives 0; infinity and NaN give NaN.
long double Frac(long double x) { return x - TruncateTowardZero(x); }

// A mean argument in radians: ShortTwoPi * Frac(b*T + a), with a in
// revolutions and b in revolutions per Julian century.
long double MeanArgument(long double T, long double a, long double b) {
  return ShortTwoPi * Frac(b * T + a);
}

// Writes the cosines and sines of j*Mb, j = Lowest..-1, into the body arrays
// (index j + 8): cos Mb and -sin Mb directly, the rest by AddTheorem.
void FillBodyMultiples(SunTheoryState& State, long double Mb, int32_t Lowest) {
  long double SinMb, CosMb;
  SineCosine(Mb, SinMb, CosMb);
  State.BodyCos[-1 + 8] = CosMb;
  State.BodySin[-1 + 8] = -SinMb;
  for (int32_t j = -1; j >= Lowest + 1; --j) {
    AddTheorem(State.BodyCos[j + 8], State.BodySin[j + 8], State.BodyCos[-1 + 8],
               State.BodySin[-1 + 8], State.BodyCos[j - 1 + 8], State.BodySin[j - 1 + 8]);
  }
}

// The running values of a table walk: the current term's cosine and sine
// (times T^PowerOfT) and the three sums.  A walk keeps them in local
// variables, which the compiler holds in registers from row to row, and
// writes them to the state at its end, so that no row waits for the 80-bit
// stores of the row before.
struct RunningTerms {
  long double TermCos, TermSin;
  long double Longitude, Distance, Latitude;
};

RunningTerms RunningTermsOf(const SunTheoryState& State) {
  return {State.TermCos, State.TermSin, State.SumLongitude, State.SumDistance, State.SumLatitude};
}

void StoreRunningTerms(const RunningTerms& Run, SunTheoryState& State) {
  State.TermCos = Run.TermCos;
  State.TermSin = Run.TermSin;
  State.SumLongitude = Run.Longitude;
  State.SumDistance = Run.Distance;
  State.SumLatitude = Run.Latitude;
}

// One row added to the running values: the arithmetic of AddPerturbationTerm.
inline void AddRow(const SunTheoryState& State, const PerturbationTerm& Row, RunningTerms& Run) {
  if (Row.PowerOfT == 0) {
    AddTheorem(State.EarthCos[Row.EarthMultiple + 1], State.EarthSin[Row.EarthMultiple + 1],
               State.BodyCos[Row.BodyMultiple + 8], State.BodySin[Row.BodyMultiple + 8],
               Run.TermCos, Run.TermSin);
  } else {
    Run.TermCos = Run.TermCos * State.T;
    Run.TermSin = Run.TermSin * State.T;
  }
  Run.Longitude = (Row.LonCos * Run.TermCos + Run.Longitude) + Row.LonSin * Run.TermSin;
  Run.Distance = (Row.DistCos * Run.TermCos + Run.Distance) + Row.DistSin * Run.TermSin;
  Run.Latitude = (Row.LatCos * Run.TermCos + Run.Latitude) + Row.LatSin * Run.TermSin;
}

// Applies a table row by row, in its order.  One routine serves the four
// tables, so that AddRow is expanded into it.
void ApplyTable(SunTheoryState& State, const PerturbationTerm* Rows, std::size_t Count) {
  RunningTerms Run = RunningTermsOf(State);
  for (std::size_t i = 0; i < Count; ++i) AddRow(State, Rows[i], Run);
  StoreRunningTerms(Run, State);
}

// One long-period term of the longitude, arcseconds: the argument
// ShortTwoPi * (b*T + a) is not reduced to one revolution.
long double LongPeriodTerm(long double T, long double Amplitude, long double a, long double b) {
  return Amplitude * Sine(ShortTwoPi * (b * T + a));
}

}  // namespace

void AddTheorem(long double c1, long double s1, long double c2, long double s2,
                long double& c, long double& s) {
  c = c1 * c2 - s1 * s2;
  s = s1 * c2 + c1 * s2;
}

void BeginSunTheory(long double T, SunTheoryState& State) {
  State.T = T;
  State.SumLongitude = 0.0L;
  State.SumDistance = 0.0L;
  State.SumLatitude = 0.0L;

  State.VenusAnomaly = MeanArgument(T, 0.1387306L, 162.5485917L);
  State.EarthAnomaly = MeanArgument(T, 0.9931266L, EarthMeanMotion);
  State.MarsAnomaly = MeanArgument(T, 0.054325L, 53.1666028L);
  State.JupiterAnomaly = MeanArgument(T, 0.055175L, 8.4293972L);
  State.SaturnAnomaly = MeanArgument(T, 0.88165L, 3.3938722L);
  State.MoonElongation = MeanArgument(T, 0.8274L, 1236.8531L);
  State.MoonAnomaly = MeanArgument(T, 0.3749L, 1325.5524L);
  State.MoonLatitudeArgument = MeanArgument(T, 0.2591L, 1342.2278L);

  // Index k + 1 holds the multiple k.
  State.EarthCos[0 + 1] = 1.0L;
  State.EarthSin[0 + 1] = 0.0L;
  SineCosine(State.EarthAnomaly, State.EarthSin[1 + 1], State.EarthCos[1 + 1]);
  State.EarthCos[-1 + 1] = State.EarthCos[1 + 1];
  State.EarthSin[-1 + 1] = -State.EarthSin[1 + 1];
  for (int32_t k = 1; k <= 6; ++k) {
    AddTheorem(State.EarthCos[k + 1], State.EarthSin[k + 1], State.EarthCos[1 + 1],
               State.EarthSin[1 + 1], State.EarthCos[k + 1 + 1], State.EarthSin[k + 1 + 1]);
  }
}

void AddPerturbationTerm(SunTheoryState& State, int32_t EarthMultiple, int32_t BodyMultiple,
                         int32_t PowerOfT, long double LonCos, long double LonSin,
                         long double DistCos, long double DistSin, long double LatCos,
                         long double LatSin) {
  RunningTerms Run = RunningTermsOf(State);
  AddRow(State, {EarthMultiple, BodyMultiple, PowerOfT, LonCos, LonSin, DistCos, DistSin, LatCos,
                 LatSin},
         Run);
  StoreRunningTerms(Run, State);
}

void VenusPerturbations(SunTheoryState& State) {
  State.BodyCos[0 + 8] = 1.0L;
  State.BodySin[0 + 8] = 0.0L;
  FillBodyMultiples(State, State.VenusAnomaly, -6);
  ApplyTable(State, VenusTerms, std::size(VenusTerms));
}

void MarsPerturbations(SunTheoryState& State) {
  FillBodyMultiples(State, State.MarsAnomaly, -8);
  ApplyTable(State, MarsTerms, std::size(MarsTerms));
}

void JupiterPerturbations(SunTheoryState& State) {
  FillBodyMultiples(State, State.JupiterAnomaly, -4);
  ApplyTable(State, JupiterTerms, std::size(JupiterTerms));
}

void SaturnPerturbations(SunTheoryState& State) {
  FillBodyMultiples(State, State.SaturnAnomaly, -2);
  ApplyTable(State, SaturnTerms, std::size(SaturnTerms));
}

void MoonPerturbations(SunTheoryState& State) {
  const long double D = State.MoonElongation;
  const long double A = State.MoonAnomaly;
  const long double U = State.MoonLatitudeArgument;
  const long double M3 = State.EarthAnomaly;

  // Each argument's sine and cosine are taken together; the sums are formed
  // in the order of the terms.
  long double SinD, CosD, SinDMinusA, CosDMinusA, SinDPlusA, CosDPlusA;
  long double SinDMinusM3, CosDMinusM3, SinDPlusM3, CosDPlusM3;
  SineCosine(D, SinD, CosD);
  SineCosine(D - A, SinDMinusA, CosDMinusA);
  SineCosine(D + A, SinDPlusA, CosDPlusA);
  SineCosine(D - M3, SinDMinusM3, CosDMinusM3);
  SineCosine(D + M3, SinDPlusM3, CosDPlusM3);

  State.SumLongitude = State.SumLongitude + 6.45L * SinD;
  State.SumLongitude = State.SumLongitude - 0.42L * SinDMinusA;
  State.SumLongitude = State.SumLongitude + 0.18L * SinDPlusA;
  State.SumLongitude = State.SumLongitude + 0.17L * SinDMinusM3;
  State.SumLongitude = State.SumLongitude - 0.06L * SinDPlusM3;

  State.SumDistance = State.SumDistance + 30.76L * CosD;
  State.SumDistance = State.SumDistance - 3.06L * CosDMinusA;
  State.SumDistance = State.SumDistance + 0.85L * CosDPlusA;
  State.SumDistance = State.SumDistance - 0.58L * CosDPlusM3;
  State.SumDistance = State.SumDistance + 0.57L * CosDMinusM3;

  State.SumLatitude = State.SumLatitude + 0.576L * Sine(U);
}

void SunEclipticCoordinates(long double T, long double& L, long double& B, long double& R) {
  SunTheoryState State{};
  BeginSunTheory(T, State);

  VenusPerturbations(State);
  MarsPerturbations(State);
  JupiterPerturbations(State);
  SaturnPerturbations(State);
  MoonPerturbations(State);

  State.SumLongitude = State.SumLongitude + LongPeriodTerm(T, 6.40L, 0.6983L, 0.0561L);
  State.SumLongitude = State.SumLongitude + LongPeriodTerm(T, 1.87L, 0.5764L, 0.4174L);
  State.SumLongitude = State.SumLongitude + LongPeriodTerm(T, 0.27L, 0.4189L, 0.3306L);
  State.SumLongitude = State.SumLongitude + LongPeriodTerm(T, 0.20L, 0.3581L, 2.4814L);

  const long double S = (State.EarthAnomaly / ShortTwoPi + 0.7859453L) +
                        ((PerihelionAcceleration * T + PerihelionRate) * T + State.SumLongitude) /
                            ArcsecondsPerRevolution;
  L = FullTwoPi * Frac(S);
  R = (1.0001398L - 0.0000007L * T) + State.SumDistance * 0.000001L;
  B = (State.SumLatitude / ArcsecondsPerDegree) * FullDegreesToRadians;
}

}  // namespace sunpole
