#pragma once
// Coefficients of the planetary perturbations of the Sun's geocentric
// position, applied row by row in the order given.  Longitude and latitude
// coefficients are arcseconds, distance coefficients 0.000001 astronomical
// unit; each is the decimal value shown rounded to extended.  A row with
// T^k 1 or 2 extends the row before it: same argument, its coefficients
// applying to T or T^2 times the cosine and sine; its two multiples repeat
// those of that row and are not read.

#include <iterator>

#include "ephemeris/sun_theory.h"

namespace sunpole {

// clang-format off

// Perturbations by Venus, argument EarthMultiple*M3 + BodyMultiple*M2.  The
// first six rows (BodyMultiple 0) are the Keplerian terms of the Earth's
// orbit in M3 alone: the equation of the centre and the radius vector, with
// their changes in T and T^2.
inline constexpr PerturbationTerm VenusTerms[] = {
  // M3  Mb  T^k   LonCos     LonSin      DistCos    DistSin   LatCos   LatSin
  {  1,   0,   0,  -0.22L,  6892.76L,  -16707.37L,    -0.54L,   0.00L,   0.00L},
  {  1,   0,   1,  -0.06L,   -17.35L,      42.04L,    -0.15L,   0.00L,   0.00L},
  {  1,   0,   2,  -0.01L,    -0.05L,       0.13L,    -0.02L,   0.00L,   0.00L},
  {  2,   0,   0,   0.00L,    71.98L,    -139.57L,     0.00L,   0.00L,   0.00L},
  {  2,   0,   1,   0.00L,    -0.36L,       0.70L,     0.00L,   0.00L,   0.00L},
  {  3,   0,   0,   0.00L,     1.04L,      -1.75L,     0.00L,   0.00L,   0.00L},
  {  0,  -1,   0,   0.03L,    -0.07L,      -0.16L,    -0.07L,   0.02L,  -0.02L},
  {  1,  -1,   0,   2.35L,    -4.23L,      -4.75L,    -2.64L,   0.00L,   0.00L},
  {  1,  -2,   0,  -0.10L,     0.06L,       0.12L,     0.20L,   0.02L,   0.00L},
  {  2,  -1,   0,  -0.06L,    -0.03L,       0.20L,    -0.01L,   0.01L,  -0.09L},
  {  2,  -2,   0,  -4.70L,     2.90L,       8.28L,    13.42L,   0.01L,  -0.01L},
  {  3,  -2,   0,   1.80L,    -1.74L,      -1.44L,    -1.57L,   0.04L,  -0.06L},
  {  3,  -3,   0,  -0.67L,     0.03L,       0.11L,     2.43L,   0.01L,   0.00L},
  {  4,  -2,   0,   0.03L,    -0.03L,       0.10L,     0.09L,   0.01L,  -0.01L},
  {  4,  -3,   0,   1.51L,    -0.40L,      -0.88L,    -3.36L,   0.18L,  -0.10L},
  {  4,  -4,   0,  -0.19L,    -0.09L,      -0.38L,     0.77L,   0.00L,   0.00L},
  {  5,  -3,   0,   0.76L,    -0.68L,       0.30L,     0.37L,   0.01L,   0.00L},
  {  5,  -4,   0,  -0.14L,    -0.04L,      -0.11L,     0.43L,  -0.03L,   0.00L},
  {  5,  -5,   0,  -0.05L,    -0.07L,      -0.31L,     0.21L,   0.00L,   0.00L},
  {  6,  -4,   0,   0.15L,    -0.04L,      -0.06L,    -0.21L,   0.01L,   0.00L},
  {  6,  -5,   0,  -0.03L,    -0.03L,      -0.09L,     0.09L,  -0.01L,   0.00L},
  {  6,  -6,   0,   0.00L,    -0.04L,      -0.18L,     0.02L,   0.00L,   0.00L},
  {  7,  -5,   0,  -0.12L,    -0.03L,      -0.08L,     0.31L,  -0.02L,  -0.01L},
};
static_assert(std::size(VenusTerms) == 23);

// Perturbations by Mars, argument EarthMultiple*M3 + BodyMultiple*M4.
inline constexpr PerturbationTerm MarsTerms[] = {
  // M3  Mb  T^k   LonCos     LonSin      DistCos    DistSin   LatCos   LatSin
  {  1,  -1,   0,  -0.22L,     0.17L,      -0.21L,    -0.27L,   0.00L,   0.00L},
  {  1,  -2,   0,  -1.66L,     0.62L,       0.16L,     0.28L,   0.00L,   0.00L},
  {  2,  -2,   0,   1.96L,     0.57L,      -1.32L,     4.55L,   0.00L,   0.01L},
  {  2,  -3,   0,   0.40L,     0.15L,      -0.17L,     0.46L,   0.00L,   0.00L},
  {  2,  -4,   0,   0.53L,     0.26L,       0.09L,    -0.22L,   0.00L,   0.00L},
  {  3,  -3,   0,   0.05L,     0.12L,      -0.35L,     0.15L,   0.00L,   0.00L},
  {  3,  -4,   0,  -0.13L,    -0.48L,       1.06L,    -0.29L,   0.01L,   0.00L},
  {  3,  -5,   0,  -0.04L,    -0.20L,       0.20L,    -0.04L,   0.00L,   0.00L},
  {  4,  -4,   0,   0.00L,    -0.03L,       0.10L,     0.04L,   0.00L,   0.00L},
  {  4,  -5,   0,   0.05L,    -0.07L,       0.20L,     0.14L,   0.00L,   0.00L},
  {  4,  -6,   0,  -0.10L,     0.11L,      -0.23L,    -0.22L,   0.00L,   0.00L},
  {  5,  -7,   0,  -0.05L,     0.00L,       0.01L,    -0.14L,   0.00L,   0.00L},
  {  5,  -8,   0,   0.05L,     0.01L,      -0.02L,     0.10L,   0.00L,   0.00L},
};
static_assert(std::size(MarsTerms) == 13);

// Perturbations by Jupiter, argument EarthMultiple*M3 + BodyMultiple*M5.
inline constexpr PerturbationTerm JupiterTerms[] = {
  // M3  Mb  T^k   LonCos     LonSin      DistCos    DistSin   LatCos   LatSin
  { -1,  -1,   0,   0.01L,     0.07L,       0.18L,    -0.02L,   0.00L,  -0.02L},
  {  0,  -1,   0,  -0.31L,     2.58L,       0.52L,     0.34L,   0.02L,   0.00L},
  {  1,  -1,   0,  -7.21L,    -0.06L,       0.13L,   -16.27L,   0.00L,  -0.02L},
  {  1,  -2,   0,  -0.54L,    -1.52L,       3.09L,    -1.12L,   0.01L,  -0.17L},
  {  1,  -3,   0,  -0.03L,    -0.21L,       0.38L,    -0.06L,   0.00L,  -0.02L},
  {  2,  -1,   0,  -0.16L,     0.05L,      -0.18L,    -0.31L,   0.01L,   0.00L},
  {  2,  -2,   0,   0.14L,    -2.73L,       9.23L,     0.48L,   0.00L,   0.00L},
  {  2,  -3,   0,   0.07L,    -0.55L,       1.83L,     0.25L,   0.01L,   0.00L},
  {  2,  -4,   0,   0.02L,    -0.08L,       0.25L,     0.06L,   0.00L,   0.00L},
  {  3,  -2,   0,   0.01L,    -0.07L,       0.16L,     0.04L,   0.00L,   0.00L},
  {  3,  -3,   0,  -0.16L,    -0.03L,       0.08L,    -0.64L,   0.00L,   0.00L},
  {  3,  -4,   0,  -0.04L,    -0.01L,       0.03L,    -0.17L,   0.00L,   0.00L},
};
static_assert(std::size(JupiterTerms) == 12);

// Perturbations by Saturn, argument EarthMultiple*M3 + BodyMultiple*M6.
inline constexpr PerturbationTerm SaturnTerms[] = {
  // M3  Mb  T^k   LonCos     LonSin      DistCos    DistSin   LatCos   LatSin
  {  0,  -1,   0,   0.00L,     0.32L,       0.01L,     0.00L,   0.00L,   0.00L},
  {  1,  -1,   0,  -0.08L,    -0.41L,       0.97L,    -0.18L,   0.00L,  -0.01L},
  {  1,  -2,   0,   0.04L,     0.10L,      -0.23L,     0.10L,   0.00L,   0.00L},
  {  2,  -2,   0,   0.04L,     0.10L,      -0.35L,     0.13L,   0.00L,   0.00L},
};
static_assert(std::size(SaturnTerms) == 4);
// clang-format on

}  // namespace sunpole
