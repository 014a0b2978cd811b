// Spot positions in sunpole-ephemeris: measurement lines, measurement
// forms, and the rows of the spot modes.

#include "measurement/locate.h"

#include <cmath>
#include <vector>

#include "common/line_source.h"
#include "common/number_text.h"
#include "common/utf8_text.h"
#include "sunpole/angles.h"
#include "sunpole/extended_trig.h"
#include "measurement/instant.h"

using sunpole::JulianDate;

namespace {

// At most this many digits of an exponent: 10^9999 is far past any
// measurement, and ParseReal's exponent stays far inside 32 bits.
constexpr int32_t MostExponentDigits = 4;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsBlank(char C) { return C == ' ' || C == '\t'; }

// True when Text has the form of ParseDecimal.
bool IsDecimalForm(std::string_view Text) {
  std::size_t Pos = 0;
  if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) ++Pos;
  std::size_t Digits = 0;
  while (Pos < Text.size() && IsDigit(Text[Pos])) ++Pos, ++Digits;
  if (Pos < Text.size() && Text[Pos] == '.') {
    ++Pos;
    while (Pos < Text.size() && IsDigit(Text[Pos])) ++Pos, ++Digits;
  }
  if (Digits == 0) return false;
  if (Pos < Text.size() && (Text[Pos] == 'e' || Text[Pos] == 'E')) {
    ++Pos;
    if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) ++Pos;
    int32_t ExponentDigits = 0;
    while (Pos < Text.size() && IsDigit(Text[Pos])) ++Pos, ++ExponentDigits;
    if (ExponentDigits == 0 || ExponentDigits > MostExponentDigits) return false;
  }
  return Pos == Text.size();
}

// Position of the first blank at or after Pos, or Text.size().
std::size_t FieldEnd(std::string_view Text, std::size_t Pos) {
  while (Pos < Text.size() && !IsBlank(Text[Pos])) ++Pos;
  return Pos;
}

// Position of the first byte that is not a blank at or after Pos.
std::size_t SkipBlanks(std::string_view Text, std::size_t Pos) {
  while (Pos < Text.size() && IsBlank(Text[Pos])) ++Pos;
  return Pos;
}

// The sines, cosines and arctangents are the library's own, the square
// root the x87's, so that every build writes the same digits.

// Distance of (X, Y) from the origin.
long double Length(long double X, long double Y) { return std::sqrt(X * X + Y * Y); }

// The instant of a Julian Date rounded to the whole second (a half rounds
// up, before the year -4712 too), or with Up to the next whole second: the
// timings are found to a second.
void AppendInstantToSecond(std::string& Out, JulianDate JD, bool Up) {
  const long double Exact = (JD + 0.5L) * 86400.0L;
  const long double Seconds = Up ? std::ceil(Exact) : std::floor(Exact + 0.5L);
  const Nanoseconds Count =
      static_cast<Nanoseconds>(static_cast<int64_t>(Seconds)) * NanosecondsPerSecond;
  AppendInstant(Out, InstantOfNanoseconds(Count));
}

}  // namespace

std::string ShownField(std::string_view Field) { return QuotedText(Field); }

bool ParseDecimal(std::string_view Text, long double& Value, std::string& Problem) {
  if (!IsDecimalForm(Text)) {
    Problem = "not a decimal number (digits with an optional point, as 0.25 or -12)";
    return false;
  }
  long double Read = 0.0L;
  int32_t ErrorPos = 0;
  ParseReal(std::string(Text), Read, ErrorPos);
  if (ErrorPos != 0 || !std::isfinite(Read)) {
    Problem = "out of range";
    return false;
  }
  Value = Read;
  return true;
}

bool ReadLongitude(long double Degrees, double& Reduced, std::string& Problem) {
  const double Value = static_cast<double>(Degrees);
  if (!(std::fabs(Value) <= WidestLongitude)) {
    Problem = "the longitude must lie between -";
    AppendNumber(Problem, WidestLongitude, 0);
    Problem += " and ";
    AppendNumber(Problem, WidestLongitude, 0);
    Problem += " degrees";
    return false;
  }
  Reduced = std::fmod(Value, 360.0);
  return true;
}

bool ParseDecimalPair(std::string_view Text, long double& First, long double& Second,
                      std::string& Problem) {
  const std::size_t Comma = Text.find(',');
  if (Comma == std::string_view::npos) {
    Problem = "expected two numbers separated by a comma";
    return false;
  }
  std::string Why;
  if (!ParseDecimal(Text.substr(0, Comma), First, Why)) {
    Problem = "the first number: " + Why;
    return false;
  }
  if (!ParseDecimal(Text.substr(Comma + 1), Second, Why)) {
    Problem = "the second number: " + Why;
    return false;
  }
  return true;
}

namespace {

// Whether Text is a calendar date alone: no colon and no T (a Julian Date,
// a date and its time, or "now" are not).
bool IsDateAlone(std::string_view Text) {
  return Text.find_first_of(":Tt") == std::string_view::npos && Text != "now";
}

// Whether Text has the dialogue's form of a time of day, hh.mm: one or two
// digits of hours 0..23, a point and two digits of minutes 0..59.
bool IsHoursPointMinutes(std::string_view Text) {
  const std::size_t Point = Text.find('.');
  if (Point == std::string_view::npos || Point == 0 || Point > 2 || Text.size() != Point + 3)
    return false;
  for (std::size_t K = 0; K < Text.size(); ++K)
    if (K != Point && !IsDigit(Text[K])) return false;
  const int32_t Hours = Point == 1 ? Text[0] - '0' : (Text[0] - '0') * 10 + (Text[1] - '0');
  const int32_t Minutes = (Text[Point + 1] - '0') * 10 + (Text[Point + 2] - '0');
  return Hours <= 23 && Minutes <= 59;
}

// The problem of a calendar instant without a time of day; Next is the
// field after it.
std::string NoTimeOfDay(std::string_view Instant, std::string_view Next) {
  std::string Problem = ShownField(Instant) + ": the instant has no time of day (L0 moves 0.55 degrees an hour)";
  if (IsHoursPointMinutes(Next)) {
    std::string Time(Next);
    Time[Time.find('.')] = ':';
    if (Time.size() == 4) Time.insert(0, "0");
    Problem += "; " + ShownField(Next) + " is the hh.mm form of the dialogue: write " +
               std::string(Instant) + "T" + Time;
  } else {
    Problem += ": write it as YYYY-MM-DDTHH:MM";
  }
  return Problem;
}

// The fields of the measurement after the instant: X, Y, the area and the
// label, as texts; Problem when they are not a measurement.
bool ReadFields(const std::string_view* Fields, std::size_t Count, Measurement& Result,
                std::string& Problem) {
  long double* const Coordinates[] = {&Result.X, &Result.Y};
  const char* const Names[] = {"X", "Y"};
  for (std::size_t K = 0; K < 2; ++K) {
    if (K >= Count || Fields[K].empty()) {
      Problem = std::string(Names[K]) + " missing: expected INSTANT X Y [AREA] [LABEL]";
      return false;
    }
    std::string Why;
    if (!ParseDecimal(Fields[K], *Coordinates[K], Why)) {
      Problem = std::string(Names[K]) + " " + ShownField(Fields[K]) + ": " + Why;
      return false;
    }
  }
  Result.HasArea = false;
  Result.Area = 0.0L;
  return true;
}

// The fourth field: an area, "-" for none, or the start of the label
// (false: Fourth is not taken).
bool ReadArea(std::string_view Fourth, Measurement& Result, std::string& Problem, bool& Taken) {
  Taken = false;
  if (Fourth == "-") {
    Taken = true;
  } else if (!Fourth.empty() && IsDecimalForm(Fourth)) {
    std::string Why;
    if (!ParseDecimal(Fourth, Result.Area, Why)) {
      Problem = "AREA " + ShownField(Fourth) + ": " + Why;
      return false;
    }
    if (!(Result.Area > 0.0L)) {
      Problem = "AREA " + ShownField(Fourth) + ": must be greater than zero";
      return false;
    }
    Result.HasArea = true;
    Taken = true;
  }
  return true;
}

bool CheckLabel(const Measurement& Result, std::string& Problem) {
  // The label goes into JSON strings and SVG text, which are UTF-8.
  if (!IsUtf8Text(Result.Label)) {
    Problem = "LABEL " + ShownField(Result.Label) + ": not UTF-8 text";
    return false;
  }
  return true;
}

// The fields of a comma-separated line, each without the blanks around it
// and a quoted one without its quotes (its doubled quotes single); false
// with Problem for a quote that is not closed, or text after it.
bool SplitCommas(std::string_view Line, std::vector<std::string>& Fields, std::string& Problem) {
  Fields.clear();
  std::size_t Pos = 0;
  for (;;) {
    Pos = SkipBlanks(Line, Pos);
    std::string Field;
    if (Pos < Line.size() && Line[Pos] == '"') {
      const std::size_t Open = Pos++;
      for (;;) {
        if (Pos >= Line.size()) {
          Problem = ShownField(Line.substr(Open)) + ": the quoted field has no closing quote";
          return false;
        }
        if (Line[Pos] == '"') {
          if (Pos + 1 < Line.size() && Line[Pos + 1] == '"') {
            Field.push_back('"');
            Pos += 2;
            continue;
          }
          ++Pos;
          break;
        }
        Field.push_back(Line[Pos++]);
      }
      Pos = SkipBlanks(Line, Pos);
      if (Pos < Line.size() && Line[Pos] != ',') {
        Problem = ShownField(Line.substr(Open)) + ": text after the closing quote of a field";
        return false;
      }
    } else {
      const std::size_t Start = Pos;
      while (Pos < Line.size() && Line[Pos] != ',') ++Pos;
      std::size_t End = Pos;
      while (End > Start && IsBlank(Line[End - 1])) --End;
      Field.assign(Line.data() + Start, End - Start);
    }
    Fields.push_back(std::move(Field));
    if (Pos >= Line.size()) return true;
    ++Pos;  // the comma
  }
}

// The number of commas of Line outside double quotes, or -1 when it holds
// a tab.
int32_t CommasOutsideQuotes(std::string_view Line) {
  int32_t Commas = 0;
  bool Quoted = false;
  for (const char C : Line) {
    if (C == '\t') return -1;
    if (C == '"') Quoted = !Quoted;
    else if (C == ',' && !Quoted) ++Commas;
  }
  return Commas;
}

}  // namespace

bool IsCommaSeparated(std::string_view Line) { return CommasOutsideQuotes(Line) >= 2; }

bool IsColumnNames(std::string_view Line) {
  const std::size_t Pos = SkipBlanks(Line, 0);
  if (Pos == Line.size()) return false;
  const char C = Line[Pos];
  if (IsDigit(C) || C == '+' || C == '-' || C == '.') return false;
  const std::size_t Comma = Line.find(',', Pos);
  std::string_view First = Line.substr(Pos, Comma == std::string_view::npos ? std::string_view::npos : Comma - Pos);
  while (!First.empty() && IsBlank(First.back())) First.remove_suffix(1);
  return First != "now" && First != "\"now\"";
}

LineKind ParseMeasurement(std::string_view Line, bool JulianDates, Measurement& Result,
                          std::string& Problem, FieldSeparator Separator) {
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  std::size_t Pos = SkipBlanks(Line, 0);
  std::size_t End = Line.size();
  while (End > Pos && IsBlank(Line[End - 1])) --End;
  Line = Line.substr(0, End);
  if (Pos == Line.size() || Line[Pos] == '#') return LineKind::Skipped;

  if (Separator == FieldSeparator::Commas) {
    std::vector<std::string> Fields;
    if (!SplitCommas(Line, Fields, Problem)) return LineKind::Refused;
    // Empty fields at the end are a spreadsheet's empty columns.
    while (Fields.size() > 1 && Fields.back().empty()) Fields.pop_back();
    std::size_t K = 1;
    Result.InstantText = Fields[0];
    if (Result.InstantText.empty()) {
      Problem = "INSTANT missing: expected INSTANT,X,Y[,AREA][,LABEL]";
      return LineKind::Refused;
    }
    if (!JulianDates && IsDateAlone(Result.InstantText)) {
      if (K < Fields.size() && Fields[K].find(':') != std::string::npos) {
        Result.InstantText += ' ';
        Result.InstantText += Fields[K++];
      } else {
        Problem = NoTimeOfDay(Result.InstantText, K < Fields.size() ? Fields[K] : std::string());
        return LineKind::Refused;
      }
    }
    std::string_view Views[2];
    for (std::size_t J = 0; J < 2 && K + J < Fields.size(); ++J) Views[J] = Fields[K + J];
    if (!ReadFields(Views, Fields.size() - K < 2 ? Fields.size() - K : 2, Result, Problem))
      return LineKind::Refused;
    K += 2;
    bool Taken = false;
    if (K < Fields.size()) {
      if (Fields[K].empty()) Taken = true;
      else if (!ReadArea(Fields[K], Result, Problem, Taken)) return LineKind::Refused;
      if (Taken) ++K;
    }
    Result.Label.clear();
    // The fields after the area, their commas between them: a label with
    // a comma that was not quoted.
    const std::size_t First = K;
    for (; K < Fields.size(); ++K) {
      if (K > First) Result.Label += ',';
      Result.Label += Fields[K];
    }
    return CheckLabel(Result, Problem) ? LineKind::Measured : LineKind::Refused;
  }

  // The instant, and its time when the instant is a date alone and the
  // next field holds a colon.
  std::size_t Stop = FieldEnd(Line, Pos);
  Result.InstantText.assign(Line.data() + Pos, Stop - Pos);
  Pos = SkipBlanks(Line, Stop);
  if (!JulianDates && IsDateAlone(Result.InstantText)) {
    Stop = FieldEnd(Line, Pos);
    const std::string_view Next = Line.substr(Pos, Stop - Pos);
    if (Next.find(':') == std::string_view::npos) {
      Problem = NoTimeOfDay(Result.InstantText, Next);
      return LineKind::Refused;
    }
    Result.InstantText.push_back(' ');
    Result.InstantText.append(Next.data(), Next.size());
    Pos = SkipBlanks(Line, Stop);
  }

  // X and Y.
  std::string_view Fields[2];
  std::size_t Count = 0;
  for (; Count < 2 && Pos < Line.size(); ++Count) {
    Stop = FieldEnd(Line, Pos);
    Fields[Count] = Line.substr(Pos, Stop - Pos);
    Pos = SkipBlanks(Line, Stop);
  }
  if (!ReadFields(Fields, Count, Result, Problem)) return LineKind::Refused;

  // The area, a "-" for none, or the start of the label.
  Stop = FieldEnd(Line, Pos);
  bool Taken = false;
  if (!ReadArea(Line.substr(Pos, Stop - Pos), Result, Problem, Taken)) return LineKind::Refused;
  if (Taken) Pos = SkipBlanks(Line, Stop);
  Result.Label.assign(Line.data() + Pos, Line.size() - Pos);
  return CheckLabel(Result, Problem) ? LineKind::Measured : LineKind::Refused;
}

namespace {

// The distance R, beyond Limit, as an error line shows it: with 4
// decimals, or as many more as it takes for its digits to differ from
// Limit's (1.0100001 is not shown as 1.0100), at most 18.
std::string ShownDistance(long double R, long double Limit) {
  std::string Out, Bound;
  for (int32_t Decimals = 4;; ++Decimals) {
    Out.clear();
    Bound.clear();
    WriteFixed(Out, R, 0, Decimals);
    WriteFixed(Bound, Limit, 0, Decimals);
    if (Out != Bound || Decimals == 18) return Out;
  }
}

}  // namespace

bool DiscOffsetOf(const MeasurementFrame& Frame, long double X, long double Y, DiscOffset& Offset,
                  std::string& Problem) {
  long double West = 0.0L, North = 0.0L;
  switch (Frame.Form) {
    case MeasurementForm::Drawing:
      West = Frame.Mirror ? -X : X;
      North = Y;
      break;
    case MeasurementForm::Polar: {
      if (X < 0.0L) {
        Problem = "the distance from the centre must not be negative";
        return false;
      }
      long double S = 0.0L, C = 0.0L;
      sunpole::SineCosine(Y * sunpole::FullDegreesToRadians, S, C);
      West = -X * S;
      North = X * C;
      break;
    }
    case MeasurementForm::Image: {
      // Right and up from the centre as the image is shown, then turned
      // back by the angle of its north.
      const long double Right = X - Frame.CentreX;
      const long double Up = Frame.CentreY - Y;
      long double S = 0.0L, C = 0.0L;
      sunpole::SineCosine(Frame.North * sunpole::FullDegreesToRadians, S, C);
      const long double Along = Right * C + Up * S;
      West = Frame.Mirror ? -Along : Along;
      North = Up * C - Right * S;
      break;
    }
  }
  West = West / Frame.Radius;
  North = North / Frame.Radius;
  // Each coordinate first, so that the square below cannot overflow.
  const bool InRange = std::fabs(West) <= FarthestMeasurement && std::fabs(North) <= FarthestMeasurement;
  const long double R = InRange ? Length(West, North) : 0.0L;
  if (!InRange || !(R <= FarthestMeasurement)) {
    Problem = "out of range: more than ";
    AppendNumber(Problem, FarthestMeasurement, 0);
    Problem += " radii from the centre";
    return false;
  }
  if (!(R <= LimbMargin)) {
    Problem = "outside the disc (" + ShownDistance(R, LimbMargin) + " radii from the centre; up to ";
    AppendNumber(Problem, LimbMargin, 2);
    Problem += " is taken as on the limb)";
    return false;
  }
  if (R > 1.0L) {
    West = West / R;
    North = North / R;
  }
  Offset.West = West;
  Offset.North = North;
  Offset.Distance = R;
  return true;
}

bool HemisphereMillionths(long double Area, long double Radius, long double Mu, long double& Result,
                          std::string& Problem) {
  const long double DiscFraction = Area / Radius / Radius;
  if (!(DiscFraction <= sunpole::FullPi)) {
    Problem = "AREA larger than the whole disc";
    return false;
  }
  if (!(Mu > 0.0L)) {
    Problem = "AREA on the limb: the foreshortening cannot be corrected there";
    return false;
  }
  Result = 1e6L * DiscFraction / (sunpole::FullTwoPi * Mu);
  return true;
}

// clang-format off
namespace {

constexpr TableColumn LocatedColumns[] = {
  {"instant", CellKind::Instant,   0,                  false, false},
  {"lat",     CellKind::Number,    0,                  true,  false},
  {"lon",     CellKind::Longitude, 0,                  true,  false},
  {"cmd",     CellKind::Number,    0,                  true,  false},
  {"mu",      CellKind::Number,    RatioExtraDecimals, true,  false},
  {"area",    CellKind::Number,    0,                  true,  true},
  {"label",   CellKind::Label,     0,                  false, true},
};

constexpr TableColumn WhereColumns[] = {
  {"instant", CellKind::Instant,   0,                  false, false},
  {"r",       CellKind::Number,    RatioExtraDecimals, true,  false},
  {"theta",   CellKind::Longitude, 0,                  true,  false},
  {"x",       CellKind::Number,    RatioExtraDecimals, true,  false},
  {"y",       CellKind::Number,    RatioExtraDecimals, true,  false},
  {"visible", CellKind::Flag,      0,                  false, false},
};

constexpr TableColumn RotationColumns[] = {
  {"rotation", CellKind::Whole,   0,                  false, false},
  {"start",    CellKind::Instant, 0,                  false, false},
  {"jd",       CellKind::Number,  JulianDateDecimals, false, false},
};

constexpr TableColumn PassageColumns[] = {
  {"rotation", CellKind::Whole,   0,                  false, false},
  {"instant",  CellKind::Instant, 0,                  false, false},
  {"jd",       CellKind::Number,  JulianDateDecimals, false, false},
};

template <std::size_t N>
constexpr TableShape ShapeOf(const TableColumn (&Columns)[N]) { return TableShape{Columns, N}; }

}  // namespace
// clang-format on

const TableShape LocatedTable = ShapeOf(LocatedColumns);
const TableShape WhereTable = ShapeOf(WhereColumns);
const TableShape RotationTable = ShapeOf(RotationColumns);
const TableShape PassageTable = ShapeOf(PassageColumns);

void AppendLocatedHeader(std::string& Out, const TableOptions& Options) {
  AppendTableHeader(Out, LocatedTable, Options);
}

void AppendWhereHeader(std::string& Out, const TableOptions& Options) {
  AppendTableHeader(Out, WhereTable, Options);
}

void AppendRotationHeader(std::string& Out, const TableOptions& Options) {
  AppendTableHeader(Out, RotationTable, Options);
}

void AppendPassageHeader(std::string& Out, const TableOptions& Options) {
  AppendTableHeader(Out, PassageTable, Options);
}

void LocatedCells(std::string_view InstantText, const LocatedValues& Values, bool HasArea,
                  long double Area, std::string_view Label, Cell (&Cells)[7]) {
  Cells[0].Text = InstantText;
  Cells[1].Number = Values.Latitude;
  Cells[2].Number = Values.Longitude;
  Cells[3].Number = Values.CentralMeridianDistance;
  Cells[4].Number = Values.Mu;
  Cells[5].Number = Area;
  Cells[5].Present = HasArea;
  Cells[6].Text = Label;
  Cells[6].Present = !Label.empty();
}

void AppendLocatedRow(std::string& Out, std::string_view InstantText, const LocatedValues& Values,
                      bool HasArea, long double Area, std::string_view Label,
                      const TableOptions& Options) {
  Cell Cells[7];
  LocatedCells(InstantText, Values, HasArea, Area, Label, Cells);
  AppendTableRow(Out, LocatedTable, Cells, Options);
}

void WhereCells(std::string_view InstantText, const DiscOffset& Offset, bool Visible, bool Mirror,
                Cell (&Cells)[6]) {
  const long double R = Length(Offset.West, Offset.North);
  // Position angle: from north (y) toward east (-x).
  long double Theta =
      R == 0.0L ? 0.0L : sunpole::ArcTangent2(-Offset.West, Offset.North) * sunpole::FullDegreesPerRadian;
  if (Theta < 0.0L) Theta = Theta + 360.0L;
  Cells[0].Text = InstantText;
  Cells[1].Number = R;
  Cells[2].Number = Theta;
  Cells[3].Number = Mirror ? -Offset.West : Offset.West;
  Cells[4].Number = Offset.North;
  Cells[5].Flag = Visible;
}

void AppendWhereRow(std::string& Out, std::string_view InstantText, const DiscOffset& Offset,
                    bool Visible, bool Mirror, const TableOptions& Options) {
  Cell Cells[6];
  WhereCells(InstantText, Offset, Visible, Mirror, Cells);
  AppendTableRow(Out, WhereTable, Cells, Options);
}

void TimingCells(int64_t Rotation, JulianDate JD, bool Up, std::string& InstantText,
                 Cell (&Cells)[3]) {
  InstantText.clear();
  AppendInstantToSecond(InstantText, JD, Up);
  Cells[0].Whole = Rotation;
  Cells[1].Text = InstantText;
  // Rounded up at the decimals written, as the instant is.
  const long double Scale = 1000000.0L;  // 10^JulianDateDecimals
  static_assert(JulianDateDecimals == 6, "Scale is 10^JulianDateDecimals");
  Cells[2].Number = Up ? std::ceil(JD * Scale) / Scale : JD;
}

void AppendRotationRow(std::string& Out, int64_t Rotation, JulianDate JD,
                       const TableOptions& Options) {
  std::string Text;
  Cell Cells[3];
  TimingCells(Rotation, JD, true, Text, Cells);
  AppendTableRow(Out, RotationTable, Cells, Options);
}

void AppendPassageRow(std::string& Out, int64_t Rotation, JulianDate JD, bool Start,
                      const TableOptions& Options) {
  std::string Text;
  Cell Cells[3];
  TimingCells(Rotation, JD, Start, Text, Cells);
  AppendTableRow(Out, PassageTable, Cells, Options);
}
