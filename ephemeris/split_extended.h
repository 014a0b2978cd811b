#pragma once
// An extended constant held as two doubles, for the table walks of the Sun
// theory and the nutation.
//
// Hi is the value rounded to double and Lo the rest: the value has a 64-bit
// significand and Hi its first 53 bits rounded, so the rest has at most 11
// significant bits and is a double exactly (for the table values, all far
// above the smallest normal double).  Hi + Lo, added in extended, is the
// value again, bit for bit.  The x87 loads an 80-bit value from memory in
// microcode: on this hardware such a load took more than twice as long as a
// pair of double loads with its addition, and with the coefficients loaded
// whole a table walk took half as long again.

struct SplitExtended {
  double Hi, Lo;
};

// Lo is formed as -(Hi - x): the same value as x - Hi, except that an exact
// rest is -0, so that Hi + Lo gives back a zero with its sign (-0 + -0 is
// -0, +0 + -0 is +0).
constexpr SplitExtended SplitOf(long double x) {
  const double Hi = static_cast<double>(x);
  return {Hi, static_cast<double>(-(static_cast<long double>(Hi) - x))};
}

// True when Hi + Lo gives back x with its sign.  The sign of a zero is read
// with copysign, which both GCC and Clang evaluate in a constant expression
// (Clang does not evaluate signbit there).
constexpr bool SplitsExactly(long double x) {
  const SplitExtended c = SplitOf(x);
  const long double Back = static_cast<long double>(c.Hi) + static_cast<long double>(c.Lo);
  return Back == x && __builtin_copysignl(1.0L, Back) == __builtin_copysignl(1.0L, x);
}

// Hi + Lo in extended.  On x87 the asm reads both halves from memory, so
// that the compiler does not fold them back into an 80-bit constant.  Clang
// takes the plain sum, which gives the same value.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
inline __attribute__((always_inline)) long double JoinSplit(const SplitExtended& c) {
  long double Value;
  asm("fldl %[hi]\n\tfaddl %[lo]" : "=t"(Value) : [hi] "m"(c.Hi), [lo] "m"(c.Lo));
  return Value;
}
#else
inline long double JoinSplit(const SplitExtended& c) {
  return static_cast<long double>(c.Hi) + static_cast<long double>(c.Lo);
}
#endif
