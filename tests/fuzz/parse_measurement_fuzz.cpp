// The measurement lines of sunpole-ephemeris --locate.
//
// Checks, on the input as a line (both with and without --jd):
// - a skipped line is blank or a comment after its blanks;
// - a refused line gives a problem of one line (no control byte), and the
//   error line written for it is exactly one line;
// - a measured line gives finite X and Y, an area greater than zero when
//   there is one, an instant text that begins the line after its blanks
//   (with one space for the blanks before a time), no blank around the
//   instant or the label, and a label that is the end of the line; the
//   fields written back with single blanks read back to the same values.
// Each line of the input is checked so, and the input as a whole is read
// by --locate - in memory, with the line count kept here: the run refuses
// the first line that a run of that line alone refuses (after one comment
// line, so that its place is not the first), with the same error line but
// for the line number, which is the one counted here; with no such line
// it succeeds with nothing on standard error.
// And on the decimal numbers (first byte 0xD1): an accepted text is finite
// and reads back the same when written with 21 significant digits (within
// the rounding of that text); a refused one gives one line.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <vector>

#include "measurement/locate.h"
#include "ephemeris_tool/tool.h"
#include "tests/fuzz/error_line.h"
#include "tests/fuzz/fuzz_arguments.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string Number(long double X) {
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.21Lg", X);
  return Buffer;
}

// Within the extended range where 21 digits and their power of ten read
// back to within a few units in the last place: no denormal, no overflow.
bool Ordinary(long double X) { return X == 0.0L || (std::fabs(X) > 1e-4900L && std::fabs(X) < 1e4900L); }

bool Close(long double A, long double B) { return A == B || std::fabs(A - B) <= std::fabs(A) * 1e-18L; }

void CheckLine(const std::string& Text, bool JulianDates, uint64_t LineNumber) {
  Measurement M;
  std::string Problem;
  const LineKind Kind = ParseMeasurement(Text, JulianDates, M, Problem);
  std::string_view Line = Text;
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  std::size_t Start = 0;
  while (Start < Line.size() && IsBlank(Line[Start])) ++Start;
  if (Kind == LineKind::Skipped) {
    FUZZ_CHECK(Start == Line.size() || Line[Start] == '#', Shown(Text) + " skipped");
    return;
  }
  FUZZ_CHECK(Start < Line.size() && Line[Start] != '#', Shown(Text) + " not skipped");
  if (Kind == LineKind::Refused) {
    CheckErrorLine(Text, "line " + std::to_string(LineNumber), Problem);
    return;
  }
  FUZZ_CHECK(std::isfinite(M.X) && std::isfinite(M.Y), Shown(Text));
  FUZZ_CHECK(!M.HasArea || (std::isfinite(M.Area) && M.Area > 0.0L), Shown(Text));
  // The instant: the first field, or a date and its time with one space.
  const std::string& I = M.InstantText;
  FUZZ_CHECK(!I.empty() && !IsBlank(I.front()) && !IsBlank(I.back()), Shown(Text));
  const std::size_t Space = I.find(' ');
  FUZZ_CHECK(I.find('\t') == std::string::npos, Shown(Text));
  if (Space == std::string::npos) {
    FUZZ_CHECK(Line.substr(Start, I.size()) == I, Shown(Text));
  } else {
    FUZZ_CHECK(!JulianDates && I.find(' ', Space + 1) == std::string::npos, Shown(Text));
    FUZZ_CHECK(Line.substr(Start, Space) == I.substr(0, Space), Shown(Text));
    FUZZ_CHECK(I.find(':', Space) != std::string::npos, Shown(Text));
  }
  // The label: the end of the line, without blanks around it.
  const std::string_view L = M.Label;
  if (!L.empty()) {
    FUZZ_CHECK(!IsBlank(L.front()) && !IsBlank(L.back()), Shown(Text));
    FUZZ_CHECK(Line.size() >= L.size(), Shown(Text));
    std::size_t End = Line.size();
    while (End > 0 && IsBlank(Line[End - 1])) --End;
    FUZZ_CHECK(Line.substr(End - L.size(), L.size()) == L, Shown(Text));
  }
  // Written back with single blanks, the line reads the same.
  if (!Ordinary(M.X) || !Ordinary(M.Y) || (M.HasArea && !Ordinary(M.Area))) return;
  std::string Again = I + " " + Number(M.X) + " " + Number(M.Y);
  if (M.HasArea) Again += " " + Number(M.Area);
  else if (!L.empty()) Again += " -";
  if (!L.empty()) Again += " " + std::string(L);
  // One CR at the end of a line is the line end's, not the label's.
  if (!L.empty() && L.back() == '\r') Again += '\r';
  Measurement Back;
  FUZZ_CHECK(ParseMeasurement(Again, JulianDates, Back, Problem) == LineKind::Measured,
             Shown(Again) + " from " + Shown(Text) + ": " + Problem);
  FUZZ_CHECK(Back.InstantText == I && Close(Back.X, M.X) && Close(Back.Y, M.Y) &&
                 Back.HasArea == M.HasArea && (!M.HasArea || Close(Back.Area, M.Area)) &&
                 Back.Label == L,
             Shown(Again) + " from " + Shown(Text));
}

// --locate - over Input in memory: the exit code and standard error.
int RunLocate(const std::string& Input, std::string& Err) {
  StringSource Source;
  Source.Data = Input;
  std::string Out;
  const ToolStreams Streams{SourceFrom(Source), SinkInto(Out), SinkInto(Err), false, false, nullptr,
                            nullptr};
  return RunTool({"--locate", "-"}, Streams);
}

// The error line with its first "line N: " read: N, and the line with N
// taken out.
bool SplitLineNumber(const std::string& Err, uint64_t& Number, std::string& Rest) {
  const std::size_t At = Err.find("line ");
  if (At == std::string::npos) return false;
  std::size_t End = At + 5;
  Number = 0;
  while (End < Err.size() && Err[End] >= '0' && Err[End] <= '9' && Number < 100000000)
    Number = Number * 10 + static_cast<uint64_t>(Err[End++] - '0');
  if (End == At + 5 || Err.compare(End, 2, ": ") != 0) return false;
  Rest = Err.substr(0, At) + Err.substr(End);
  return true;
}

void CheckNumbering(const std::vector<std::string>& Lines) {
  std::string All;
  for (const std::string& L : Lines) All += L;
  std::string Err;
  const int Code = RunLocate(All, Err);
  for (std::size_t K = 0; K < Lines.size(); ++K) {
    std::string Alone;
    const int AloneCode = RunLocate(K == 0 ? Lines[K] : "#\n" + Lines[K], Alone);
    if (AloneCode == 0) continue;
    uint64_t Number = 0, AloneNumber = 0;
    std::string Rest, AloneRest;
    FUZZ_CHECK(SplitLineNumber(Alone, AloneNumber, AloneRest) && AloneNumber == (K == 0 ? 1u : 2u),
               Shown(Lines[K]) + " alone gave " + Shown(Alone));
    FUZZ_CHECK(Code == AloneCode, Shown(All) + ": exit code " + std::to_string(Code));
    FUZZ_CHECK(SplitLineNumber(Err, Number, Rest) && Number == K + 1 && Rest == AloneRest,
               Shown(All) + " gave " + Shown(Err) + ", line " + std::to_string(K + 1) + " alone " +
                   Shown(Alone));
    return;
  }
  FUZZ_CHECK(Code == 0 && Err.empty(), Shown(All) + " gave " + Shown(Err));
}

void CheckDecimal(const std::string& Text) {
  long double Value = 0.0L;
  std::string Problem;
  if (!ParseDecimal(Text, Value, Problem)) {
    CheckErrorLine(Text, "X", Problem);
    return;
  }
  FUZZ_CHECK(std::isfinite(Value), Shown(Text));
  if (!Ordinary(Value)) return;
  long double Back = 0.0L;
  const std::string Again = Number(Value);
  FUZZ_CHECK(ParseDecimal(Again, Back, Problem) && Close(Back, Value),
             Shown(Again) + " from " + Shown(Text) + ": " + Problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  if (Size > 4096) return 0;  // the command refuses longer lines
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  if (Size > 0 && Data[0] == 0xD1) {
    CheckDecimal(Text.substr(1));
    return 0;
  }
  // The lines as the command splits them, at LF, each with its LF.
  std::vector<std::string> Lines;
  for (std::size_t Start = 0; Start < Text.size() && Lines.size() < 8;) {
    const std::size_t End = Text.find('\n', Start);
    const std::size_t Next = End == std::string::npos ? Text.size() : End + 1;
    Lines.push_back(Text.substr(Start, Next - Start));
    Start = Next;
  }
  if (Lines.empty()) Lines.push_back("");
  for (std::size_t K = 0; K < Lines.size(); ++K) {
    std::string Line = Lines[K];
    if (!Line.empty() && Line.back() == '\n') Line.pop_back();
    CheckLine(Line, false, K + 1);
    CheckLine(Line, true, K + 1);
  }
  CheckNumbering(Lines);
  return 0;
}
