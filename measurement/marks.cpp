// The spots to mark on the disc as the command reads them.

#include "measurement/marks.h"

#include <cmath>

#include "measurement/locate.h"

namespace {

// Only space and tab count; a carriage return or other whitespace stays inside a field.
bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// One number of a mark, named What ("the latitude") in a problem: the
// decimal form of the measurement lines, finite as a double.
bool ParseNumber(const std::string& Text, const char* What, double& Value, std::string& Problem) {
  long double Wide = 0.0L;
  std::string Why;
  if (!ParseDecimal(Text, Wide, Why)) {
    // An "out of range" reading gets the wording used below for a double overflow, so both
    // failures read alike.
    Problem = std::string(What) + (Why == "out of range" ? " is not a finite number" : " is not a number");
    return false;
  }
  // Where long double is wider than double, a value such as 1e400 parses but becomes infinite
  // here.
  Value = static_cast<double>(Wide);
  if (!std::isfinite(Value)) {
    Problem = std::string(What) + " is not a finite number";
    return false;
  }
  return true;
}

std::string WithoutBlanks(const std::string& Text) {
  std::size_t Start = 0, End = Text.size();
  while (Start < End && IsBlank(Text[Start])) ++Start;
  while (End > Start && IsBlank(Text[End - 1])) --End;
  return Text.substr(Start, End - Start);
}

// The mark of its three texts, checked.
bool MakeMark(const std::string& Latitude, const std::string& Longitude, const std::string& Label,
              DiscMark& Mark, std::string& Problem) {
  // The mark is built in a local and copied to Mark only after every check, so a refusal leaves
  // Mark untouched.
  DiscMark M;
  if (!ParseNumber(Latitude, "the latitude", M.Latitude, Problem)) return false;
  // The negated test refuses NaN too; exactly 90 and -90 pass.
  if (!(std::fabs(M.Latitude) <= 90.0)) {
    Problem = "the latitude must lie between -90 and 90 degrees";
    return false;
  }
  double Read = 0.0;
  if (!ParseNumber(Longitude, "the longitude", Read, Problem)) return false;
  if (!ReadLongitude(Read, M.Longitude, Problem)) return false;
  const std::string LabelProblem = DiscMarkLabelProblem(Label);
  if (!LabelProblem.empty()) {
    Problem = "the label " + LabelProblem;
    return false;
  }
  M.Label = Label;
  Mark = M;
  return true;
}

}  // namespace

// Splits at the first two commas: the latitude and longitude keep any blanks, and everything after
// the second comma, further commas included, is the label, trimmed of blanks. For example
// "10,-20,AR 1, east" gives the label "AR 1, east"; with a single comma the label is empty.
bool ParseMarkOption(const std::string& Text, DiscMark& Mark, std::string& Problem) {
  const std::size_t First = Text.find(',');
  if (First == std::string::npos) {
    Problem = "must be LAT,LON or LAT,LON,LABEL, in degrees";
    return false;
  }
  const std::size_t Second = Text.find(',', First + 1);
  const std::string Longitude =
      Text.substr(First + 1, Second == std::string::npos ? std::string::npos : Second - First - 1);
  const std::string Label =
      Second == std::string::npos ? std::string() : WithoutBlanks(Text.substr(Second + 1));
  return MakeMark(Text.substr(0, First), Longitude, Label, Mark, Problem);
}

// Fields are runs of non-blanks; the label is the whole rest of the line after the second field,
// inner blanks kept, so "12.5 -30 big group" gives the label "big group".
bool ParseMarkLine(const std::string& Line, DiscMark& Mark, std::string& Problem) {
  std::string Text = Line;
  if (!Text.empty() && Text.back() == '\r') Text.pop_back();
  Text = WithoutBlanks(Text);
  std::size_t I = 0;
  const auto NextField = [&Text, &I]() {
    while (I < Text.size() && IsBlank(Text[I])) ++I;
    const std::size_t Start = I;
    while (I < Text.size() && !IsBlank(Text[I])) ++I;
    return Text.substr(Start, I - Start);
  };
  const std::string Latitude = NextField();
  const std::string Longitude = NextField();
  // An empty line, or one with a single field, leaves Longitude empty.
  if (Longitude.empty()) {
    Problem = "must be LAT LON or LAT LON LABEL, in degrees";
    return false;
  }
  while (I < Text.size() && IsBlank(Text[I])) ++I;
  return MakeMark(Latitude, Longitude, Text.substr(I), Mark, Problem);
}

