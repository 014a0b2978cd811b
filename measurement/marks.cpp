// The spots to mark on the disc as the command reads them.

#include "measurement/marks.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "measurement/locate.h"

namespace {

bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// One number of a mark, named What ("the latitude") in a problem: the
// decimal form of the measurement lines, finite as a double.
bool ParseNumber(const std::string& Text, const char* What, double& Value, std::string& Problem) {
  long double Wide = 0.0L;
  std::string Why;
  if (!ParseDecimal(Text, Wide, Why)) {
    Problem = std::string(What) + (Why == "out of range" ? " is not a finite number" : " is not a number");
    return false;
  }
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
  DiscMark M;
  if (!ParseNumber(Latitude, "the latitude", M.Latitude, Problem)) return false;
  if (!(std::fabs(M.Latitude) <= 90.0)) {
    Problem = "the latitude must lie between -90 and 90 degrees";
    return false;
  }
  if (!ParseNumber(Longitude, "the longitude", M.Longitude, Problem)) return false;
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

bool IsMarksCommentLine(const std::string& Line) {
  const std::string Text = WithoutBlanks(Line);
  return Text.empty() || Text == "\r" || Text[0] == '#';
}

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
  if (Longitude.empty()) {
    Problem = "must be LAT LON or LAT LON LABEL, in degrees";
    return false;
  }
  while (I < Text.size() && IsBlank(Text[I])) ++I;
  return MakeMark(Latitude, Longitude, Text.substr(I), Mark, Problem);
}

bool ReadMarks(const ByteSource& Source, std::vector<DiscMark>& Marks, std::string& Problem) {
  std::string Line;
  uint64_t Number = 0;
  bool Ok = true;
  bool Overlong = false;
  char Buffer[4096];
  // Each complete line, and the last one without a line feed.
  const auto Take = [&]() {
    ++Number;
    if (Number == 1 && Line.compare(0, 3, "\xEF\xBB\xBF") == 0) Line.erase(0, 3);
    DiscMark Mark;
    std::string Why;
    if (Overlong) {
      Why = "longer than 4096 bytes";
    } else if (IsMarksCommentLine(Line)) {
      Line.clear();
      return true;
    } else if (Marks.size() >= MostMarks) {
      Why = "more than 10000 marks";
    } else if (ParseMarkLine(Line, Mark, Why)) {
      Marks.push_back(Mark);
      Line.clear();
      return true;
    }
    Problem = "line " + std::to_string(Number) + ": " + Why;
    return false;
  };
  for (;;) {
    int Error = 0;
    const std::ptrdiff_t Read = Source.Read(Source.Context, Buffer, sizeof Buffer, Error);
    if (Read < 0 && Error == EINTR) continue;
    if (Read < 0) {
      Problem = std::string("cannot read: ") + std::strerror(Error);
      return false;
    }
    if (Read == 0) return Line.empty() ? true : Take();
    const std::size_t Got = static_cast<std::size_t>(Read);
    std::size_t Start = 0;
    for (std::size_t K = 0; K <= Got && Ok; ++K) {
      if (K < Got && Buffer[K] != '\n') continue;
      const std::size_t Piece = K - Start;
      if (Line.size() + Piece > LongestMarksLine) {
        Overlong = true;
        return Take();
      }
      Line.append(Buffer + Start, Piece);
      Start = K + 1;
      if (K < Got) Ok = Take();
    }
    if (!Ok) return false;
  }
}

namespace {

// A byte source over a C file.
std::ptrdiff_t ReadFile(void* Context, char* Buffer, std::size_t Size, int& Error) {
  std::FILE* File = static_cast<std::FILE*>(Context);
  const std::size_t Got = std::fread(Buffer, 1, Size, File);
  if (Got == 0 && std::ferror(File)) {
    Error = errno != 0 ? errno : EIO;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(Got);
}

}  // namespace

bool ReadMarksFile(const std::string& Path, std::vector<DiscMark>& Marks, std::string& Problem) {
  std::FILE* File = std::fopen(Path.c_str(), "rb");
  if (File == nullptr) {
    Problem = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  const bool Ok = ReadMarks(ByteSource{ReadFile, File}, Marks, Problem);
  std::fclose(File);
  return Ok;
}
