// The command line of the dialogue program sunpole.
//
// The input is cut at NUL bytes into the arguments after the program's
// name.  Checks, against the rule written out here: no argument leaves the
// dialogue to run (-1) with nothing written; exactly --help or -h writes
// the usage, exactly --version the version line, each with exit code 0 and
// nothing on standard error; anything else is exit code 2 with nothing on
// standard output and exactly the one error line that names the first
// argument when it is not one of those three (an "unknown option" when it
// starts with '-' and is more than "-"), else the second, with its control
// bytes shown as '?' and an empty argument as ''.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogue/arguments.h"
#include "tests/fuzz/fuzz_arguments.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  const std::vector<std::string> Arguments = ArgumentsOf(Data, Size, 8);
  std::vector<const char*> Argv = {"sunpole"};
  for (const std::string& A : Arguments) Argv.push_back(A.c_str());
  std::string Out, Err;
  const int Code = AnswerArguments(static_cast<int>(Argv.size()), Argv.data(), "1.1", SinkInto(Out),
                                   SinkInto(Err));
  std::string Described;
  for (const std::string& A : Arguments) Described += " " + Shown(A);

  if (Arguments.empty()) {
    FUZZ_CHECK(Code == -1 && Out.empty() && Err.empty(), Described);
    return 0;
  }
  const auto Known = [](const std::string& A) { return A == "--help" || A == "-h" || A == "--version"; };
  const std::string& First = Arguments[0];
  if (Known(First) && Arguments.size() == 1) {
    FUZZ_CHECK(Code == 0 && Err.empty(), Described + " gave " + Shown(Err));
    if (First == "--version") FUZZ_CHECK(Out == "sunpole 1.1\n", Shown(Out));
    else FUZZ_CHECK(Out.rfind("Usage: sunpole\n", 0) == 0 && Out.back() == '\n', Shown(Out));
    return 0;
  }
  std::string Named, Problem;
  if (!Known(First)) {
    Named = First;
    Problem = First.size() > 1 && First[0] == '-' ? "unknown option (see --help)"
                                                  : "unexpected argument (see --help)";
  } else {
    Named = Arguments[1];
    Problem = "unexpected argument (see --help)";
  }
  const std::string Want =
      "sunpole: " + (Named.empty() ? std::string("''") : AsShownInALine(Named)) + ": " + Problem + "\n";
  FUZZ_CHECK(Code == 2, Described);
  FUZZ_CHECK(Out.empty(), Described + " wrote " + Shown(Out));
  FUZZ_CHECK(Err == Want, Described + " gave " + Shown(Err) + ", want " + Shown(Want));
  return 0;
}
