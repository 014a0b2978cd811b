// Entry of sunpole-ephemeris: the standard streams, the clocks and the
// terminal tests handed to RunTool with the arguments, and the signals
// that end a run.

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "sunpole/extended_precision.h"
#include "progress.h"
#include "tool.h"
#include "tool_internal.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <signal.h>
#include <unistd.h>

#include <csignal>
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

#ifndef _WIN32
// SIGINT, SIGTERM or SIGHUP: the temporary file of -o removed, the
// progress line erased, and the signal raised again with its default
// action, so that the caller sees the run ended by it (status 128 + the
// signal in a shell).  Only async-signal-safe calls.
void EndBySignal(int Signal) {
  const int Error = errno;
  RemoveTemporaryAfterSignal();
  EraseProgressAfterSignal();
  struct sigaction Default;
  std::memset(&Default, 0, sizeof Default);
  Default.sa_handler = SIG_DFL;
  sigemptyset(&Default.sa_mask);
  sigaction(Signal, &Default, nullptr);
  // Delivered once the handler returns and the signal is unblocked.
  raise(Signal);
  errno = Error;
}

// EndBySignal for the terminating signals, each handled with all three
// blocked; a signal that the caller ignores (a background job's SIGINT)
// stays ignored.
void HandleTerminatingSignals() {
  const int Signals[] = {SIGINT, SIGTERM, SIGHUP};
  struct sigaction Action;
  std::memset(&Action, 0, sizeof Action);
  Action.sa_handler = EndBySignal;
  sigemptyset(&Action.sa_mask);
  for (const int Signal : Signals) sigaddset(&Action.sa_mask, Signal);
  for (const int Signal : Signals) {
    struct sigaction Before;
    if (sigaction(Signal, nullptr, &Before) == 0 && Before.sa_handler == SIG_IGN) continue;
    sigaction(Signal, &Action, nullptr);
  }
}
#endif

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
  HandleTerminatingSignals();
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
