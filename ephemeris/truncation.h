#pragma once
// Truncation of an extended real toward zero that leaves the x87 control
// word alone.
//
// std::trunc on long double switches the x87 rounding mode to truncation
// around an frndint and back, and each switch (fldcw) holds up the
// floating-point pipeline.  This routine forms the same value in the
// rounding mode in force, round to nearest: below 2^63 in magnitude,
// |x| + 2^63 has a unit of 1 in its last place, so (|x| + 2^63) - 2^63 is |x|
// rounded to a whole number (both steps exact but the rounding), and one
// less when that rounded up.

#include <cfloat>
#include <cmath>

namespace sunpole {

// Given:    x  extended  any value
// Returned:    extended  the same bits as std::trunc(x): a zero keeps the sign
//                        of x (-0.25 gives -0); a magnitude of 2^63 or more,
//                        an infinity and a NaN come back as x
//
// Relies on the x87 defaults of the process: round to nearest, 64-bit
// significand.  Nothing in this program changes them.
inline long double TruncateTowardZero(long double x) {
#if LDBL_MANT_DIG != 64
  // Not the x87 (WebAssembly's 128-bit long double): no control word to
  // spare, and a wider significand than the sum below assumes.
  return std::trunc(x);
#else
  constexpr long double TwoTo63 = 9223372036854775808.0L;
  const long double Magnitude = std::fabs(x);
  if (!(Magnitude < TwoTo63)) return x;
  long double Whole = (Magnitude + TwoTo63) - TwoTo63;
  if (Whole > Magnitude) Whole = Whole - 1.0L;
  return std::copysign(Whole, x);
#endif
}

}  // namespace sunpole
