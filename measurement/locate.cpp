// Spot positions in sunpole-ephemeris: measurement lines, measurement
// forms, and the rows of the spot modes.

#include "measurement/locate.h"

#include <cmath>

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

// A field shown in a problem: at most this many bytes.
constexpr std::size_t ShownFieldLength = 40;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }
bool IsBlank(char C) { return C == ' ' || C == '\t'; }
bool IsControl(char C) {
  const unsigned char U = static_cast<unsigned char>(C);
  return U < 32 || U == 127;
}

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

char SeparatorOf(const TableOptions& Options) {
  return Options.Format == TableFormat::Csv ? ',' : '\t';
}

// The label as one field of its format: a JSON string with its escapes;
// in TSV and CSV each control byte a blank, and in CSV quoted, its quotes
// doubled, when it holds a comma or a quote.
void AppendLabel(std::string& Out, std::string_view Label, TableFormat Format) {
  if (Format == TableFormat::Json) {
    static const char Hex[] = "0123456789abcdef";
    Out.push_back('"');
    for (const char C : Label) {
      const unsigned char U = static_cast<unsigned char>(C);
      if (C == '"' || C == '\\') {
        Out.push_back('\\');
        Out.push_back(C);
      } else if (C == '\t') {
        Out += "\\t";
      } else if (C == '\r') {
        Out += "\\r";
      } else if (IsControl(C)) {
        Out += "\\u00";
        Out.push_back(Hex[U >> 4]);
        Out.push_back(Hex[U & 15]);
      } else {
        Out.push_back(C);
      }
    }
    Out.push_back('"');
    return;
  }
  const bool Quoted = Format == TableFormat::Csv && Label.find_first_of(",\"") != std::string_view::npos;
  if (Quoted) Out.push_back('"');
  for (const char C : Label) {
    if (IsControl(C)) Out.push_back(' ');
    else if (C == '"' && Quoted) Out += "\"\"";
    else Out.push_back(C);
  }
  if (Quoted) Out.push_back('"');
}

// The instant of a Julian Date rounded to the whole second (a half rounds
// up, before the year -4712 too): the timings are found to a second.
void AppendInstantToSecond(std::string& Out, JulianDate JD) {
  const long double Seconds = std::floor((JD + 0.5L) * 86400.0L + 0.5L);
  const Nanoseconds Count =
      static_cast<Nanoseconds>(static_cast<int64_t>(Seconds)) * NanosecondsPerSecond;
  AppendInstant(Out, InstantOfNanoseconds(Count));
}

void AppendTimingRow(std::string& Out, const char* InstantKey, int64_t Rotation, JulianDate JD,
                     const TableOptions& Options) {
  const std::string Number = std::to_string(Rotation);
  if (Options.Format == TableFormat::Json) {
    Out += "{\"rotation\":";
    Out += Number;
    Out += ",\"";
    Out += InstantKey;
    Out += "\":\"";
    AppendInstantToSecond(Out, JD);
    Out += "\",\"jd\":";
    AppendNumber(Out, JD, JulianDateDecimals);
    Out += "}\n";
    return;
  }
  const char Separator = SeparatorOf(Options);
  Out += Number;
  Out.push_back(Separator);
  AppendInstantToSecond(Out, JD);
  Out.push_back(Separator);
  AppendNumber(Out, JD, JulianDateDecimals);
  Out.push_back('\n');
}

// The header line of the names up to the null pointer; nothing for JSON.
void AppendColumns(std::string& Out, const TableOptions& Options, const char* const* Names) {
  if (Options.Format == TableFormat::Json) return;
  for (std::size_t K = 0; Names[K] != nullptr; ++K) {
    if (K > 0) Out.push_back(SeparatorOf(Options));
    Out += Names[K];
  }
  Out.push_back('\n');
}

}  // namespace

std::string ShownField(std::string_view Field) {
  std::string Out;
  for (std::size_t K = 0; K < Field.size() && K < ShownFieldLength; ++K)
    Out.push_back(IsControl(Field[K]) ? '?' : Field[K]);
  if (Field.size() > ShownFieldLength) Out += "...";
  return Out;
}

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

LineKind ParseMeasurement(std::string_view Line, bool JulianDates, Measurement& Result,
                          std::string& Problem) {
  if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
  std::size_t Pos = SkipBlanks(Line, 0);
  std::size_t End = Line.size();
  while (End > Pos && IsBlank(Line[End - 1])) --End;
  Line = Line.substr(0, End);
  if (Pos == Line.size() || Line[Pos] == '#') return LineKind::Skipped;

  // The instant, and its time when the instant is a date alone and the
  // next field holds a colon.
  std::size_t Stop = FieldEnd(Line, Pos);
  Result.InstantText.assign(Line.data() + Pos, Stop - Pos);
  Pos = SkipBlanks(Line, Stop);
  const std::string_view First = Result.InstantText;
  if (!JulianDates && First.find_first_of(":Tt") == std::string_view::npos) {
    Stop = FieldEnd(Line, Pos);
    if (Line.substr(Pos, Stop - Pos).find(':') != std::string_view::npos) {
      Result.InstantText.push_back(' ');
      Result.InstantText.append(Line.data() + Pos, Stop - Pos);
      Pos = SkipBlanks(Line, Stop);
    }
  }

  // X and Y.
  long double* const Coordinates[] = {&Result.X, &Result.Y};
  const char* const Names[] = {"X", "Y"};
  for (int32_t K = 0; K < 2; ++K) {
    if (Pos == Line.size()) {
      Problem = std::string(Names[K]) + " missing: expected INSTANT X Y [AREA] [LABEL]";
      return LineKind::Refused;
    }
    Stop = FieldEnd(Line, Pos);
    const std::string_view Field = Line.substr(Pos, Stop - Pos);
    std::string Why;
    if (!ParseDecimal(Field, *Coordinates[K], Why)) {
      Problem = std::string(Names[K]) + " " + ShownField(Field) + ": " + Why;
      return LineKind::Refused;
    }
    Pos = SkipBlanks(Line, Stop);
  }

  // The area, a "-" for none, or the start of the label.
  Result.HasArea = false;
  Result.Area = 0.0L;
  Stop = FieldEnd(Line, Pos);
  const std::string_view Fourth = Line.substr(Pos, Stop - Pos);
  if (Fourth == "-") {
    Pos = SkipBlanks(Line, Stop);
  } else if (!Fourth.empty() && IsDecimalForm(Fourth)) {
    std::string Why;
    if (!ParseDecimal(Fourth, Result.Area, Why)) {
      Problem = "AREA " + ShownField(Fourth) + ": " + Why;
      return LineKind::Refused;
    }
    if (!(Result.Area > 0.0L)) {
      Problem = "AREA " + ShownField(Fourth) + ": must be greater than zero";
      return LineKind::Refused;
    }
    Result.HasArea = true;
    Pos = SkipBlanks(Line, Stop);
  }
  Result.Label = Line.substr(Pos);
  // The label goes into JSON strings and SVG text, which are UTF-8.
  if (!IsUtf8Text(Result.Label)) {
    Problem = "LABEL " + ShownField(Result.Label) + ": not UTF-8 text";
    return LineKind::Refused;
  }
  return LineKind::Measured;
}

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
  const long double R = Length(West, North);
  if (!(R <= LimbTolerance)) {
    Problem = "outside the disc (";
    WriteFixed(Problem, R, 0, 4);
    Problem += " radii from the centre)";
    return false;
  }
  if (R > 1.0L) {
    West = West / R;
    North = North / R;
  }
  Offset.West = West;
  Offset.North = North;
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

void AppendLocatedHeader(std::string& Out, const TableOptions& Options) {
  static const char* const Names[] = {"instant", "lat", "lon", "cmd", "mu", "area", "label", nullptr};
  AppendColumns(Out, Options, Names);
}

void AppendWhereHeader(std::string& Out, const TableOptions& Options) {
  static const char* const Names[] = {"instant", "r", "theta", "x", "y", "visible", nullptr};
  AppendColumns(Out, Options, Names);
}

void AppendRotationHeader(std::string& Out, const TableOptions& Options) {
  static const char* const Names[] = {"rotation", "start", "jd", nullptr};
  AppendColumns(Out, Options, Names);
}

void AppendPassageHeader(std::string& Out, const TableOptions& Options) {
  static const char* const Names[] = {"rotation", "instant", "jd", nullptr};
  AppendColumns(Out, Options, Names);
}

void AppendLocatedRow(std::string& Out, std::string_view InstantText, const LocatedValues& Values,
                      bool HasArea, long double Area, std::string_view Label,
                      const TableOptions& Options) {
  const int32_t D = Options.Decimals;
  if (Options.Format == TableFormat::Json) {
    Out += "{\"instant\":\"";
    Out += InstantText;
    Out += "\",\"lat\":";
    AppendNumber(Out, Values.Latitude, D);
    Out += ",\"lon\":";
    AppendLongitude(Out, Values.Longitude, D);
    Out += ",\"cmd\":";
    AppendNumber(Out, Values.CentralMeridianDistance, D);
    Out += ",\"mu\":";
    AppendNumber(Out, Values.Mu, D + RatioExtraDecimals);
    if (HasArea) {
      Out += ",\"area\":";
      AppendNumber(Out, Area, D);
    }
    if (!Label.empty()) {
      Out += ",\"label\":";
      AppendLabel(Out, Label, TableFormat::Json);
    }
    Out += "}\n";
    return;
  }
  const char Separator = SeparatorOf(Options);
  Out += InstantText;
  Out.push_back(Separator);
  AppendNumber(Out, Values.Latitude, D);
  Out.push_back(Separator);
  AppendLongitude(Out, Values.Longitude, D);
  Out.push_back(Separator);
  AppendNumber(Out, Values.CentralMeridianDistance, D);
  Out.push_back(Separator);
  AppendNumber(Out, Values.Mu, D + RatioExtraDecimals);
  Out.push_back(Separator);
  if (HasArea) AppendNumber(Out, Area, D);
  Out.push_back(Separator);
  AppendLabel(Out, Label, Options.Format);
  Out.push_back('\n');
}

void AppendWhereRow(std::string& Out, std::string_view InstantText, const DiscOffset& Offset,
                    bool Visible, bool Mirror, const TableOptions& Options) {
  const int32_t D = Options.Decimals;
  const long double R = Length(Offset.West, Offset.North);
  // Position angle: from north (y) toward east (-x).
  long double Theta =
      R == 0.0L ? 0.0L : sunpole::ArcTangent2(-Offset.West, Offset.North) * sunpole::FullDegreesPerRadian;
  if (Theta < 0.0L) Theta = Theta + 360.0L;
  const long double X = Mirror ? -Offset.West : Offset.West;
  const char* const Seen = Visible ? "true" : "false";
  if (Options.Format == TableFormat::Json) {
    Out += "{\"instant\":\"";
    Out += InstantText;
    Out += "\",\"r\":";
    AppendNumber(Out, R, D + RatioExtraDecimals);
    Out += ",\"theta\":";
    AppendLongitude(Out, Theta, D);
    Out += ",\"x\":";
    AppendNumber(Out, X, D + RatioExtraDecimals);
    Out += ",\"y\":";
    AppendNumber(Out, Offset.North, D + RatioExtraDecimals);
    Out += ",\"visible\":";
    Out += Seen;
    Out += "}\n";
    return;
  }
  const char Separator = SeparatorOf(Options);
  Out += InstantText;
  Out.push_back(Separator);
  AppendNumber(Out, R, D + RatioExtraDecimals);
  Out.push_back(Separator);
  AppendLongitude(Out, Theta, D);
  Out.push_back(Separator);
  AppendNumber(Out, X, D + RatioExtraDecimals);
  Out.push_back(Separator);
  AppendNumber(Out, Offset.North, D + RatioExtraDecimals);
  Out.push_back(Separator);
  Out += Seen;
  Out.push_back('\n');
}

void AppendRotationRow(std::string& Out, int64_t Rotation, JulianDate JD,
                       const TableOptions& Options) {
  AppendTimingRow(Out, "start", Rotation, JD, Options);
}

void AppendPassageRow(std::string& Out, int64_t Rotation, JulianDate JD,
                      const TableOptions& Options) {
  AppendTimingRow(Out, "instant", Rotation, JD, Options);
}
