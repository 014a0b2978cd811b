#pragma once
// Truncation of an extended real toward zero that leaves the x87 control
// word alone.
//
// std::trunc on long double switches the x87 rounding mode to truncation
// around an frndint and back.  Each switch (fldcw) holds up the whole
// floating-point pipeline: in the mean arguments of the Sun theory it cost
// more than all their other arithmetic.  This routine forms the same value
// in the rounding mode in force, round to nearest: below 2^63 in magnitude,
// |x| + 2^63 has a unit of 1 in its last place, so (|x| + 2^63) - 2^63 is |x|
// rounded to a whole number (both steps exact but the rounding), and one
// less when that rounded up.

#include <cmath>

// Below 2^63 the two choices, whether the rounding went up and the sign of
// x, change from one argument to the next; made by branches they were
// mispredicted about half the time, which cost more than the arithmetic.
// On x87 they are made by conditional moves (fcmov) instead: the same
// values are chosen, only without branches.  Both helpers serve
// TruncateTowardZero alone (a header has no unnamed namespace to hide them).

#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)

// Rounded - 1 when Rounded > Magnitude, else Rounded.
inline long double TruncationWholePart(long double Rounded, long double Magnitude) {
  long double Whole;
  asm("fcomi %%st(1), %%st\n\t"  // Rounded against Magnitude
      "fld %%st(0)\n\t"
      "fld1\n\t"
      "fsubrp\n\t"                // Rounded - 1, Rounded, Magnitude
      "fcmovbe %%st(1), %%st\n\t" // Rounded when not above
      "fstp %%st(1)"
      : "=t"(Whole)
      : "0"(Rounded), "u"(Magnitude)
      : "cc", "st(6)", "st(7)");
  return Whole;
}

// Whole with the sign of x: -Whole when x < 0, x itself when x is a zero.
inline long double TruncationWithSignOf(long double Whole, long double x) {
  long double Signed;
  asm("fldz\n\t"
      "fcomip %%st(2), %%st\n\t"  // 0 against x
      "fld %%st(0)\n\t"
      "fchs\n\t"                  // -Whole, Whole, x
      "fcmovbe %%st(1), %%st\n\t" // Whole when x >= 0
      "fcmove %%st(2), %%st\n\t"  // x when x is a zero
      "fstp %%st(1)"
      : "=t"(Signed)
      : "0"(Whole), "u"(x)
      : "cc", "st(7)");
  return Signed;
}

#else

inline long double TruncationWholePart(long double Rounded, long double Magnitude) {
  return Rounded > Magnitude ? Rounded - 1.0L : Rounded;
}

inline long double TruncationWithSignOf(long double Whole, long double x) {
  if (x < 0.0L) return -Whole;
  if (x > 0.0L) return Whole;
  return x;  // a zero of either sign
}

#endif

// Given:    x  extended  any value
// Returned:    extended  the same bits as std::trunc(x): a zero keeps the sign
//                        of x (-0.25 gives -0); a magnitude of 2^63 or more,
//                        an infinity and a NaN come back as x
//
// Relies on the x87 defaults of the process: round to nearest, 64-bit
// significand.  Nothing in this program changes them.
inline long double TruncateTowardZero(long double x) {
  constexpr long double TwoTo63 = 9223372036854775808.0L;
  const long double Magnitude = std::fabs(x);
  if (!(Magnitude < TwoTo63)) return x;
  const long double Rounded = (Magnitude + TwoTo63) - TwoTo63;
  return TruncationWithSignOf(TruncationWholePart(Rounded, Magnitude), x);
}
