// The page's interface to the library: plain C functions for JavaScript,
// texts in and out.  Every number the page shows comes from here, read and
// written by the command's own routines, so that the page and
// sunpole-ephemeris give the same texts for the same input.
//
// Each function returns a NUL-terminated text that stays valid until the
// next call of any of them (the page runs one call at a time).  Texts are
// UTF-8; fields are separated by tabs, none of which can occur inside a
// field (the command's error lines write control bytes as '?').

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>

#include "common/byte_io.h"
#include "measurement/instant.h"
#include "measurement/table.h"
#include "sunpole/angles.h"
#include "sunpole/extended_trig.h"
#include "sunpole/heliographic.h"
#include "tool.h"  // the command's in-memory entry, RunTool

namespace {

std::string Result;

const char* Returned(std::string Text) {
  Result = std::move(Text);
  return Result.c_str();
}

// Nanoseconds since 1970-01-01 0 h UT from the browser's clock (Date.now,
// whole milliseconds).
int64_t SystemTime() {
  const auto Since = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Since).count());
}

// ---------------------------------------------------------------- the command in memory

struct MemoryInput {
  std::string_view Bytes;
  std::size_t At = 0;
};

std::ptrdiff_t ReadMemory(void* Context, char* Buffer, std::size_t Size, int&) {
  auto& In = *static_cast<MemoryInput*>(Context);
  const std::size_t Count = std::min(Size, In.Bytes.size() - In.At);
  std::memcpy(Buffer, In.Bytes.data() + In.At, Count);
  In.At += Count;
  return static_cast<std::ptrdiff_t>(Count);
}

std::ptrdiff_t WriteMemory(void* Context, const char* Data, std::size_t Size, int&) {
  static_cast<std::string*>(Context)->append(Data, Size);
  return static_cast<std::ptrdiff_t>(Size);
}

struct CommandRun {
  int Code = 0;
  std::string Output, Error;
};

// sunpole-ephemeris with Arguments and Input as its standard input.
CommandRun RunCommand(const std::vector<std::string>& Arguments, std::string_view Input) {
  CommandRun Run;
  MemoryInput In{Input};
  ToolStreams Streams;
  Streams.Input = {ReadMemory, &In};
  Streams.Output = {WriteMemory, &Run.Output};
  Streams.Error = {WriteMemory, &Run.Error};
  Streams.SystemTime = SystemTime;
  Run.Code = RunTool(Arguments, Streams);
  return Run;
}

// "CODE\tOUTPUT-LENGTH\n" then the output and the error text.
const char* ReturnedRun(const CommandRun& Run) {
  return Returned(std::to_string(Run.Code) + '\t' + std::to_string(Run.Output.size()) + '\n' +
                  Run.Output + Run.Error);
}

// Texts separated by LF: an argument list (no argument of the page holds
// an LF).
std::vector<std::string> Lines(std::string_view Text) {
  std::vector<std::string> Out;
  if (Text.empty()) return Out;
  std::size_t From = 0;
  while (true) {
    const std::size_t End = Text.find('\n', From);
    Out.emplace_back(Text.substr(From, End == std::string_view::npos ? End : End - From));
    if (End == std::string_view::npos) break;
    From = End + 1;
  }
  return Out;
}

// ---------------------------------------------------------------- the instant

// The instant of Text as the command reads it: "now", a Julian Date with
// JulianDates, or an ISO 8601 instant with Z or an offset.
bool ReadInstant(const std::string& Text, bool JulianDates, std::string& Canonical,
                 sunpole::JulianDate& JD, std::string& Problem) {
  Instant Value;
  if (Text == "now") {
    Value = InstantOfUnixNanoseconds(SystemTime());
  } else if (JulianDates) {
    if (!ParseJulianDate(Text, JD, Problem)) return false;
    AppendInstant(Canonical, InstantOfJulianDate(JD));
    return true;
  } else if (!ParseInstant(Text, Value, Problem)) {
    return false;
  }
  AppendInstant(Canonical, Value);
  JD = JulianDateOfInstant(Value);
  return true;
}

// The error line of the command for an instant it refuses.
std::string ErrorLine(const std::string& Argument, const std::string& Problem) {
  std::string Line;
  ReportError({WriteMemory, &Line}, ToolName, Argument, Problem);
  while (!Line.empty() && Line.back() == '\n') Line.pop_back();
  return Line;
}

}  // namespace

extern "C" {

// The orientation of the Sun at an instant.
//
// Given:    Text         the instant as the command takes it
//           JulianDates  nonzero: Text is a Julian Date (--jd)
// Returned: "ok", the canonical instant, the Julian Date, P, B0, L0, the
//           rotation number and the apparent radius (arcseconds), tab
//           separated, each as the command writes its column at its
//           default decimals (the radius with 2); or "error" and the
//           command's error line for the instant
EMSCRIPTEN_KEEPALIVE const char* sunpole_orientation(const char* Text, int JulianDates) {
  std::string Canonical, Problem;
  sunpole::JulianDate JD = 0.0L;
  if (!ReadInstant(Text, JulianDates != 0, Canonical, JD, Problem)) {
    return Returned("error\t" + ErrorLine(Text, Problem));
  }
  const TableOptions Options;
  const RowValues Row = ComputeRow(JD);
  std::string Out = "ok\t" + Canonical + '\t';
  AppendNumber(Out, JD, JulianDateDecimals);
  Out += '\t';
  AppendNumber(Out, Row.P, Options.Decimals);
  Out += '\t';
  AppendNumber(Out, Row.B0, Options.Decimals);
  Out += '\t';
  AppendLongitude(Out, Row.L0, Options.Decimals);
  Out += '\t';
  AppendRotation(Out, Row.Rotation, Options.Decimals + RotationExtraDecimals);
  Out += '\t';
  const sunpole::DiscGeometry Geometry =
      sunpole::DiscGeometryAt(JD, sunpole::DiscProjection::Perspective);
  AppendNumber(Out, sunpole::ApparentRadiusArcsec(Geometry), 2);
  return Returned(Out);
}

// The command sunpole-ephemeris run in memory.
//
// Given:    Arguments  the arguments, one per line
//           Input      its standard input, InputLength bytes
// Returned: "CODE\tLENGTH\n", then LENGTH bytes of standard output, then
//           standard error
EMSCRIPTEN_KEEPALIVE const char* sunpole_command(const char* Arguments, const char* Input,
                                                 int InputLength) {
  return ReturnedRun(
      RunCommand(Lines(Arguments), std::string_view(Input, static_cast<std::size_t>(InputLength))));
}

// Measurements of pixels reduced to heliographic places: --locate - in the
// image form, with the measurement lines as standard input.
//
// Given:    Lines     measurement lines (INSTANT X Y [AREA] [LABEL]), LF
//           Centre    "CX,CY" in pixels; Radius in pixels; North in degrees
//                     counterclockwise from up; the texts as --centre,
//                     --radius and --north take them
//           Mirror    nonzero: --mirror
//           Format    tsv, csv or json
// Returned: as sunpole_command: the bytes --locate writes
EMSCRIPTEN_KEEPALIVE const char* sunpole_locate(const char* Lines, const char* Centre,
                                                const char* Radius, const char* North,
                                                int Mirror, const char* Format) {
  std::vector<std::string> Arguments = {"--locate", "-",     "--centre", Centre,   "--radius",
                                        Radius,     "--north", North,    "--format", Format};
  if (Mirror != 0) Arguments.emplace_back("--mirror");
  return ReturnedRun(RunCommand(Arguments, Lines));
}

// The printable disc page of an instant, as --disk writes it.
//
// Given:    Instant  the instant as the command takes it
//           Options  further options of the disc, one per line ("--grid",
//                    "15", "--observer", "A. Name", ...); may be empty
// Returned: as sunpole_command: the SVG page, or the command's error line
EMSCRIPTEN_KEEPALIVE const char* sunpole_disc(const char* Instant, const char* Options) {
  std::vector<std::string> Arguments = {"--disk", Instant};
  for (std::string& Option : Lines(Options)) Arguments.push_back(std::move(Option));
  return ReturnedRun(RunCommand(Arguments, {}));
}

// Where a heliographic place stands in a picture: the inverse of the image
// form of --locate.
//
// Given:    Instant    the instant as the command takes it
//           Latitude, Longitude  degrees; Longitude Carrington, or from the
//                      central meridian (west positive) with
//                      CentralMeridian nonzero
//           CentreX, CentreY, Radius  the disc in pixels; North degrees
//                      counterclockwise from up; Mirror nonzero: east on the
//                      right, as for --locate
// Returned: "ok", the column and the row (pixels, rows downward, 17
//           significant digits), "visible" or "hidden", and mu, tab
//           separated; or "error" and the reason
EMSCRIPTEN_KEEPALIVE const char* sunpole_image_point(const char* Instant, double Latitude,
                                                     double Longitude, int CentralMeridian,
                                                     double CentreX, double CentreY,
                                                     double Radius, double North, int Mirror) {
  std::string Canonical, Problem;
  sunpole::JulianDate JD = 0.0L;
  if (!ReadInstant(Instant, false, Canonical, JD, Problem)) {
    return Returned("error\t" + ErrorLine(Instant, Problem));
  }
  const sunpole::DiscGeometry Geometry =
      sunpole::DiscGeometryAt(JD, sunpole::DiscProjection::Perspective);
  sunpole::DiscPoint Point;
  const bool Found =
      CentralMeridian != 0
          ? sunpole::DiscPointOfCentralMeridianDistance(Geometry, Latitude, Longitude, Point)
          : sunpole::DiscPointOfCarringtonLongitude(Geometry, Latitude, Longitude, Point);
  if (!Found) return Returned("error\tno such place (latitude -90 to 90, a finite longitude)");
  // The image form of --locate turned back: its West and North from the
  // picture's right and up are the rotation by the angle of north.
  long double S = 0.0L, C = 0.0L;
  sunpole::SineCosine(static_cast<long double>(North) * sunpole::DegreesToRadians, S, C);
  const long double West = Point.X, NorthOffset = Point.Y;
  const long double Along = Mirror != 0 ? -West : West;
  const long double Right = Along * C - NorthOffset * S;
  const long double Up = Along * S + NorthOffset * C;
  const double Column = static_cast<double>(CentreX + Right * Radius);
  const double Row = static_cast<double>(CentreY - Up * Radius);
  char Text[96];
  std::snprintf(Text, sizeof Text, "ok\t%.17g\t%.17g\t%s\t%.17g", Column, Row,
                Point.Visible ? "visible" : "hidden", Point.Mu);
  return Returned(Text);
}

}  // extern "C"
