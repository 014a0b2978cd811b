// Entry of sunpole-ephemeris: the standard streams, the clocks and the
// terminal tests handed to RunTool with the arguments.

#include <chrono>
#include <string>
#include <vector>

#include "sunpole/extended_precision.h"
#include "tool.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

bool IsTerminal(int Fd) {
#ifdef _WIN32
  return _isatty(Fd) != 0;
#else
  return isatty(Fd) != 0;
#endif
}

double SteadySeconds() {
  const auto Now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double>(Now).count();
}

int64_t SystemNanoseconds() {
  const auto Now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Now).count());
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  sunpole::UseFullExtendedPrecision();
  _setmode(0, _O_BINARY);
  _setmode(1, _O_BINARY);
#else
  // A closed output pipe comes back as a failed write (EPIPE), and a file
  // over the size limit as EFBIG, so that a temporary file can be removed
  // before the run ends.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  const std::vector<std::string> Arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ToolStreams Streams{StandardInput(), StandardOutput(), StandardError(), IsTerminal(2),
                            IsTerminal(1),   SteadySeconds,    SystemNanoseconds};
  const int Code = RunTool(Arguments, Streams);
#ifndef _WIN32
  // The reader of standard output has gone: end as sort and jq do, killed
  // by SIGPIPE, with nothing on standard error.
  if (Code == ExitBrokenPipe) {
    std::signal(SIGPIPE, SIG_DFL);
    std::raise(SIGPIPE);
  }
#endif
  return Code;
}
