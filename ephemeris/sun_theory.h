#pragma once
// Geocentric ecliptic coordinates of the Sun from a low-precision analytical
// theory: Keplerian terms of the Earth's orbit, perturbations by Venus, Mars,
// Jupiter, Saturn and the Moon, and four long-period terms.  Every quantity
// is 80-bit extended (long double); table multiples are 32-bit integers.

#include <cstdint>

namespace sunpole {

// One row of a planetary perturbation table.  Its argument is
// EarthMultiple*M3 + BodyMultiple*Mb, Mb the mean anomaly of the table's
// body; EarthMultiple lies in -1..7, BodyMultiple in the body's lowest
// multiple..0.  PowerOfT 0 starts a new argument; 1 or 2 reuses the argument
// of the row before, times T once more, and its multiples are not read.
struct PerturbationTerm {
  int32_t EarthMultiple, BodyMultiple, PowerOfT;
  long double LonCos, LonSin;    // arcseconds
  long double DistCos, DistSin;  // 0.000001 astronomical unit
  long double LatCos, LatSin;    // arcseconds
};

// Working state of one evaluation of SunEclipticCoordinates; it lives on the
// stack of that call and nothing of it survives the call.
struct SunTheoryState {
  long double T;  // Julian centuries since J2000
  // Mean arguments, radians: M2, M3, M4, M5, M6, then D, A, U of the Moon.
  // Each is 6.283185307 * Frac(b*T + a) and has the sign of b*T + a.
  long double VenusAnomaly, EarthAnomaly, MarsAnomaly, JupiterAnomaly, SaturnAnomaly;
  long double MoonElongation, MoonAnomaly, MoonLatitudeArgument;
  // cos(k*M3), sin(k*M3) for k = -1..7, stored at index k + 1.
  long double EarthCos[9], EarthSin[9];
  // cos(j*Mb), sin(j*Mb) for j = -8..0, stored at index j + 8, Mb the mean
  // anomaly of the body in hand.  The four planets use these arrays in
  // turn; entries below a body's lowest multiple are stale and not read.
  long double BodyCos[9], BodySin[9];
  // Cosine and sine of the current term's argument, times T^PowerOfT.
  long double TermCos, TermSin;
  long double SumLongitude;  // arcseconds
  long double SumDistance;   // 0.000001 astronomical unit
  long double SumLatitude;   // arcseconds
};

// Sun's geocentric ecliptic coordinates for one instant.
//
// Given:    T        extended  Julian centuries since J2000
// Returned: L        extended  ecliptic longitude, radians, mean equinox of date;
//                              in [0, 2pi) for T >= 0, in (-2pi, 0] possible before
//           B        extended  ecliptic latitude, radians
//           R        extended  distance Earth-Sun, astronomical units
//
// L is 2pi times the fractional part, sign kept, of the longitude in
// revolutions; it is not corrected into [0, 2pi).  Nothing is kept between
// calls: the same T gives the same three values.
void SunEclipticCoordinates(long double T, long double& L, long double& B, long double& R);

// Starts an evaluation: sets T, clears the three sums, computes the eight
// mean arguments and the multiples -1..7 of M3 (two trigonometric calls,
// the rest by AddTheorem).
//
// Given:    T      extended        Julian centuries since J2000
// Returned: State  SunTheoryState  T, sums, mean arguments, EarthCos/EarthSin
//                                  written; the other fields untouched
void BeginSunTheory(long double T, SunTheoryState& State);

// From cos a, sin a, cos b, sin b writes c = cos(a + b), then s = sin(a + b):
// c = c1*c2 - s1*s2, s = s1*c2 + c1*s2, extended.
// The inputs are values, so an output may alias an input variable.
void AddTheorem(long double c1, long double s1, long double c2, long double s2,
                long double& c, long double& s);

// Adds one periodic term to the three sums of the state.
//
// Given:    State       SunTheoryState  EarthCos/EarthSin and BodyCos/BodySin
//                                       filled; T; for PowerOfT 1 or 2 the
//                                       TermCos/TermSin of the row before
//           multiples, PowerOfT, six coefficients as in PerturbationTerm
// Returned: State       TermCos, TermSin and the three sums updated
//
// PowerOfT 0 forms the cosine and sine of the argument from the stored
// multiples; any other value multiplies the previous TermCos, TermSin by T.
// Each sum becomes (Cos coefficient * TermCos + sum) + Sin coefficient * TermSin.
void AddPerturbationTerm(SunTheoryState& State, int32_t EarthMultiple, int32_t BodyMultiple,
                         int32_t PowerOfT, long double LonCos, long double LonSin,
                         long double DistCos, long double DistSin, long double LatCos,
                         long double LatSin);

// Each fills the body multiples of its planet (Venus -6..0, Mars -8..-1,
// Jupiter -4..-1, Saturn -2..-1; index 0 is set by Venus alone) and applies
// its table in order.  They expect the state from BeginSunTheory.
void VenusPerturbations(SunTheoryState& State);
void MarsPerturbations(SunTheoryState& State);
void JupiterPerturbations(SunTheoryState& State);
void SaturnPerturbations(SunTheoryState& State);
// Adds the lunar terms in D, A, U and M3 to the three sums.
void MoonPerturbations(SunTheoryState& State);

}  // namespace sunpole
