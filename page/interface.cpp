// The page's interface to the library: plain C functions for JavaScript,
// texts in and out.  Every number the page shows comes from here, read and
// written by the routines of the rooms that the command reads and writes
// through too (the instants, the rows, the reduction of measurement lines,
// the disc's page), so that the page and sunpole-ephemeris give the same
// texts for the same input.  The page does not run the command.
//
// Each function returns a NUL-terminated text that stays valid until the
// next call of any of them (the page runs one call at a time).  Texts are
// UTF-8; fields are separated by tabs, none of which can occur inside a
// field (error lines write control bytes as '?').

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten/emscripten.h>

#include "common/byte_io.h"
#include "common/line_source.h"
#include "disc/disc.h"
#include "measurement/instant.h"
#include "measurement/locate.h"
#include "measurement/marks.h"
#include "measurement/reduction.h"
#include "measurement/table.h"
#include "picture/exif.h"
#include "picture/fits.h"
#include "picture/limb_fit.h"
#include "sunpole/angles.h"
#include "sunpole/extended_trig.h"
#include "sunpole/heliographic.h"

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

// The page's name in the error lines of its own fields; the lines about
// an instant or a measurement line are the command's (CommandName).
constexpr const char* PageName = "sunpole.html";

// The exit codes of the command that the page's runs report: success, and
// a refused input.
constexpr int RunSucceeded = 0;
constexpr int RunRefused = 2;

// ---------------------------------------------------------------- texts in memory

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

// What a run of the page's reduction or disc gives: the exit code the
// command gives for the same input, the bytes it writes and its error
// lines (each ending in LF).
struct PageRun {
  int Code = RunSucceeded;
  std::string Output, Error;

  // Refuses the input with the line "Program: Argument: Problem".
  void Refuse(const char* Program, const std::string& Argument, const std::string& Problem) {
    ReportError({WriteMemory, &Error}, Program, Argument, Problem);
    Code = RunRefused;
  }
};

// "CODE\tOUTPUT-LENGTH\n" then the output and the error text.
const char* ReturnedRun(const PageRun& Run) {
  return Returned(std::to_string(Run.Code) + '\t' + std::to_string(Run.Output.size()) + '\n' +
                  Run.Output + Run.Error);
}

// Texts separated by LF: lines of the page's fields or points (none of
// which holds an LF).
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

// The instant of Text as the command reads it: "now" (the browser's
// clock), a Julian Date with JulianDates, or an ISO 8601 instant with Z or
// an offset.
bool ReadInstant(const std::string& Text, bool JulianDates, ReadInstantValue& Value,
                 std::string& Problem) {
  return ReadInstantText(Text, JulianDates, SystemTime, Value, Problem);
}

// The command's error line for an instant it refuses, without its LF.
std::string ErrorLine(const std::string& Argument, const std::string& Problem) {
  std::string Line;
  ReportError({WriteMemory, &Line}, CommandName, Argument, Problem);
  while (!Line.empty() && Line.back() == '\n') Line.pop_back();
  return Line;
}

// The image form of --locate turned back: the pixel at which a point of the
// disc (units of the apparent radius, x west, y north) stands in a picture
// whose disc has its centre at (CentreX, CentreY) and radius Radius, pixels,
// with celestial north North degrees counterclockwise from up.
void PixelOfDiscPoint(const sunpole::DiscPoint& Point, double CentreX, double CentreY,
                      double Radius, double North, bool Mirror, double& Column, double& Row) {
  long double S = 0.0L, C = 0.0L;
  sunpole::SineCosine(static_cast<long double>(North) * sunpole::FullDegreesToRadians, S, C);
  const long double West = Point.X, NorthOffset = Point.Y;
  const long double Along = Mirror ? -West : West;
  const long double Right = Along * C - NorthOffset * S;
  const long double Up = Along * S + NorthOffset * C;
  Column = static_cast<double>(CentreX + Right * Radius);
  Row = static_cast<double>(CentreY - Up * Radius);
}

// A fitted disc as the page reads it: "ok", centre x and y, radius and
// residual (pixels, 17 significant digits), the points used, and the same
// four numbers as the page shows them (2 decimals for the centre and the
// radius, 3 for the residual); or "error" and the reason.
const char* ReturnedDisc(const sunpole::DiscFit& Fit) {
  if (!Fit.Found) return Returned("error\t" + Fit.Reason);
  char Text[256];
  std::snprintf(Text, sizeof Text, "ok\t%.17g\t%.17g\t%.17g\t%.17g\t%d\t", Fit.CentreX, Fit.CentreY,
                Fit.Radius, Fit.Residual, static_cast<int>(Fit.PointsUsed));
  std::string Out = Text;
  AppendNumber(Out, Fit.CentreX, 2);
  Out += '\t';
  AppendNumber(Out, Fit.CentreY, 2);
  Out += '\t';
  AppendNumber(Out, Fit.Radius, 2);
  Out += '\t';
  AppendNumber(Out, Fit.Residual, 3);
  return Returned(Out);
}

// The FITS picture last read: its grey levels stay here for the page to
// show and to fit.
sunpole::FitsPicture LastFits;

// The page's own limit on a picture's size: a browser holds it four bytes
// a pixel in a canvas and once more in the core, and no canvas is wider or
// taller than 16384 px in every browser.
constexpr int64_t PageLargestSide = 16384;
constexpr int64_t PageLargestPixels = 50000000;

// The frame and format of sunpole_locate into Options, each text read as
// the command reads its option.  Returned: false after Run.Refuse.
bool ReadFrame(const std::string& Centre, const std::string& Radius, const std::string& North,
               const std::string& Format, ReductionOptions& Options, PageRun& Run) {
  MeasurementFrame& Frame = Options.Frame;
  Frame.Form = MeasurementForm::Image;
  std::string Problem;
  if (!ParseDecimalPair(Centre, Frame.CentreX, Frame.CentreY, Problem)) {
    Run.Refuse(PageName, "centre " + Centre, Problem);
  } else if (!ParseDecimal(Radius, Frame.Radius, Problem)) {
    Run.Refuse(PageName, "radius " + Radius, Problem);
  } else if (!(Frame.Radius > 0.0L)) {
    Run.Refuse(PageName, "radius " + Radius, "must be greater than 0");
  } else if (!ParseDecimal(North, Frame.North, Problem)) {
    Run.Refuse(PageName, "north " + North, Problem);
  } else if (!ReadTableFormat(Format, Options.Table.Format, Problem)) {
    Run.Refuse(PageName, "format " + Format, Problem);
  }
  return Run.Code == RunSucceeded;
}

// The measurement lines of Text reduced as --locate - reduces its standard
// input: the header with the first row (or alone at the end of lines
// without rows), each line's warnings, and at a refused line its error
// line, the rows before it kept.
void ReduceLines(std::string_view Text, const ReductionOptions& Options, PageRun& Run) {
  MemoryInput In{Text};
  LineSource Source({ReadMemory, &In});
  MeasurementReduction Reduction(Options);
  bool HeaderDue = true;
  std::vector<std::string> Warnings;
  std::string Problem;
  for (;;) {
    std::string_view Line;
    int Error = 0;
    const LineStatus Got = Source.Next(Line, Problem, Error);
    if (Got == LineStatus::End) break;
    const std::string Where = "-: line " + std::to_string(Source.Number());
    if (Got == LineStatus::Line) {
      const std::size_t Start = Run.Output.size();
      bool Row = false;
      Warnings.clear();
      if (Reduction.Reduce(Line, Run.Output, Row, Warnings, Problem)) {
        for (const std::string& Warning : Warnings)
          ReportError({WriteMemory, &Run.Error}, CommandName, Where, "warning: " + Warning);
        if (Row && HeaderDue) {
          std::string Header;
          AppendTableHeader(Header, Reduction.Shape(), Options.Table);
          Run.Output.insert(Start, Header);
          HeaderDue = false;
        }
        continue;
      }
    } else if (!Line.empty()) {
      Problem = QuotedText(Line) + ": " + Problem;
    }
    Run.Refuse(CommandName, Where, Problem);
    return;
  }
  if (HeaderDue) AppendTableHeader(Run.Output, Reduction.Shape(), Options.Table);
}

// The disc's fields of sunpole_disc into Options.  Returned: false after
// Run.Refuse.
bool ReadDiscFields(const std::string& Fields, DiscOptions& Options, PageRun& Run) {
  std::vector<std::string> Seen;
  bool FormFilled = false;
  for (const std::string& Line : Lines(Fields)) {
    const std::size_t Tab = Line.find('\t');
    const std::string Name = Line.substr(0, Tab);
    const std::string Value = Tab == std::string::npos ? std::string() : Line.substr(Tab + 1);
    // The field as the error line names it: a form's text by its name
    // alone, as the command names its option.
    std::string Field = Value.empty() ? Name : Name + " " + Value;
    if (Name != "mark" && std::find(Seen.begin(), Seen.end(), Name) != Seen.end()) {
      Run.Refuse(PageName, Name, "is given more than once");
      return false;
    }
    Seen.push_back(Name);
    std::string Problem;
    bool Known = true;
    if (Name == "mirror") {
      Options.Mirror = true;
    } else if (Name == "overlay") {
      Options.Overlay = true;
    } else if (Name == "orthographic") {
      Options.Projection = sunpole::DiscProjection::Orthographic;
    } else if (Value.empty()) {
      // A field left blank.
    } else if (Name == "grid") {
      ReadDiscGrid(Value, Options.Grid, Problem);
    } else if (Name == "diameter") {
      ReadDiscDiameter(Value, Options.Diameter, Problem);
    } else if (Name == "meridians") {
      ReadDiscMeridians(Value, Options.Meridians, Problem);
    } else if (Name == "mark") {
      DiscMark Mark;
      if (Options.Marks.size() >= MostMarks) Problem = "more than " + std::to_string(MostMarks) + " marks";
      else if (ParseMarkOption(Value, DiscMarkLabelProblem, Mark, Problem)) Options.Marks.push_back(Mark);
    } else {
      Known = false;
      for (int32_t K = 0; K < DiscFieldCount; ++K) {
        if (Name != DiscFieldName(static_cast<DiscField>(K))) continue;
        Known = true;
        FormFilled = true;
        Field = Name;
        Problem = DiscFormTextProblem(static_cast<DiscField>(K), Value);
        Options.Form[K] = Value;
      }
    }
    if (!Known) Problem = "is not a field of the disc";
    if (!Problem.empty()) {
      Run.Refuse(PageName, Field, Problem);
      return false;
    }
  }
  // The overlay has no form to fill.
  if (Options.Overlay && FormFilled) {
    Run.Refuse(PageName, "overlay", "has no form to fill");
    return false;
  }
  return true;
}

uint32_t BigEndian32(const uint8_t* B) {
  return (uint32_t{B[0]} << 24) | (uint32_t{B[1]} << 16) | (uint32_t{B[2]} << 8) | uint32_t{B[3]};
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
  ReadInstantValue At;
  std::string Problem;
  if (!ReadInstant(Text, JulianDates != 0, At, Problem)) {
    return Returned("error\t" + ErrorLine(Text, Problem));
  }
  const TableOptions Options;
  const RowValues Row = ComputeRow(At.JD);
  std::string Out = "ok\t" + At.Text + '\t';
  AppendNumber(Out, At.JD, JulianDateDecimals);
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
      sunpole::DiscGeometryAt(At.JD, sunpole::DiscProjection::Perspective);
  AppendNumber(Out, sunpole::ApparentRadiusArcsec(Geometry), 2);
  return Returned(Out);
}

// Measurements of pixels reduced to heliographic places: what --locate -
// writes in the image form for the measurement lines as its standard
// input, its rows, its warnings and its error line, byte for byte.
//
// Given:    Lines     measurement lines (INSTANT X Y [AREA] [LABEL]), LF
//           Centre    "CX,CY" in pixels; Radius in pixels; North in degrees
//                     counterclockwise from up; the texts as --centre,
//                     --radius and --north take them
//           Mirror    nonzero: east on the right, as --mirror
//           Format    tsv, csv or json
// Returned: "CODE\tLENGTH\n", then LENGTH bytes of the rows, then the
//           error lines: CODE 0, or 2 after a line refused (the rows
//           before it kept); a frame or format refused names the page and
//           its field ("sunpole.html: north 1x: ...")
EMSCRIPTEN_KEEPALIVE const char* sunpole_locate(const char* Lines, const char* Centre,
                                                const char* Radius, const char* North,
                                                int Mirror, const char* Format) {
  PageRun Run;
  ReductionOptions Options;
  if (ReadFrame(Centre, Radius, North, Format, Options, Run)) {
    Options.Frame.Mirror = Mirror != 0;
    Options.SystemTime = SystemTime;
    ReduceLines(Lines, Options, Run);
  }
  return ReturnedRun(Run);
}

// The printable disc page of an instant, as --disk writes it for the same
// options.
//
// Given:    Instant  the instant as the command takes it
//           Fields   the disc's fields, one per line, "NAME\tVALUE": grid,
//                    diameter and meridians as --grid, --diameter and
//                    --meridians take them; mark (again for each mark) as
//                    --mark; the form's fields by their names (observer,
//                    site, ..., method, filter, quality, DiscFieldName);
//                    and the flags mirror, overlay and orthographic, a
//                    name alone.  An empty value is a field not filled.
//                    May be empty.
// Returned: as sunpole_locate: CODE 0 and the SVG page, or CODE 2 and the
//           error line: the command's for the instant, the page's for a
//           field ("sunpole.html: grid 7: must be ...")
EMSCRIPTEN_KEEPALIVE const char* sunpole_disc(const char* Instant, const char* Fields) {
  PageRun Run;
  DiscOptions Options;
  ReadInstantValue At;
  std::string Problem;
  if (!ReadInstant(Instant, false, At, Problem)) {
    Run.Refuse(CommandName, Instant, Problem);
  } else if (ReadDiscFields(Fields, Options, Run)) {
    Run.Output = DiscSvg(At.JD, At.Text, Options);
  }
  return ReturnedRun(Run);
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
  ReadInstantValue At;
  std::string Problem;
  if (!ReadInstant(Instant, false, At, Problem)) {
    return Returned("error\t" + ErrorLine(Instant, Problem));
  }
  const sunpole::DiscGeometry Geometry =
      sunpole::DiscGeometryAt(At.JD, sunpole::DiscProjection::Perspective);
  sunpole::DiscPoint Point;
  const bool Found =
      CentralMeridian != 0
          ? sunpole::DiscPointOfCentralMeridianDistance(Geometry, Latitude, Longitude, Point)
          : sunpole::DiscPointOfCarringtonLongitude(Geometry, Latitude, Longitude, Point);
  if (!Found) return Returned("error\tno such place (latitude -90 to 90, a finite longitude)");
  double Column = 0.0, Row = 0.0;
  PixelOfDiscPoint(Point, CentreX, CentreY, Radius, North, Mirror != 0, Column, Row);
  char Text[96];
  std::snprintf(Text, sizeof Text, "ok\t%.17g\t%.17g\t%s\t%.17g", Column, Row,
                Point.Visible ? "visible" : "hidden", Point.Mu);
  return Returned(Text);
}


// The disc of a picture from its pixels, four bytes a pixel (red, green,
// blue, alpha, as a canvas holds them), row by row from the top: the limb
// fit on the luminance 0.299 R + 0.587 G + 0.114 B, rounded.
//
// Given:    Pixels  Width * Height * 4 bytes in the core's memory
// Returned: as ReturnedDisc
EMSCRIPTEN_KEEPALIVE const char* sunpole_fit_rgba(const uint8_t* Pixels, int Width, int Height) {
  if (Width < 1 || Height < 1 || int64_t{Width} * Height > PageLargestPixels) {
    return ReturnedDisc(sunpole::FitLimb(nullptr, 0, 0));
  }
  const std::size_t Count = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  std::vector<uint8_t> Grey(Count);
  for (std::size_t K = 0; K < Count; ++K) {
    const uint8_t* P = Pixels + 4 * K;
    Grey[K] = static_cast<uint8_t>((299 * P[0] + 587 * P[1] + 114 * P[2] + 500) / 1000);
  }
  return ReturnedDisc(sunpole::FitLimb(Grey.data(), Width, Height));
}

// The disc of the FITS picture last read by sunpole_fits.
EMSCRIPTEN_KEEPALIVE const char* sunpole_fit_fits() {
  if (!LastFits.Read) return Returned("error\tno FITS picture is loaded");
  return ReturnedDisc(sunpole::FitLimb(LastFits.Pixels.data(), LastFits.Width, LastFits.Height));
}

// The least-squares circle through points clicked on the limb.
//
// Given:    Points  "X,Y" per line, pixels
// Returned: as ReturnedDisc
EMSCRIPTEN_KEEPALIVE const char* sunpole_circle(const char* Points) {
  std::vector<sunpole::ImagePoint> Read;
  for (const std::string& Line : Lines(Points)) {
    long double X = 0.0L, Y = 0.0L;
    std::string Problem;
    if (!ParseDecimalPair(Line, X, Y, Problem)) return Returned("error\t" + Line + ": " + Problem);
    Read.push_back({static_cast<double>(X), static_cast<double>(Y)});
  }
  return ReturnedDisc(sunpole::CircleThroughPoints(Read));
}

// What kind of picture a file holds and its size in pixels, from its first
// bytes, before anything is decoded.
//
// Given:    Bytes, Size  the file
// Returned: "png" or "jpeg", the width and the height; "fits"; or "error"
//           and why the page does not take it: not a picture it reads, a
//           PNG or JPEG whose end is missing, or one larger than the page
//           holds
EMSCRIPTEN_KEEPALIVE const char* sunpole_picture_kind(const uint8_t* Bytes, int Size) {
  const std::size_t N = Size > 0 ? static_cast<std::size_t>(Size) : 0;
  std::string Kind;
  int64_t Width = -1, Height = -1;
  static const uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  if (N >= 6 && std::memcmp(Bytes, "SIMPLE", 6) == 0) return Returned("fits");
  if (N >= 8 && std::memcmp(Bytes, PngSignature, 8) == 0) {
    if (N < 24 || std::memcmp(Bytes + 12, "IHDR", 4) != 0) {
      return Returned("error\tthe PNG file is damaged: it has no image header");
    }
    Kind = "png";
    Width = BigEndian32(Bytes + 16);
    Height = BigEndian32(Bytes + 20);
    static const uint8_t End[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    if (N < 24 + 12 || std::memcmp(Bytes + N - 12, End, 12) != 0) {
      return Returned("error\tthe PNG file is truncated: its end is missing");
    }
  } else if (N >= 3 && Bytes[0] == 0xff && Bytes[1] == 0xd8 && Bytes[2] == 0xff) {
    Kind = "jpeg";
    // The segments up to the first frame header (SOF0 to SOF15 but DHT,
    // JPG and DAC), each with its length.
    std::size_t At = 2;
    while (At + 4 <= N) {
      if (Bytes[At] != 0xff) break;
      const uint8_t Marker = Bytes[At + 1];
      if (Marker == 0xff) { ++At; continue; }
      if (Marker == 0xd8 || Marker == 0x01 || (Marker >= 0xd0 && Marker <= 0xd7)) { At += 2; continue; }
      if (Marker == 0xd9 || Marker == 0xda) break;
      const std::size_t Length = (std::size_t{Bytes[At + 2]} << 8) | Bytes[At + 3];
      if (Length < 2) break;
      if (Marker >= 0xc0 && Marker <= 0xcf && Marker != 0xc4 && Marker != 0xc8 && Marker != 0xcc) {
        if (At + 9 <= N) {
          Height = (int64_t{Bytes[At + 5]} << 8) | Bytes[At + 6];
          Width = (int64_t{Bytes[At + 7]} << 8) | Bytes[At + 8];
        }
        break;
      }
      At += 2 + Length;
    }
    if (Width < 0) return Returned("error\tthe JPEG file is damaged or truncated: it has no frame header");
    // The end of image marker, at the end or followed by padding.
    std::size_t Last = N;
    while (Last > 0 && (Bytes[Last - 1] == 0x00 || Bytes[Last - 1] == 0xff || Bytes[Last - 1] == 0x0a ||
                        Bytes[Last - 1] == 0x0d || Bytes[Last - 1] == 0x20) && !(Last >= 2 && Bytes[Last - 2] == 0xff && Bytes[Last - 1] == 0xd9)) {
      --Last;
    }
    if (Last < 2 || Bytes[Last - 2] != 0xff || Bytes[Last - 1] != 0xd9) {
      return Returned("error\tthe JPEG file is truncated: its end is missing");
    }
  } else {
    return Returned("error\tthe file is not a picture the page reads (PNG, JPEG or FITS)");
  }
  if (Width < 1 || Height < 1) return Returned("error\tthe picture has no pixels");
  if (Width > PageLargestSide || Height > PageLargestSide || Width * Height > PageLargestPixels) {
    return Returned("error\tthe picture is " + std::to_string(Width) + " x " + std::to_string(Height) +
                    " pixels: the page takes at most " + std::to_string(PageLargestSide) +
                    " on a side and 50 million in all");
  }
  return Returned(Kind + '\t' + std::to_string(Width) + '\t' + std::to_string(Height));
}

// Reads a FITS file; its grey levels stay in the core (sunpole_fits_pixels)
// until the next file.
//
// Given:    Bytes, Size  the file
// Returned: "ok", the width and the height, the instant of DATE-OBS as the
//           command reads it (empty without one), why a DATE-OBS gives no
//           instant (unreadable, or a date alone; empty otherwise), then
//           "wcs" with the disc's centre x and y, radius (pixels), the
//           angle of the Sun's north pole (degrees counterclockwise from
//           up) and "mirror" or "direct", or "nowcs" and why; or "error"
//           and why the file is refused
EMSCRIPTEN_KEEPALIVE const char* sunpole_fits(const uint8_t* Bytes, int Size) {
  sunpole::FitsPicture Picture =
      sunpole::ReadFits(Bytes, Size > 0 ? static_cast<std::size_t>(Size) : 0);
  if (!Picture.Read) return Returned("error\tthe FITS file is refused: " + Picture.Problem);
  if (Picture.Width > PageLargestSide || Picture.Height > PageLargestSide ||
      int64_t{Picture.Width} * Picture.Height > PageLargestPixels) {
    return Returned("error\tthe picture is " + std::to_string(Picture.Width) + " x " +
                    std::to_string(Picture.Height) + " pixels: the page takes at most " +
                    std::to_string(PageLargestSide) + " on a side and 50 million in all");
  }
  // The instant, and why the header's DATE-OBS gives none or only a date.
  std::string Instant;
  std::string InstantNote;
  if (!sunpole::FitsInstantText(Picture.Header, Instant)) {
    Instant.clear();
    std::string Written = Picture.Header.DateObs;
    for (char& C : Written) {
      if (static_cast<unsigned char>(C) < 0x20) C = ' ';
    }
    InstantNote = "the header's DATE-OBS \"" + Written + "\" is not a date and time the page reads";
  } else if (Instant.find('T') == std::string::npos) {
    InstantNote = "the header's DATE-OBS gives the date " + Instant + " with no time of day";
    Instant.clear();
  }
  if (Picture.Header.DateObs.empty()) InstantNote.clear();
  const sunpole::WcsDisc Disc = sunpole::DiscFromWcs(Picture);
  LastFits = std::move(Picture);
  char Text[320];
  if (Disc.Found) {
    std::snprintf(Text, sizeof Text, "\twcs\t%.17g\t%.17g\t%.17g\t%.17g\t%s", Disc.CentreX,
                  Disc.CentreY, Disc.Radius, Disc.SolarNorth, Disc.Mirror ? "mirror" : "direct");
  } else {
    std::snprintf(Text, sizeof Text, "\tnowcs\t%s", Disc.Problem.c_str());
  }
  return Returned("ok\t" + std::to_string(LastFits.Width) + '\t' + std::to_string(LastFits.Height) +
                  '\t' + Instant + '\t' + InstantNote + Text);
}

// The grey levels of the FITS picture last read, Width * Height bytes, top
// row first.
EMSCRIPTEN_KEEPALIVE const uint8_t* sunpole_fits_pixels() { return LastFits.Pixels.data(); }

// The instant a JPEG photograph was taken, from its Exif data.
//
// Returned: "ok", the instant's text, and "offset" or "clock" (no offset:
//           the camera's own clock); or "error" and why there is none
EMSCRIPTEN_KEEPALIVE const char* sunpole_exif(const uint8_t* Bytes, int Size) {
  const sunpole::ExifInstant Found =
      sunpole::ReadExifInstant(Bytes, Size > 0 ? static_cast<std::size_t>(Size) : 0);
  if (!Found.Found) return Returned("error\t" + Found.Problem);
  return Returned("ok\t" + Found.Instant + '\t' + (Found.OffsetKnown ? "offset" : "clock"));
}

// The angle of celestial north in a picture, degrees counterclockwise from
// up as --north takes it.
//
// Given:    Instant  the instant as the command takes it
//           How      "wcs": X1 is the angle of the Sun's north pole (a
//                    solar WCS) and Y1..Y2 unused; "drift": a point of the
//                    picture drifting (drive stopped) from (X1, Y1) to
//                    (X2, Y2), toward celestial west; "line": a line
//                    drawn from south (X1, Y1) to north (X2, Y2), celestial
//           Mirror   nonzero: east lies clockwise of north
// Returned: "ok", the angle with 6 decimals (as the page sets #north) and
//           with 2 (as it shows it); or "error" and why
EMSCRIPTEN_KEEPALIVE const char* sunpole_north(const char* Instant, const char* How, double X1,
                                               double Y1, double X2, double Y2, int Mirror) {
  const std::string Kind = How;
  double North = 0.0;
  if (Kind == "wcs") {
    ReadInstantValue At;
    std::string Problem;
    if (!ReadInstant(Instant, false, At, Problem)) {
      return Returned("error\t" + ErrorLine(Instant, Problem));
    }
    North = sunpole::CelestialNorthOf(X1, static_cast<double>(ComputeRow(At.JD).P), Mirror != 0);
  } else {
    // Direction of (DX, DY) (rows downward) counterclockwise from up.
    const long double DX = static_cast<long double>(X2) - X1;
    const long double DY = static_cast<long double>(Y2) - Y1;
    if (!(DX * DX + DY * DY > 0.25L)) return Returned("error\tthe two points are the same");
    long double Angle = sunpole::ArcTangent2(-DX, -DY) * sunpole::FullDegreesPerRadian;
    if (Kind == "drift") {
      // West is 90 degrees clockwise of north (counterclockwise when
      // mirrored).
      Angle += Mirror != 0 ? -90.0L : 90.0L;
    } else if (Kind != "line") {
      return Returned("error\tunknown way to north");
    }
    while (Angle > 180.0L) Angle -= 360.0L;
    while (Angle <= -180.0L) Angle += 360.0L;
    North = static_cast<double>(Angle);
  }
  // To a millionth of a degree, the place of a pixel 10^8 px from the
  // centre; the angles round to 0 rather than -0.
  if (std::fabs(North) < 5e-7) North = 0.0;
  std::string Out = "ok\t";
  AppendNumber(Out, North, 6);
  Out += '\t';
  AppendNumber(Out, North, 2);
  return Returned(Out);
}

// The heliographic grid of an instant laid over a picture, in the
// perspective of the reduction: parallels and meridians every Step degrees
// (meridians from the central one), each drawn through points every
// degree, cut where they pass behind the limb.
//
// Given:    Instant, the disc and north as sunpole_image_point; Step
//           degrees, 5 to 90
// Returned: "ok" on the first line, then one line per visible piece:
//           "lat" or "cmd", the value (degrees), then the pixels x y x y
//           ... (2 decimals), tab separated; or "error" and why
EMSCRIPTEN_KEEPALIVE const char* sunpole_grid(const char* Instant, double CentreX, double CentreY,
                                              double Radius, double North, int Mirror, int Step) {
  ReadInstantValue At;
  std::string Problem;
  if (!ReadInstant(Instant, false, At, Problem)) {
    return Returned("error\t" + ErrorLine(Instant, Problem));
  }
  if (Step < 5 || Step > 90) return Returned("error\tthe grid's step is 5 to 90 degrees");
  const sunpole::DiscGeometry Geometry =
      sunpole::DiscGeometryAt(At.JD, sunpole::DiscProjection::Perspective);
  std::string Out = "ok";
  // One line of the grid: Value fixed, the other coordinate from -90 to 90
  // (latitude along a meridian) or -180 to 180 (longitude along a parallel).
  const auto Trace = [&](bool Parallel, int Value) {
    std::string Piece;
    const int From = Parallel ? -180 : -90, To = Parallel ? 180 : 90;
    const auto Flush = [&]() {
      if (!Piece.empty()) {
        Out += '\n';
        Out += Parallel ? "lat\t" : "cmd\t";
        Out += std::to_string(Value);
        Out += Piece;
      }
      Piece.clear();
    };
    for (int K = From; K <= To; ++K) {
      sunpole::DiscPoint Point;
      const bool Found = Parallel ? sunpole::DiscPointOfCentralMeridianDistance(Geometry, Value, K, Point)
                                  : sunpole::DiscPointOfCentralMeridianDistance(Geometry, K, Value, Point);
      if (!Found || !Point.Visible) {
        Flush();
        continue;
      }
      double Column = 0.0, Row = 0.0;
      PixelOfDiscPoint(Point, CentreX, CentreY, Radius, North, Mirror != 0, Column, Row);
      Piece += '\t';
      AppendNumber(Piece, Column, 2);
      Piece += '\t';
      AppendNumber(Piece, Row, 2);
    }
    Flush();
  };
  for (int Latitude = -90 + Step; Latitude < 90; Latitude += Step) Trace(true, Latitude);
  for (int Cmd = 0; Cmd <= 180; Cmd += Step) {
    Trace(false, Cmd);
    if (Cmd != 0 && Cmd != 180) Trace(false, -Cmd);
  }
  return Returned(Out);
}

// A measurement line of the image form for a spot clicked in a picture.
//
// Given:    Instant  the instant's text; X, Y the pixel (rounded to 0.01
//           px); SpotRadius pixels, 0 for no area, else the area pi r^2
//           (px^2, 2 decimals); Label the group's name or number, control
//           bytes made blanks
// Returned: INSTANT X Y AREA|- [LABEL], tab separated, no line end
EMSCRIPTEN_KEEPALIVE const char* sunpole_measurement_line(const char* Instant, double X, double Y,
                                                          double SpotRadius, const char* Label) {
  std::string Out = Instant;
  Out += '\t';
  AppendNumber(Out, X, 2);
  Out += '\t';
  AppendNumber(Out, Y, 2);
  Out += '\t';
  if (SpotRadius > 0.0) {
    const long double R = SpotRadius;
    AppendNumber(Out, sunpole::FullPi * R * R, 2);
  } else {
    Out += '-';
  }
  std::string Text = Label;
  for (char& C : Text) {
    if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = ' ';
  }
  const std::size_t First = Text.find_first_not_of(' ');
  if (First != std::string::npos) {
    Text = Text.substr(First, Text.find_last_not_of(' ') - First + 1);
    Out += '\t';
    Out += Text;
  }
  return Returned(Out);
}

// The count of the spots: the groups g (the distinct labels, each spot
// without a label a group of its own), the spots s and the relative number
// R = 10 g + s.
//
// Given:    Labels  one spot's label per line (LF), blanks around ignored
// Returned: "g\ts\tR"
EMSCRIPTEN_KEEPALIVE const char* sunpole_count(const char* Labels, int Spots) {
  std::vector<std::string> Named;
  int64_t Groups = 0;
  std::vector<std::string> Read = Lines(Labels);
  for (int K = 0; K < Spots; ++K) {
    std::string Label = K < static_cast<int>(Read.size()) ? Read[static_cast<std::size_t>(K)] : "";
    const std::size_t First = Label.find_first_not_of(" \t");
    Label = First == std::string::npos ? "" : Label.substr(First, Label.find_last_not_of(" \t") - First + 1);
    if (Label.empty()) {
      ++Groups;
    } else if (std::find(Named.begin(), Named.end(), Label) == Named.end()) {
      Named.push_back(Label);
      ++Groups;
    }
  }
  return Returned(std::to_string(Groups) + '\t' + std::to_string(Spots) + '\t' +
                  std::to_string(10 * Groups + Spots));
}

}  // extern "C"
