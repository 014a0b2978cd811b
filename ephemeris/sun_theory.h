#pragma once
// Geocentric ecliptic coordinates of the Sun from a low-precision analytical
// theory: Keplerian terms of the Earth's orbit, perturbations by Venus, Mars,
// Jupiter, Saturn and the Moon, and four long-period terms.  Every quantity
// is 80-bit extended (long double); table multiples are 32-bit integers.

#include <cstdint>

// One row of a planetary perturbation table.  Its argument is
// EarthMultiple*M3 + BodyMultiple*Mb.  PowerOfT 0 starts a new argument;
// 1 or 2 reuses the argument of the row before, times T once more.
struct PerturbationTerm {
  int32_t EarthMultiple, BodyMultiple, PowerOfT;
  long double LonCos, LonSin;    // arcseconds
  long double DistCos, DistSin;  // 0.000001 astronomical unit
  long double LatCos, LatSin;    // arcseconds
};

// Working state of one evaluation of SunEclipticCoordinates.
struct SunTheoryState {
  long double T;  // Julian centuries since J2000
  // Mean arguments, radians.
  long double VenusAnomaly, EarthAnomaly, MarsAnomaly, JupiterAnomaly, SaturnAnomaly;
  long double MoonElongation, MoonAnomaly, MoonLatitudeArgument;
  // cos(k*M3), sin(k*M3) for k = -1..7, stored at index k + 1.
  long double EarthCos[9], EarthSin[9];
  // cos(j*Mb), sin(j*Mb) for j = -8..0, stored at index j + 8.
  long double BodyCos[9], BodySin[9];
  // Cosine and sine of the current term's argument, times T^PowerOfT.
  long double TermCos, TermSin;
  long double SumLongitude;  // arcseconds
  long double SumDistance;   // 0.000001 astronomical unit
  long double SumLatitude;   // arcseconds
};

// Given:    T        extended  Julian centuries since J2000
// Returned: L        extended  ecliptic longitude, radians, mean equinox of date;
//                              in [0, 2pi) for T >= 0, in (-2pi, 0] possible before
//           B        extended  ecliptic latitude, radians
//           R        extended  distance Earth-Sun, astronomical units
void SunEclipticCoordinates(long double T, long double& L, long double& B, long double& R);

// From cos a, sin a, cos b, sin b writes c = cos(a + b), then s = sin(a + b).
// The inputs are values, so an output may alias an input variable.
void AddTheorem(long double c1, long double s1, long double c2, long double s2,
                long double& c, long double& s);

// Adds one periodic term to the three sums of the state.
void AddPerturbationTerm(SunTheoryState& State, int32_t EarthMultiple, int32_t BodyMultiple,
                         int32_t PowerOfT, long double LonCos, long double LonSin,
                         long double DistCos, long double DistSin, long double LatCos,
                         long double LatSin);

// Each fills the body multiples of its planet and applies its table in order.
void VenusPerturbations(SunTheoryState& State);
void MarsPerturbations(SunTheoryState& State);
void JupiterPerturbations(SunTheoryState& State);
void SaturnPerturbations(SunTheoryState& State);
// Adds the lunar terms to the three sums.
void MoonPerturbations(SunTheoryState& State);
