#pragma once

namespace sunpole {
// Sine and cosine of an extended argument, computed here rather than by the
// C runtime, so that every build of the program, on any system, gives the
// same bits.
//
// The ephemeris takes sines and cosines of arguments up to thousands of
// radians, and far more for dates far from the present.  The C runtimes'
// sinl and cosl differ in the last bits of such results, and even those
// that reduce exactly round a few results the other way.  Far from the present
// the longitude is only resolved to about 1e-8 degrees, so a single such
// difference can show in the eighth decimal of the table.
//
// Given:    X  extended  radians, any value
// Returned:    extended  sin X, cos X; NaN for infinities and NaN
//
// X is reduced to R = X - N*pi/2, |R| <= pi/4, with 2/pi to 16896 bits: R
// is known to 128 bits for every finite X.  The kernels evaluate the Taylor
// series of sin R and cos R, their leading terms in pairs of extended
// values, so that each result is within a small fraction of a unit in its
// last place before the final rounding.  Below 2^-32 in magnitude sin X
// is X and cos X is 1.  Correct only with the x87 precision control at 64
// bits and rounding to nearest.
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
