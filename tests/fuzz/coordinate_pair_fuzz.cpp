// The coordinate pairs of sunpole-ephemeris: the values of --centre X,Y,
// --where LAT,LON and --where-cmd LAT,CMD.
//
// Checks, on the input as the value:
// - ParseDecimalPair accepts the text exactly when it has one comma and
//   each side is a decimal number that ParseDecimal accepts, and then gives
//   those two values bit for bit; a refusal is one line, which names the
//   first or the second number;
// - --where with the text as its value is accepted exactly when the pair
//   is, its latitude lies within -90 and 90 degrees and its longitude is
//   finite as a double, and then holds those values as doubles; --centre
//   exactly when the pair is, holding the pair; a refusal is exactly one
//   error line that names the option with its value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "measurement/locate.h"
#include "ephemeris_tool/tool.h"
#include "tests/fuzz/error_line.h"
#include "tests/fuzz/fuzz_arguments.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool SameBits(long double A, long double B) { return std::memcmp(&A, &B, 10) == 0; }

// The option's run through ReadToolRequest: its exit code and the error
// line.
int ReadOption(const std::string& Option, const std::string& Value, const std::string& Mode,
               ToolRequest& Request, std::string& Err) {
  StringSource None;
  std::string Out;
  const ToolStreams Streams{SourceFrom(None), SinkInto(Out), SinkInto(Err), false, false, nullptr,
                            nullptr};
  std::vector<std::string> Arguments = {Option, Value};
  if (Mode == "-") Arguments.insert(Arguments.begin(), {"--locate", "-", "--radius", "1"});
  else Arguments.push_back(Mode);
  const int Code = ReadToolRequest(Arguments, Streams, Request);
  FUZZ_CHECK(Out.empty(), Shown(Value) + " wrote " + Shown(Out));
  return Code;
}

// A refusal: exit code 2 and exactly one error line, which names the
// option with its value as typed (the option alone for an empty value, or
// one taken for a missing value).
void CheckRefusal(const std::string& Option, const std::string& Value, int Code, const std::string& Err) {
  FUZZ_CHECK(Code == ExitUsage, Option + " " + Shown(Value));
  FUZZ_CHECK(Err.find('\n') == Err.size() - 1 && Err.find('\r') == std::string::npos,
             Option + " " + Shown(Value) + " gave " + Shown(Err));
  const bool Missing = Value.empty() || Value.rfind("--", 0) == 0;
  const std::string Start =
      "sunpole-ephemeris: " + (Missing ? Option : AsShownInALine(Option + " " + Value) + ": ");
  FUZZ_CHECK(Err.rfind(Start, 0) == 0, Option + " " + Shown(Value) + " gave " + Shown(Err));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  if (Size > 4096) return 0;
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  long double First = 0.0L, Second = 0.0L;
  std::string Problem;
  const bool Accepted = ParseDecimalPair(Text, First, Second, Problem);

  // The rule written out: one comma, a decimal number on each side.
  const std::size_t Comma = Text.find(',');
  long double Left = 0.0L, Right = 0.0L;
  std::string Why;
  const bool Want = Comma != std::string::npos && Text.find(',', Comma + 1) == std::string::npos &&
                    ParseDecimal(Text.substr(0, Comma), Left, Why) &&
                    ParseDecimal(Text.substr(Comma + 1), Right, Why);
  FUZZ_CHECK(Accepted == Want, Shown(Text) + (Accepted ? " accepted" : " refused: " + Problem));
  if (Accepted) {
    FUZZ_CHECK(SameBits(First, Left) && SameBits(Second, Right), Shown(Text) + " gave " +
                                                                     Described(First) + ", " +
                                                                     Described(Second));
  } else {
    CheckErrorLine(Text, "--where=" + Text, Problem);
    FUZZ_CHECK(Problem.find("first") != std::string::npos ||
                   Problem.find("second") != std::string::npos ||
                   Problem.find("a comma") != std::string::npos,
               Shown(Text) + ": " + Shown(Problem));
  }

  // Through the options, as --where (a list of one instant) and as
  // --centre (the measurement lines of standard input).
  ToolRequest Request;
  std::string Err;
  int Code = ReadOption("--where", Text, "2019-02-03", Request, Err);
  const bool WhereValid = Accepted && First >= -90.0L && First <= 90.0L &&
                          std::isfinite(static_cast<double>(Second));
  if (WhereValid) {
    FUZZ_CHECK(Code == ExitSuccess && Err.empty(), Shown(Text) + " gave " + Shown(Err));
    FUZZ_CHECK(Request.Where && Request.WhereLatitude == static_cast<double>(First) &&
                   Request.WhereLongitude == static_cast<double>(Second),
               Shown(Text));
  } else {
    CheckRefusal("--where", Text, Code, Err);
  }
  Err.clear();
  Code = ReadOption("--centre", Text, "-", Request, Err);
  if (Accepted) {
    FUZZ_CHECK(Code == ExitSuccess && Err.empty(), Shown(Text) + " gave " + Shown(Err));
    FUZZ_CHECK(SameBits(Request.Frame.CentreX, First) && SameBits(Request.Frame.CentreY, Second),
               Shown(Text));
  } else {
    CheckRefusal("--centre", Text, Code, Err);
  }
  return 0;
}
