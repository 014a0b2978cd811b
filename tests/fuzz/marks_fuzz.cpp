// The marks of sunpole-ephemeris --disk: the value of --mark
// "LAT,LON[,LABEL]" and the lines of a marks file "LAT LON [LABEL...]".
//
// Checks, on the input as one value and as one line:
// - an accepted mark has a latitude within -90 and 90 degrees, a finite
//   longitude and a label without blanks around it that is the rest of
//   the text (after the second comma, or after the longitude's blanks);
//   written back with 17 significant digits it reads back to the same
//   mark (within one unit in the last place, the text being rounded to
//   extended first); a refused one gives one line;
// - the value and the line agree: for numbers without comma or blank,
//   "LAT,LON,LABEL" and "LAT LON LABEL" are accepted together and give
//   the same mark.
// A whole marks file, read line by line, is the line source's harness's
// (line_source_fuzz.cpp), which runs this parser on every line it gives.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "measurement/marks.h"
#include "tests/fuzz/error_line.h"
#include "tests/fuzz/fuzz_arguments.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

std::string Trimmed(const std::string& Text) {
  std::size_t Start = 0, End = Text.size();
  while (Start < End && IsBlank(Text[Start])) ++Start;
  while (End > Start && IsBlank(Text[End - 1])) --End;
  return Text.substr(Start, End - Start);
}

std::string Number(double X) {
  char Buffer[40];
  std::snprintf(Buffer, sizeof Buffer, "%.17g", X);
  return Buffer;
}

// Equal, or one unit in the last place of a double apart.
bool Near(double A, double B) { return A == B || std::nextafter(A, B) == B; }

bool SameMark(const DiscMark& A, const DiscMark& B) {
  return A.Latitude == B.Latitude && A.Longitude == B.Longitude && A.Label == B.Label;
}

void CheckMark(const std::string& Text, const DiscMark& M, const std::string& Rest) {
  FUZZ_CHECK(std::fabs(M.Latitude) <= 90.0 && std::isfinite(M.Longitude), Shown(Text));
  FUZZ_CHECK(M.Label.empty() || (!IsBlank(M.Label.front()) && !IsBlank(M.Label.back())), Shown(Text));
  FUZZ_CHECK(M.Label == Trimmed(Rest), Shown(Text) + " gave the label " + Shown(M.Label));
  DiscMark Back;
  std::string Problem;
  const std::string Again = Number(M.Latitude) + "," + Number(M.Longitude) + "," + M.Label;
  FUZZ_CHECK(ParseMarkOption(Again, Back, Problem), Shown(Again) + " from " + Shown(Text) + ": " + Problem);
  FUZZ_CHECK(Near(Back.Latitude, M.Latitude) && Near(Back.Longitude, M.Longitude) && Back.Label == M.Label,
             Shown(Again) + " from " + Shown(Text));
}

void CheckOption(const std::string& Text) {
  DiscMark M;
  std::string Problem;
  if (!ParseMarkOption(Text, M, Problem)) {
    CheckErrorLine(Text, "--mark " + Text, Problem);
    return;
  }
  const std::size_t First = Text.find(',');
  FUZZ_CHECK(First != std::string::npos, Shown(Text));
  const std::size_t Second = Text.find(',', First + 1);
  CheckMark(Text, M, Second == std::string::npos ? std::string() : Text.substr(Second + 1));
  // The same mark as a line of a file, where its numbers allow.
  const std::string Latitude = Text.substr(0, First);
  const std::string Longitude =
      Text.substr(First + 1, Second == std::string::npos ? std::string::npos : Second - First - 1);
  if (Latitude.find_first_of(" \t\r") != std::string::npos || Longitude.find_first_of(" \t\r") != std::string::npos ||
      Latitude.empty() || Longitude.empty())
    return;
  const std::string Line =
      Latitude + " " + Longitude + (Second == std::string::npos ? "" : " " + Text.substr(Second + 1));
  DiscMark FromLine;
  FUZZ_CHECK((ParseMarkLine(Line, FromLine, Problem) && SameMark(FromLine, M)) ||
                 (!M.Label.empty() && M.Label.back() == '\r'),
             Shown(Line) + " from " + Shown(Text) + ": " + Problem);
}

// The line's label: what follows the second field and its blanks, the one
// CR at the end not read.
std::string LabelOfLine(std::string Line) {
  if (!Line.empty() && Line.back() == '\r') Line.pop_back();
  Line = Trimmed(Line);
  std::size_t I = 0;
  for (int Field = 0; Field < 2; ++Field) {
    while (I < Line.size() && IsBlank(Line[I])) ++I;
    while (I < Line.size() && !IsBlank(Line[I])) ++I;
  }
  return Line.substr(I);
}

bool CheckLine(const std::string& Line, const std::string& Where, DiscMark& M, std::string& Problem) {
  if (!ParseMarkLine(Line, M, Problem)) {
    CheckErrorLine(Line, Where, Problem);
    return false;
  }
  CheckMark(Line, M, LabelOfLine(Line));
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  if (Size > 4096) return 0;
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  CheckOption(Text);
  DiscMark M;
  std::string Problem;
  const std::string Line = Text.substr(0, Text.find('\n'));
  CheckLine(Line, "marks.txt", M, Problem);
  return 0;
}
