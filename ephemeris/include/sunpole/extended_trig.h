#pragma once

namespace sunpole {
// Sine and cosine of an extended argument, computed here rather than by the
// C runtime, so that every build of the program, on any system, gives the
// same bits.
//
// The ephemeris takes sines and cosines of arguments up to thousands of
// radians, and far more for dates far from the present, and multiplies some
// of them by large powers of the time: far from the present one last bit of
// a sine can move the eighth decimal of the table.  So each result here is
// correctly rounded: the exact sine or cosine of X rounded to the nearest
// extended number, the one result that every correct implementation gives.
//
// Given:    X  extended  radians, any value
// Returned:    extended  sin X, cos X, correctly rounded; NaN for
//                        infinities and NaN
//
// X is reduced to R = X - N*pi/2, |R| <= pi/4, with 2/pi to 16896 bits: R
// is known to 128 bits for every finite X.  The kernels evaluate the Taylor
// series of sin R and cos R, their leading terms in pairs of extended
// values, to a sum within a bound of the exact value that the rounding
// errors of each step give: 5.5 * 2^-64 (sine) or 14 * 2^-64 (cosine) of
// the one term evaluated in plain extended arithmetic, R^5/120 and less or
// R^6/720 and less, plus 2^-100 of the result.  When that interval around
// the sum holds no midpoint between extended numbers, the sum rounded is
// the result; otherwise (a few results in a thousand) X is reduced again
// to about 189 bits and the series summed in 192-bit integers, which
// decides every rounding unless the exact value lies within some 2^-120
// units in the last place of a midpoint.  Below 2^-32 in magnitude sin X
// rounds to X and cos X to 1.  So every result is within half a unit in its
// last place of the exact value; the tests hold them to MPFR's correctly
// rounded sin and cos, bit for bit, on a million fresh arguments each run
// and on a table of results within 10^-3 units of a midpoint.  Correct
// only with the x87 precision control at 64 bits and rounding to nearest.
long double Sine(long double X);
long double Cosine(long double X);
// Both of one argument, reduced once: the same values as Sine and Cosine.
void SineCosine(long double X, long double& S, long double& C);

// Angle of the point (X, Y) from the x axis toward the y axis, from the
// x87's one-argument arctangent of the smaller over the larger magnitude,
// so that every build gives the same bits.
//
// Given:    Y, X  extended  the point, any values
// Returned:       extended  radians in (-pi, pi]; 0 at the origin
long double ArcTangent2(long double Y, long double X);

}  // namespace sunpole
