// Entry of the program: the command line, then the dialogue on the standard
// streams.

#include "arguments.h"
#include "console.h"
#include "degree_sign.h"
#include "dialogue_loop.h"
#include "sunpole/extended_precision.h"

#ifndef _WIN32
#include <csignal>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  sunpole::UseFullExtendedPrecision();
#else
  // A closed output pipe must come back as a failed write (EPIPE), reported
  // and ended with exit code 1, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  const int Answered =
      AnswerArguments(argc, argv, SUNPOLE_VERSION, StandardOutput(), StandardError());
  if (Answered >= 0) return Answered;
  Console Con = OpenConsole(StandardInput(), StandardOutput(), StandardError(), "sunpole");
  return RunDialogue(Con, DegreeSignForStandardOutput());
}
