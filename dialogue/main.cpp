// Entry of the program: the dialogue on the standard streams.

#include "dialogue/console.h"
#include "dialogue/dialogue_loop.h"

#ifndef _WIN32
#include <csignal>
#endif

namespace {

#ifdef _WIN32
// All the extended arithmetic is done at the x87's full 64-bit significand.
// A Windows thread may start with the precision control at 53 bits, which
// would round every extended operation to double, so the precision control
// is set to 64 bits here; rounding mode and exception masks stay as they are.
void UseFullExtendedPrecision() {
  unsigned short Control = 0;
  __asm__ volatile("fnstcw %0" : "=m"(Control));
  Control = static_cast<unsigned short>(Control | 0x0300);
  __asm__ volatile("fldcw %0" : : "m"(Control));
}
#endif

}  // namespace

int main() {
#ifdef _WIN32
  UseFullExtendedPrecision();
#else
  // A closed output pipe must come back as a failed write (EPIPE), reported
  // and ended with exit code 1, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  Console Con = OpenConsole(StandardInput(), StandardOutput(), StandardError());
  return RunDialogue(Con);
}
