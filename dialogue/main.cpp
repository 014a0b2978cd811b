// Entry of the program: the dialogue on the standard streams.

#include <csignal>

#include "dialogue/console.h"
#include "dialogue/dialogue_loop.h"

int main() {
  // A closed output pipe must come back as a failed write (EPIPE), reported
  // and ended with exit code 1, not as a signal.
  std::signal(SIGPIPE, SIG_IGN);
  Console Con = OpenConsole(StandardInput(), StandardOutput(), StandardError());
  return RunDialogue(Con);
}
