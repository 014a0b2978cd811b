// The option reader of sunpole-ephemeris, and the run of what it accepts,
// in memory.
//
// The input is cut at NUL bytes into the arguments.  Checks: ReadToolRequest
// returns 0, 1 or 2; on 0 nothing is written (but the help and the version,
// which wait for the run), on 1 or 2 exactly one line that starts with
// "sunpole-ephemeris: " and nothing on standard output.  A request read
// that writes no file and reads none (no -o FILE, no --locate FILE) and
// whose rows are few is run on an empty standard input: the exit code is
// again 0, 1 or 2, with nothing on standard error after 0 and exactly one
// error line otherwise.  Inputs that name an existing file or folder are
// left out, so that the harness never reads or writes the files around
// it.

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ephemeris_tool/tool.h"
#include "tests/fuzz/fuzz_arguments.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool Exists(const std::string& Path) {
  struct stat Seen;
  return stat(Path.c_str(), &Seen) == 0;
}

// Names a file or folder that exists: the argument, or its value after
// '='.
bool NamesAPath(const std::string& Argument) {
  if (Argument.empty() || Argument == "-") return false;
  if (Exists(Argument)) return true;
  const std::size_t Equals = Argument.find('=');
  return Equals != std::string::npos && Equals + 1 < Argument.size() &&
         Argument.substr(Equals + 1) != "-" && Exists(Argument.substr(Equals + 1));
}

void CheckErrorOutput(const std::string& Described, int Code, const std::string& Err) {
  if (Code == ExitSuccess) {
    FUZZ_CHECK(Err.empty(), Described + " gave " + Shown(Err));
    return;
  }
  FUZZ_CHECK(Code == ExitUsage || Code == ExitWriteFailure, Described + " gave " + std::to_string(Code));
  FUZZ_CHECK(Err.rfind("sunpole-ephemeris: ", 0) == 0 && Err.find('\n') == Err.size() - 1 &&
                 Err.find('\r') == std::string::npos,
             Described + " gave " + Shown(Err));
}

int64_t Clock() { return 1549189800123456789LL; }

// Few rows: the run is quick.
bool Small(const ToolRequest& R) {
  switch (R.Mode) {
    case ToolMode::Range:
      return R.Step > 0 && NanosecondsOf(R.To) >= NanosecondsOf(R.From) &&
             (NanosecondsOf(R.To) - NanosecondsOf(R.From)) / R.Step < 2000;
    case ToolMode::Rotations:
    case ToolMode::Passages:
      return R.TimingTo - R.TimingFrom < 3000.0L;
    default:
      return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  if (Size > 4096) return 0;
  const std::vector<std::string> Arguments = ArgumentsOf(Data, Size, 24);
  std::string Described;
  for (const std::string& A : Arguments) {
    if (NamesAPath(A)) return 0;
    Described += " " + Shown(A);
  }
  StringSource None;
  std::string Out, Err;
  const ToolStreams Streams{SourceFrom(None), SinkInto(Out), SinkInto(Err), false, false, nullptr, Clock};
  ToolRequest Request;
  const int Code = ReadToolRequest(Arguments, Streams, Request);
  FUZZ_CHECK(Out.empty(), Described + " wrote " + Shown(Out));
  CheckErrorOutput(Described, Code, Err);
  if (Code != ExitSuccess) return 0;
  if (!Request.OutputFile.empty() && Request.OutputFile != "-") return 0;
  if (Request.Mode == ToolMode::Locate && Request.LocateFile != "-") return 0;
  if (!Small(Request)) return 0;
  Err.clear();
  const int Ran = RunToolRequest(Request, Streams);
  CheckErrorOutput(Described + " (run)", Ran, Err);
  FUZZ_CHECK(Ran != ExitSuccess || !Out.empty() || Request.Mode == ToolMode::Input ||
                 Request.Mode == ToolMode::Locate || Request.Mode == ToolMode::Rotations ||
                 Request.Mode == ToolMode::Passages || !Request.Header,
             Described + " wrote nothing");
  return 0;
}
