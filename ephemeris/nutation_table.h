#pragma once
// The fundamental arguments of the Moon and the Sun and the 62 periodic terms
// of the nutation series (the term in the Moon's node alone is written out in
// NutationAngles).

#include <cstdint>
#include <iterator>

#include "ephemeris/nutation.h"

namespace sunpole {

// Fundamental arguments in degrees as cubics A0 + A1*T + A2*T^2 + A3*T^3 in
// T (Julian centuries since J2000), in the order in which the series and the
// columns of NutationTable use them.
// clang-format off
// l: mean anomaly of the Moon
inline constexpr CubicCoefficients MoonAnomalyPoly = {
    134.9629814, 477198.8673981,  0.0086972,   0.00001778};
// l': mean anomaly of the Sun
inline constexpr CubicCoefficients SunAnomalyPoly = {
    357.5277233,  35999.05034,   -0.0001603,  -0.00000333};
// F: mean argument of latitude of the Moon
inline constexpr CubicCoefficients MoonLatitudePoly = {
     93.2719103, 483202.0175381, -0.0036825,   0.000003056};
// D: mean elongation of the Moon from the Sun
inline constexpr CubicCoefficients MoonElongationPoly = {
    297.8503631, 445267.11148,   -0.0019142,   0.000005278};
// Omega: longitude of the mean ascending node of the Moon's orbit
inline constexpr CubicCoefficients MoonNodePoly = {
    125.0445222,  -1934.1362608,  0.00207833,  0.00000222};
// clang-format on

// Number of fundamental arguments: l, l', F, D, Omega.
inline constexpr int32_t FundamentalArgumentCount = 5;

// Sines or cosines of the multiples of the fundamental arguments: row j is
// argument j in the order l, l', F, D, Omega, column k - 1 holds multiple k.
using MultiplesTable = double[FundamentalArgumentCount][MaxMultiple];

// Periodic terms of the nutation.  The argument of a row is the sum of its
// Multipliers times l, l', F, D, Omega.  The table keeps three invariants the
// summation relies on: every row has a non-zero multiplier; no multiplier
// exceeds in magnitude the multiples prepared for its argument (3, 2, 4, 4, 2);
// a row with EpsCoef 0 has EpsRate 0.
// clang-format off
inline constexpr NutationTerm NutationTable[] = {
  // l  l'   F   D  Om      Psi Rate    Eps Rate      row
  {{ 0,  0,  2, -2,  2}, -13187, -16,  5736, -31},  //  1
  {{ 0,  0,  2,  0,  2},  -2274,  -2,   977,  -5},  //  2
  {{ 0,  0,  0,  0,  2},   2062,   2,  -895,   5},  //  3
  {{ 0,  1,  0,  0,  0},   1426, -34,    54,  -1},  //  4
  {{ 1,  0,  0,  0,  0},    712,   1,    -7,   0},  //  5
  {{ 0,  1,  2, -2,  2},   -517,  12,   224,  -6},  //  6
  {{ 0,  0,  2,  0,  1},   -386,  -4,   200,   0},  //  7
  {{ 1,  0,  2,  0,  2},   -301,   0,   129,  -1},  //  8
  {{ 0, -1,  2, -2,  2},    217,  -5,   -95,   3},  //  9
  {{ 1,  0,  0, -2,  0},   -158,   0,     0,   0},  // 10
  {{ 0,  0,  2, -2,  1},    129,   1,   -70,   0},  // 11
  {{-1,  0,  2,  0,  2},    123,   0,   -53,   0},  // 12
  {{ 0,  0,  0,  2,  0},     63,   0,     0,   0},  // 13
  {{ 1,  0,  0,  0,  1},     63,   1,   -33,   0},  // 14
  {{-1,  0,  2,  2,  2},    -59,   0,    26,   0},  // 15
  {{-1,  0,  0,  0,  1},    -58,  -1,    32,   0},  // 16
  {{ 1,  0,  2,  0,  1},    -51,   0,    27,   0},  // 17
  {{ 2,  0,  0, -2,  0},     48,   0,     0,   0},  // 18
  {{-2,  0,  2,  0,  1},     46,   0,   -24,   0},  // 19
  {{ 0,  0,  2,  2,  2},    -38,   0,    16,   0},  // 20
  {{ 2,  0,  2,  0,  2},    -31,   0,    13,   0},  // 21
  {{ 2,  0,  0,  0,  0},     29,   0,     0,   0},  // 22
  {{ 1,  0,  2, -2,  2},     29,   0,   -12,   0},  // 23
  {{ 0,  0,  2,  0,  0},     26,   0,     0,   0},  // 24
  {{ 0,  0,  2, -2,  0},    -22,   0,     0,   0},  // 25
  {{-1,  0,  2,  0,  1},     21,   0,   -10,   0},  // 26
  {{ 0,  2,  0,  0,  0},     17,  -1,     0,   0},  // 27
  {{-1,  0,  0,  2,  1},     16,   0,    -8,   0},  // 28
  {{ 0,  2,  2, -2,  2},    -16,   1,     7,   0},  // 29
  {{ 0,  1,  0,  0,  1},    -15,   0,     9,   0},  // 30
  {{ 1,  0,  0, -2,  1},    -13,   0,     7,   0},  // 31
  {{ 0, -1,  0,  0,  1},    -12,   0,     6,   0},  // 32
  {{ 2,  0, -2,  0,  0},     11,   0,     0,   0},  // 33
  {{-1,  0,  2,  2,  1},    -10,   0,     5,   0},  // 34
  {{ 1,  0,  2,  2,  2},     -8,   0,     3,   0},  // 35
  {{ 0,  1,  2,  0,  2},      7,   0,    -3,   0},  // 36
  {{ 1,  1,  0, -2,  0},     -7,   0,     0,   0},  // 37
  {{ 0, -1,  2,  0,  2},     -7,   0,     3,   0},  // 38
  {{ 0,  0,  2,  2,  1},     -7,   0,     3,   0},  // 39
  {{ 1,  0,  0,  2,  0},      6,   0,     0,   0},  // 40
  {{ 2,  0,  2, -2,  2},      6,   0,    -3,   0},  // 41
  {{ 1,  0,  2, -2,  1},      6,   0,    -3,   0},  // 42
  {{-2,  0,  0,  2,  1},     -6,   0,     3,   0},  // 43
  {{ 0,  0,  0,  2,  1},     -6,   0,     3,   0},  // 44
  {{ 1, -1,  0,  0,  0},      5,   0,     0,   0},  // 45
  {{ 0, -1,  2, -2,  1},     -5,   0,     3,   0},  // 46
  {{ 0,  0,  0, -2,  1},     -5,   0,     3,   0},  // 47
  {{ 2,  0,  2,  0,  1},     -5,   0,     3,   0},  // 48
  {{-2,  0,  2,  0,  2},     -3,   0,     0,   0},  // 49
  {{ 2,  0,  0, -2,  1},      4,   0,     0,   0},  // 50
  {{ 0,  1,  2, -2,  1},      4,   0,     0,   0},  // 51
  {{ 1, -1,  2,  0,  2},     -3,   0,     0,   0},  // 52
  {{-1, -1,  2,  2,  2},     -3,   0,     0,   0},  // 53
  {{ 3,  0,  2,  0,  2},     -3,   0,     0,   0},  // 54
  {{ 0, -1,  2,  2,  2},     -3,   0,     0,   0},  // 55
  {{ 1, -1,  0, -1,  0},     -3,   0,     0,   0},  // 56
  {{ 1,  0,  0, -1,  0},     -4,   0,     0,   0},  // 57
  {{ 0,  1,  0, -2,  0},     -4,   0,     0,   0},  // 58
  {{ 1,  0, -2,  0,  0},      4,   0,     0,   0},  // 59
  {{ 0,  0,  0,  1,  0},     -4,   0,     0,   0},  // 60
  {{ 1,  1,  0,  0,  0},     -3,   0,     0,   0},  // 61
  {{ 1,  0,  2,  0,  0},      3,   0,     0,   0},  // 62
};
// clang-format on
static_assert(std::size(NutationTable) == 62);

}  // namespace sunpole
