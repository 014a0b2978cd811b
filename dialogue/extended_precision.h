#pragma once
// The x87 precision control at program start.

#ifdef _WIN32
// All the extended arithmetic is done at the x87's full 64-bit significand.
// A Windows thread may start with the precision control at 53 bits, which
// would round every extended operation to double, so the precision control
// is set to 64 bits; rounding mode and exception masks stay as they are.
// Linux starts every process at 64 bits.
inline void UseFullExtendedPrecision() {
  unsigned short Control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(Control));
  Control = static_cast<unsigned short>(Control | 0x0300);
  __asm__ volatile("fldcw %0" : : "m"(Control));
}
#endif
