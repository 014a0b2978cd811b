// The command line of the dialogue program.

#include "arguments.h"

#include <cstring>
#include <string>

namespace {

constexpr std::string_view Usage =
    "Usage: sunpole\n"
    "       sunpole --help | --version\n"
    "\n"
    "Asks on standard input for a date and a time in Universal Time and prints\n"
    "the position angle P of the Sun's north pole, in degrees with eight\n"
    "decimals, for that time and every hour after it while the time is below 19.\n"
    "Enter keeps the default shown in parentheses; the answer n or the end of\n"
    "input ends the program.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n"
    "\n"
    "The input rules are in the manual page, sunpole(1).  P, B0, L0 and the\n"
    "Carrington rotation for any instants: sunpole-ephemeris --help.\n";

// Writes one line "sunpole: Argument: Problem" to Err; an empty argument is
// shown as ''.
void ReportArgument(const ByteSink& Err, std::string_view Argument, std::string_view Problem) {
  ReportError(Err, "sunpole", Argument.empty() ? std::string("''") : std::string(Argument),
              std::string(Problem));
}

// Writes Text to Out; 0, or 1 with one line on Err when that fails.
int WriteOut(std::string_view Text, const ByteSink& Out, const ByteSink& Err) {
  // When WriteAll fails, Error is handed to strerror for the text after the last colon.
  int Error = 0;
  if (WriteAll(Out, Text.data(), Text.size(), Error)) return 0;
  ReportArgument(Err, "cannot write to standard output", std::strerror(Error));
  return 1;
}

}  // namespace

int AnswerArguments(int Count, const char* const* Arguments, std::string_view Version,
                    const ByteSink& Out, const ByteSink& Err) {
  // With only the program's name (or no argv at all), -1 leaves the run to the dialogue.
  if (Count <= 1) return -1;
  const std::string_view First = Arguments[1];
  // A lone "-" is not an option: it is reported as an unexpected argument, while "-x" is an
  // unknown option.
  const bool IsOption = First.size() > 1 && First[0] == '-';
  const bool Known = First == "--help" || First == "-h" || First == "--version";
  // The first argument is judged before the count, so "sunpole x --help" reports x, not --help.
  if (!Known) {
    ReportArgument(Err, First, IsOption ? "unknown option (see --help)"
                                        : "unexpected argument (see --help)");
    return 2;
  }
  // A known option with anything after it fails: "sunpole --help y" reports y, prints no usage and
  // returns 2.
  if (Count > 2) {
    ReportArgument(Err, Arguments[2], "unexpected argument (see --help)");
    return 2;
  }
  // With Version "1.1" this writes "sunpole 1.1" and LF; a failed write gives 1.
  if (First == "--version") return WriteOut("sunpole " + std::string(Version) + "\n", Out, Err);
  // Reached only for --help or -h given alone.
  return WriteOut(Usage, Out, Err);
}
