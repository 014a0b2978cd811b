#pragma once
// The x87 precision control at program start.
//
// Every extended (long double) operation of the library must run at the
// x87's full 64-bit significand with rounding to nearest, or its results
// differ in the last bits.  Linux starts every process so; a Windows thread
// may start with the precision control at 53 bits, which would round every
// extended operation to double.  A Windows program calls this routine once,
// before its first computation, in each thread that computes.

namespace sunpole {

#ifdef _WIN32
// Sets the precision control to 64 bits; rounding mode and exception masks
// stay as they are.
inline void UseFullExtendedPrecision() {
  unsigned short Control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(Control));
  Control = static_cast<unsigned short>(Control | 0x0300);
  __asm__ volatile("fldcw %0" : : "m"(Control));
}
#endif

}  // namespace sunpole
