// The work of sunpole-ephemeris: its arguments, its modes and its output.

#include "ephemeris_tool/tool.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/number_text.h"
#include "ephemeris_tool/marks.h"
#include "ephemeris_tool/progress.h"
#include "sunpole/heliographic.h"
#include "sunpole/solar_axis.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace sunpole;

namespace {

// ================================================================ options

// The modes an option applies to, as a bit set of ToolMode.
constexpr uint32_t Bit(ToolMode Mode) { return 1u << static_cast<uint32_t>(Mode); }
constexpr uint32_t TableModes = Bit(ToolMode::List) | Bit(ToolMode::Input) | Bit(ToolMode::Range);
constexpr uint32_t TimingModes = Bit(ToolMode::Rotations) | Bit(ToolMode::Passages);
// The modes that write rows of a table.
constexpr uint32_t RowModes = TableModes | Bit(ToolMode::Locate) | TimingModes;
constexpr uint32_t WritingModes = RowModes | Bit(ToolMode::Disk);

enum class OptionKey {
  JulianDates, From, To, Step, Format, Decimals, NoHeader, Output,
  Disk, Diameter, Grid, Mirror, Meridians, Overlay, Mark, Marks,
  Observer, Site, Instrument, Seeing, Transparency, Start, End, Notes,
  Locate, Polar, Centre, North, Radius, Where, WhereCmd, Orthographic, Rotations, Cmp,
  Help, Version,
};

static_assert(static_cast<int32_t>(OptionKey::Notes) - static_cast<int32_t>(OptionKey::Observer) ==
              static_cast<int32_t>(DiscField::Notes));

struct OptionRow {
  OptionKey Key;
  const char* Long;       // "--name"
  const char* Short;      // "-x", or nullptr
  const char* ValueName;  // nullptr for a flag
  uint32_t Modes;         // where it applies
  const char* Help;       // the line of --help
  bool Repeatable = false;  // a value option that may be given again
};

// Every option, in the order of --help.  An option is added here, with a
// field of ToolRequest for its typed value and a case in ConvertValues
// (or, for a flag, in ReadToolRequest) that fills it.
// clang-format off
constexpr OptionRow Options[] = {
  // Tables.
  {OptionKey::JulianDates, "--jd",        nullptr, nullptr,    Bit(ToolMode::List) | Bit(ToolMode::Input) | Bit(ToolMode::Locate),
   "read the instants as Julian Dates"},
  {OptionKey::From,        "--from",      nullptr, "INSTANT",  Bit(ToolMode::Range) | TimingModes, "first instant of a range"},
  {OptionKey::To,          "--to",        nullptr, "INSTANT",  Bit(ToolMode::Range) | TimingModes,
   "last instant, included when a step lands on it"},
  {OptionKey::Step,        "--step",      nullptr, "DURATION", Bit(ToolMode::Range), "step of a range: 90s, 30m, 1h, 2.5d"},
  {OptionKey::Format,      "--format",    nullptr, "FORMAT",   RowModes, "tsv (default), csv or json"},
  {OptionKey::Decimals,    "--decimals",  nullptr, "N",        TableModes | Bit(ToolMode::Locate),
   "decimals of P, B0 and L0, 0 to 12 (default 4)"},
  {OptionKey::NoHeader,    "--no-header", nullptr, nullptr,    RowModes, "leave out the header line of tsv and csv"},
  // Every mode that writes.
  {OptionKey::Output,      "--output",    "-o",    "FILE",     WritingModes,
   "write to FILE, replaced once complete"},
  // The disc.
  {OptionKey::Disk,        "--disk",      nullptr, "INSTANT",  Bit(ToolMode::Disk),
   "write the oriented disc of one instant as an SVG page"},
  {OptionKey::Diameter,    "--diameter",  nullptr, "MM",       Bit(ToolMode::Disk),
   "diameter of the disc, 50 to 170 mm (default 150)"},
  {OptionKey::Grid,        "--grid",      nullptr, "DEG",      Bit(ToolMode::Disk),
   "grid spacing, degrees: 5, 10 (default), 15, 30; 0 none"},
  {OptionKey::Meridians,   "--meridians", nullptr, "KIND",     Bit(ToolMode::Disk),
   "central (default: E/W of it) or carrington meridians"},
  {OptionKey::Mirror,      "--mirror",    nullptr, nullptr,    Bit(ToolMode::Disk) | Bit(ToolMode::Locate) | TableModes,
   "east on the right (the disc, --locate, --where)"},
  {OptionKey::Overlay,     "--overlay",   nullptr, nullptr,    Bit(ToolMode::Disk),
   "the grid page for transparent film, without the form"},
  {OptionKey::Mark,        "--mark",      nullptr, "LAT,LON[,LABEL]", Bit(ToolMode::Disk),
   "a spot at LAT, Carrington LON (repeatable)", true},
  {OptionKey::Marks,       "--marks",     nullptr, "FILE",     Bit(ToolMode::Disk),
   "mark the spots of FILE, lines LAT LON [LABEL...]"},
  {OptionKey::Observer,    "--observer",  nullptr, "TEXT",     Bit(ToolMode::Disk), "observer's name on the form"},
  {OptionKey::Site,        "--site",      nullptr, "TEXT",     Bit(ToolMode::Disk), "observing site on the form"},
  {OptionKey::Instrument,  "--instrument", nullptr, "TEXT",    Bit(ToolMode::Disk), "instrument on the form"},
  {OptionKey::Seeing,      "--seeing",    nullptr, "TEXT",     Bit(ToolMode::Disk), "seeing on the form"},
  {OptionKey::Transparency, "--transparency", nullptr, "TEXT", Bit(ToolMode::Disk), "transparency on the form"},
  {OptionKey::Start,       "--start",     nullptr, "TEXT",     Bit(ToolMode::Disk), "start of the drawing (UT) on the form"},
  {OptionKey::End,         "--end",       nullptr, "TEXT",     Bit(ToolMode::Disk), "end of the drawing (UT) on the form"},
  {OptionKey::Notes,       "--notes",     nullptr, "TEXT",     Bit(ToolMode::Disk), "one line of notes on the form"},
  // Spot positions.
  {OptionKey::Locate,      "--locate",    nullptr, "FILE",     Bit(ToolMode::Locate),
   "reduce the measurements of FILE (- for standard input)"},
  {OptionKey::Polar,       "--polar",     nullptr, nullptr,    Bit(ToolMode::Locate),
   "measurements are a distance and a position angle"},
  {OptionKey::Centre,      "--centre",    nullptr, "CX,CY",    Bit(ToolMode::Locate),
   "image pixels, the disc's centre at column CX, row CY"},
  {OptionKey::North,       "--north",     nullptr, "ANGLE",    Bit(ToolMode::Locate),
   "image: north ANGLE degrees counterclockwise from up"},
  {OptionKey::Radius,      "--radius",    nullptr, "R",        Bit(ToolMode::Locate),
   "the disc's radius in the measurements' unit (default 1)"},
  {OptionKey::Where,       "--where",     nullptr, "LAT,LON",  TableModes,
   "the disc position of a Carrington place at the instants"},
  {OptionKey::WhereCmd,    "--where-cmd", nullptr, "LAT,CMD",  TableModes,
   "the same for a longitude from the central meridian"},
  {OptionKey::Orthographic, "--orthographic", nullptr, nullptr,
   Bit(ToolMode::Locate) | TableModes | Bit(ToolMode::Disk), "the observer at infinity instead of the Earth"},
  {OptionKey::Rotations,   "--rotations", nullptr, nullptr,    Bit(ToolMode::Rotations),
   "the start of each Carrington rotation, --from to --to"},
  {OptionKey::Cmp,         "--cmp",       nullptr, "LON",      Bit(ToolMode::Passages),
   "passages of longitude LON at the central meridian"},
  // Information.
  {OptionKey::Help,        "--help",      "-h",    nullptr,    0, "print this help and exit"},
  {OptionKey::Version,     "--version",   nullptr, nullptr,    0, "print the version and exit"},
};
// clang-format on
constexpr std::size_t OptionCount = sizeof Options / sizeof Options[0];

// An option as it stood on the command line.
struct GivenOption {
  bool Given = false;
  std::string Spelling;  // "-o", "--output": as typed
  std::string Value;
  bool Joined = false;   // typed as --name=value
  std::vector<GivenOption> Earlier;  // a repeatable option: its values before
                                     // this one, in the order typed
};

// The option with its value as the user typed it: "--grid 20", "--grid=20".
std::string Typed(const GivenOption& G) {
  if (G.Value.empty() && !G.Joined) return G.Spelling;
  return G.Spelling + (G.Joined ? "=" : " ") + G.Value;
}

int Usage(const ToolStreams& Streams, const std::string& Argument, const std::string& Problem) {
  ReportError(Streams.Error, ToolName, Argument, Problem);
  return ExitUsage;
}

const OptionRow* FindOption(const std::string& Name) {
  for (const OptionRow& O : Options)
    if (Name == O.Long || (O.Short != nullptr && Name == O.Short)) return &O;
  return nullptr;
}

// An argument that begins with a minus sign and a digit is an instant (a
// negative year or Julian Date): no option begins so.
bool IsOptionWord(const std::string& Word) {
  return Word.size() > 1 && Word[0] == '-' && !(Word[1] >= '0' && Word[1] <= '9');
}

std::string HelpText() {
  std::string Text =
      "P, B0, L0 and the Carrington rotation of the Sun for instants in UT.\n"
      "Usage: sunpole-ephemeris [OPTIONS] INSTANT...\n"
      "       sunpole-ephemeris [OPTIONS] -\n"
      "       sunpole-ephemeris [OPTIONS] --from INSTANT --to INSTANT --step DURATION\n"
      "       sunpole-ephemeris --disk INSTANT [-o FILE] [DISC OPTIONS]\n"
      "       sunpole-ephemeris --locate FILE|- [SPOT OPTIONS]\n"
      "       sunpole-ephemeris --rotations|--cmp LON --from INSTANT --to INSTANT\n"
      "\n"
      "INSTANT: YYYY-MM-DD[THH:MM[:SS[.fraction]]] in UT, with Z or an offset such as\n"
      "+05:30 converted to UT, or now; - reads the instants from standard input.\n"
      "\n"
      "Options:\n";
  for (const OptionRow& O : Options) {
    // Each block of the table under its heading.
    if (O.Key == OptionKey::Disk) Text += "\nThe disc:\n";
    if (O.Key == OptionKey::Locate) Text += "\nSpot positions:\n";
    if (O.Key == OptionKey::Help) Text += "\n";
    std::string Left = "  ";
    if (O.Short != nullptr) Left += std::string(O.Short) + ", ";
    else Left += "    ";
    Left += O.Long;
    if (O.ValueName != nullptr) Left += std::string(" ") + O.ValueName;
    if (Left.size() < 24) Left.append(24 - Left.size(), ' ');
    else Left += "  ";
    Text += Left + O.Help + "\n";
  }
  return Text;
}

// The options not allowed in Mode, refused in the order typed.
int CheckModeOfOptions(const GivenOption (&Given)[OptionCount], const std::vector<std::size_t>& Order,
                       ToolMode Mode, const ToolStreams& Streams) {
  for (const std::size_t K : Order) {
    const OptionRow& O = Options[K];
    if ((O.Modes & Bit(Mode)) != 0) continue;
    const std::string& Name = Given[K].Spelling;
    if (O.Modes == Bit(ToolMode::Disk)) return Usage(Streams, Name, "is only for --disk");
    if (O.Modes == Bit(ToolMode::Locate)) return Usage(Streams, Name, "is only for --locate");
    if (Mode == ToolMode::Disk) {
      if (O.Key == OptionKey::From || O.Key == OptionKey::To || O.Key == OptionKey::Step)
        return Usage(Streams, "--disk", "takes one instant, not --from, --to or --step");
      return Usage(Streams, Name, "does not apply to --disk");
    }
    if (Mode == ToolMode::Locate) return Usage(Streams, Name, "does not apply to --locate");
    if (Mode == ToolMode::Rotations) return Usage(Streams, Name, "does not apply to --rotations");
    if (Mode == ToolMode::Passages) return Usage(Streams, Name, "does not apply to --cmp");
    if (O.Key == OptionKey::JulianDates)
      return Usage(Streams, Name, "is not for ranges: --from and --to are calendar instants");
    return Usage(Streams, Name, "does not apply here (see --help)");
  }
  return ExitSuccess;
}

// The modes chosen by an option of their own: at most one of them.
int CheckOneMode(const GivenOption (&Given)[OptionCount], const std::vector<std::size_t>& Order,
                 const ToolStreams& Streams) {
  const GivenOption* First = nullptr;
  for (const std::size_t K : Order) {
    const OptionKey Key = Options[K].Key;
    const bool OwnMode = Key == OptionKey::Disk || Key == OptionKey::Locate ||
                         Key == OptionKey::Rotations || Key == OptionKey::Cmp ||
                         Key == OptionKey::Where || Key == OptionKey::WhereCmd;
    if (!OwnMode) continue;
    if (First != nullptr)
      return Usage(Streams, Given[K].Spelling, "cannot be combined with " + First->Spelling);
    First = &Given[K];
  }
  return ExitSuccess;
}

// A whole number 0..12 for --decimals.
bool ParseDecimals(const std::string& Text, int32_t& Decimals) {
  if (Text.empty() || Text.size() > 2) return false;
  int32_t Value = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9') return false;
    Value = Value * 10 + (C - '0');
  }
  if (Value > 12) return false;
  Decimals = Value;
  return true;
}

bool ParseFormat(const std::string& Text, TableFormat& Format) {
  if (Text == "tsv") Format = TableFormat::Tsv;
  else if (Text == "csv") Format = TableFormat::Csv;
  else if (Text == "json") Format = TableFormat::Json;
  else return false;
  return true;
}

// A real from DiscSmallestDiameter to DiscLargestDiameter: digits with an
// optional point and decimals.
bool ParseDiameter(const std::string& Text, double& Diameter) {
  long double Value = 0.0L;
  int32_t ErrorPos = 0;
  if (Text.empty() || Text.size() > 20) return false;
  for (const char C : Text)
    if (!((C >= '0' && C <= '9') || C == '.')) return false;
  if (Text.front() == '.' || Text.back() == '.') return false;
  ParseReal(Text, Value, ErrorPos);
  if (ErrorPos != 0 || !(Value >= static_cast<long double>(DiscSmallestDiameter) &&
                         Value <= static_cast<long double>(DiscLargestDiameter))) {
    return false;
  }
  Diameter = static_cast<double>(Value);
  return true;
}

bool ParseGrid(const std::string& Text, int32_t& Grid) {
  if (Text == "0") Grid = 0;
  else if (Text == "5") Grid = 5;
  else if (Text == "10") Grid = 10;
  else if (Text == "15") Grid = 15;
  else if (Text == "30") Grid = 30;
  else return false;
  return true;
}

// The text of an instant argument or line: "now", a calendar instant, or
// with --jd a Julian Date.
bool ReadInstantText(const std::string& Text, bool JulianDates, const ToolStreams& Streams,
                     ReadInstantValue& Result, std::string& Problem) {
  Result.Text.clear();
  Instant Value;
  if (Text == "now") {
    if (Streams.SystemTime == nullptr) {
      Problem = "the system clock cannot be read";
      return false;
    }
    Value = InstantOfUnixNanoseconds(Streams.SystemTime());
  } else if (JulianDates) {
    if (!ParseJulianDate(Text, Result.JD, Problem)) return false;
    AppendInstant(Result.Text, InstantOfJulianDate(Result.JD));
    return true;
  } else if (!ParseInstant(Text, Value, Problem)) {
    return false;
  }
  AppendInstant(Result.Text, Value);
  Result.JD = JulianDateOfInstant(Value);
  return true;
}

bool ReadCalendarInstant(const std::string& Text, const ToolStreams& Streams, Instant& Result,
                         std::string& Problem) {
  if (Text == "now") {
    if (Streams.SystemTime == nullptr) {
      Problem = "the system clock cannot be read";
      return false;
    }
    Result = InstantOfUnixNanoseconds(Streams.SystemTime());
    return true;
  }
  return ParseInstant(Text, Result, Problem);
}

// The values of the options given, each into its field of Request.
int ConvertValues(const GivenOption (&Given)[OptionCount], const ToolStreams& Streams,
                  ToolRequest& Request) {
  std::string Problem;
  for (std::size_t K = 0; K < OptionCount; ++K) {
    const GivenOption& G = Given[K];
    if (!G.Given) continue;
    switch (Options[K].Key) {
      case OptionKey::Format:
        if (!ParseFormat(G.Value, Request.Table.Format))
          return Usage(Streams, Typed(G), "must be tsv, csv or json");
        break;
      case OptionKey::Decimals:
        if (!ParseDecimals(G.Value, Request.Table.Decimals))
          return Usage(Streams, Typed(G), "must be a whole number from 0 to 12");
        break;
      case OptionKey::Output:
        Request.OutputFile = G.Value == "-" ? std::string() : G.Value;
        break;
      case OptionKey::Diameter:
        if (!ParseDiameter(G.Value, Request.Disk.Diameter))
          return Usage(Streams, Typed(G), "must be a number of millimetres from 50 to 170");
        break;
      case OptionKey::Grid:
        if (!ParseGrid(G.Value, Request.Disk.Grid))
          return Usage(Streams, Typed(G), "must be 5, 10, 15 or 30 degrees, or 0 for none");
        break;
      case OptionKey::Meridians:
        if (G.Value == "central") Request.Disk.Meridians = DiscMeridians::Central;
        else if (G.Value == "carrington") Request.Disk.Meridians = DiscMeridians::Carrington;
        else return Usage(Streams, Typed(G), "must be central or carrington");
        break;
      case OptionKey::Observer: case OptionKey::Site: case OptionKey::Instrument:
      case OptionKey::Seeing: case OptionKey::Transparency: case OptionKey::Start:
      case OptionKey::End: case OptionKey::Notes: {
        // The form's fields follow DiscField's order from Observer on.
        const int32_t Field =
            static_cast<int32_t>(Options[K].Key) - static_cast<int32_t>(OptionKey::Observer);
        Problem = DiscFormTextProblem(static_cast<DiscField>(Field), G.Value);
        if (!Problem.empty()) return Usage(Streams, Options[K].Long, Problem);
        Request.Disk.Form[Field] = G.Value;
        break;
      }
      case OptionKey::Mark: {
        // Every --mark in the order typed, before the marks of --marks.
        std::vector<const GivenOption*> All;
        for (const GivenOption& E : G.Earlier) All.push_back(&E);
        All.push_back(&G);
        std::vector<DiscMark> Marks;
        for (const GivenOption* E : All) {
          DiscMark Mark;
          if (!ParseMarkOption(E->Value, Mark, Problem)) return Usage(Streams, Typed(*E), Problem);
          Marks.push_back(Mark);
        }
        Request.Disk.Marks.insert(Request.Disk.Marks.begin(), Marks.begin(), Marks.end());
        break;
      }
      case OptionKey::Marks: {
        std::vector<DiscMark> Marks;
        if (!ReadMarksFile(G.Value, Marks, Problem)) return Usage(Streams, G.Value, Problem);
        Request.Disk.Marks.insert(Request.Disk.Marks.end(), Marks.begin(), Marks.end());
        break;
      }
      case OptionKey::Disk:
        if (G.Value == "-") return Usage(Streams, "--disk", "needs exactly one instant (not -)");
        if (!ReadInstantText(G.Value, false, Streams, Request.DiskInstant, Problem))
          return Usage(Streams, G.Value, Problem);
        break;
      case OptionKey::From:
        if (!ReadCalendarInstant(G.Value, Streams, Request.From, Problem))
          return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::To:
        if (!ReadCalendarInstant(G.Value, Streams, Request.To, Problem))
          return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Step:
        if (!ParseDuration(G.Value, Request.Step, Problem)) return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Locate:
        Request.LocateFile = G.Value;
        break;
      case OptionKey::Centre:
        if (!ParseDecimalPair(G.Value, Request.Frame.CentreX, Request.Frame.CentreY, Problem))
          return Usage(Streams, Typed(G), Problem);
        Request.Frame.Form = MeasurementForm::Image;
        break;
      case OptionKey::North:
        if (!ParseDecimal(G.Value, Request.Frame.North, Problem)) return Usage(Streams, Typed(G), Problem);
        break;
      case OptionKey::Radius:
        if (!ParseDecimal(G.Value, Request.Frame.Radius, Problem)) return Usage(Streams, Typed(G), Problem);
        if (!(Request.Frame.Radius > 0.0L)) return Usage(Streams, Typed(G), "must be greater than 0");
        break;
      case OptionKey::Where:
      case OptionKey::WhereCmd: {
        long double Latitude = 0.0L, Longitude = 0.0L;
        if (!ParseDecimalPair(G.Value, Latitude, Longitude, Problem))
          return Usage(Streams, Typed(G), Problem);
        if (!(Latitude >= -90.0L && Latitude <= 90.0L))
          return Usage(Streams, Typed(G), "the latitude must lie between -90 and 90 degrees");
        if (!std::isfinite(static_cast<double>(Longitude)))
          return Usage(Streams, Typed(G), "the longitude is out of range");
        Request.Where = true;
        Request.WhereCentralMeridian = Options[K].Key == OptionKey::WhereCmd;
        Request.WhereLatitude = static_cast<double>(Latitude);
        Request.WhereLongitude = static_cast<double>(Longitude);
        break;
      }
      case OptionKey::Cmp: {
        long double Longitude = 0.0L;
        if (!ParseDecimal(G.Value, Longitude, Problem)) return Usage(Streams, Typed(G), Problem);
        if (!std::isfinite(static_cast<double>(Longitude)))
          return Usage(Streams, Typed(G), "the longitude is out of range");
        Request.PassageLongitude = static_cast<double>(Longitude);
        break;
      }
      default:
        break;
    }
  }
  return ExitSuccess;
}

std::size_t IndexOf(OptionKey Key) {
  for (std::size_t K = 0; K < OptionCount; ++K)
    if (Options[K].Key == Key) return K;
  return 0;
}

// ================================================================ output

// Output is handed on in blocks of about this size.
constexpr std::size_t OutputBlock = 65536;
// A line of standard input longer than this is refused as soon as its
// byte 4097 arrives, so that memory stays bounded for any input.
constexpr std::size_t LongestLine = 4096;
// The clock is read once per this many rows of a range.
constexpr uint64_t RowsPerClockReading = 1024;

// The destination of the rows or the page with its pending bytes.  After a
// failure nothing more is written and Failed holds the errno value.
struct Writer {
  ByteSink Sink;
  std::string Where;  // "standard output" or the file's name, for the error line
  bool Pipe;          // standard output: a closed pipe ends the run quietly
  std::string Pending;
  int Failed = 0;
};

void Flush(Writer& W) {
  if (W.Failed != 0 || W.Pending.empty()) return;
  int Error = 0;
  if (!WriteAll(W.Sink, W.Pending.data(), W.Pending.size(), Error)) W.Failed = Error;
  W.Pending.clear();
}

void FlushIfFull(Writer& W) {
  if (W.Pending.size() >= OutputBlock) Flush(W);
}

// Flushes and returns the exit code: ExitSuccess, ExitBrokenPipe when the
// reader of standard output has gone, or ExitWriteFailure with its line.
int Finish(Writer& W, const ToolStreams& Streams) {
  Flush(W);
  if (W.Failed == 0) return ExitSuccess;
  if (W.Pipe && W.Failed == EPIPE) return ExitBrokenPipe;
  ReportError(Streams.Error, ToolName, "", "cannot write to " + W.Where + ": " + std::strerror(W.Failed));
  return ExitWriteFailure;
}

// ---------------------------------------------------------------- file

std::ptrdiff_t WriteFd(void* Context, const char* Data, std::size_t Size, int& Error) {
  const int Fd = *static_cast<int*>(Context);
#ifdef _WIN32
  const int Chunk = Size > 0x40000000u ? 0x40000000 : static_cast<int>(Size);
  const int N = _write(Fd, Data, static_cast<unsigned>(Chunk));
#else
  const ssize_t N = write(Fd, Data, Size);
#endif
  if (N < 0) Error = errno;
  return static_cast<std::ptrdiff_t>(N);
}

// A new temporary file beside Target, open for writing; its name in Path.
int CreateTemporaryBeside(const std::string& Target, std::string& Path) {
  const std::size_t Slash = Target.find_last_of("/\\");
  const std::string Folder = Slash == std::string::npos ? std::string() : Target.substr(0, Slash + 1);
  const std::string Base = Slash == std::string::npos ? Target : Target.substr(Slash + 1);
#ifdef _WIN32
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    Path = Folder + "." + Base + "." + std::to_string(_getpid()) + "-" + std::to_string(Attempt) + ".tmp";
    const int Fd = _open(Path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (Fd >= 0 || errno != EEXIST) return Fd;
  }
  return -1;
#else
  std::string Pattern = Folder + "." + Base + ".XXXXXX";
  const int Fd = mkstemp(Pattern.data());
  Path = Pattern;
  if (Fd < 0) return Fd;
  // The permissions of the file replaced, or of a new file.
  struct stat Old;
  mode_t Mode = 0;
  if (stat(Target.c_str(), &Old) == 0) {
    Mode = Old.st_mode & 07777;
  } else {
    const mode_t Mask = umask(0);
    umask(Mask);
    Mode = 0666 & ~Mask;
  }
  fchmod(Fd, Mode);
  return Fd;
#endif
}

int CloseFd(int Fd) {
#ifdef _WIN32
  return _close(Fd);
#else
  return close(Fd);
#endif
}

// Where the rows for Target go.  A target that exists and is not a regular
// file (a device such as /dev/null or /dev/stdout, a FIFO) is written in
// place: it has no old contents to keep, and a file renamed over it would
// take its name.  A symbolic link to a file stays a link: the file it
// names is the one replaced.
struct OutputTarget {
  bool InPlace = false;
  std::string File;  // the file to replace, or to write in place
};

OutputTarget OutputTargetOf(const std::string& Target) {
  OutputTarget T;
  T.File = Target;
#ifndef _WIN32
  struct stat Found;
  if (stat(Target.c_str(), &Found) != 0) return T;
  if (!S_ISREG(Found.st_mode)) {
    T.InPlace = true;
    return T;
  }
  struct stat Link;
  if (lstat(Target.c_str(), &Link) == 0 && S_ISLNK(Link.st_mode)) {
    if (char* Resolved = realpath(Target.c_str(), nullptr)) {
      T.File = Resolved;
      std::free(Resolved);
    }
  }
#endif
  return T;
}

// Target opened for writing in place, truncated where it can be.
int OpenInPlace(const std::string& Target) {
#ifdef _WIN32
  return _open(Target.c_str(), _O_WRONLY | _O_BINARY);
#else
  return open(Target.c_str(), O_WRONLY | O_TRUNC);
#endif
}

bool ReplaceFile(const std::string& From, const std::string& To) {
#ifdef _WIN32
  return MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(From.c_str(), To.c_str()) == 0;
#endif
}

// ================================================================ modes

DiscProjection ProjectionOf(const ToolRequest& Request) {
  return Request.Orthographic ? DiscProjection::Orthographic : DiscProjection::Perspective;
}

// The row of one instant: the angles, or with --where the disc position of
// the place.
void AppendRowOf(Writer& W, const ReadInstantValue& Value, const ToolRequest& Request) {
  if (!Request.Where) {
    AppendRow(W.Pending, Value.Text, Value.JD, ComputeRow(Value.JD), Request.Table);
    return;
  }
  const DiscGeometry Geometry = DiscGeometryAt(Value.JD, ProjectionOf(Request));
  DiscPoint Point;
  if (Request.WhereCentralMeridian)
    sunpole::DiscPointOfCentralMeridianDistance(Geometry, Request.WhereLatitude, Request.WhereLongitude, Point);
  else
    sunpole::DiscPointOfCarringtonLongitude(Geometry, Request.WhereLatitude, Request.WhereLongitude, Point);
  AppendWhereRow(W.Pending, Value.Text, DiscOffset{Point.X, Point.Y}, Point.Visible,
                 Request.WhereMirror, Request.Table);
}

void AppendHeaderOf(std::string& Out, const ToolRequest& Request) {
  if (Request.Where) AppendWhereHeader(Out, Request.Table);
  else AppendHeader(Out, Request.Table);
}

int RunList(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  if (Request.Header) AppendHeaderOf(W.Pending, Request);
  for (std::size_t K = 0; K < Request.Instants.size() && W.Failed == 0; ++K) {
    AppendRowOf(W, Request.Instants[K], Request);
    FlushIfFull(W);
  }
  return Finish(W, Streams);
}

// Standard input line by line.
struct LineReader {
  ByteSource Source;
  char Buffer[4096];
  std::size_t Pos = 0, End = 0;
  bool Ended = false;
  uint64_t Number = 0;  // lines begun so far
};

enum class LineResult { Line, EndOfInput, Overlong, Failure };

// The next line without its line feed.  Overlong as soon as the line holds
// more than LongestLine bytes, without reading further; a line without a
// line feed at the end of input is a line.
LineResult NextLine(LineReader& R, std::string& Line, int& Error) {
  Line.clear();
  bool Begun = false;
  for (;;) {
    if (R.Pos == R.End) {
      if (R.Ended) {
        if (!Begun) return LineResult::EndOfInput;
        return LineResult::Line;
      }
      const std::ptrdiff_t N = R.Source.Read(R.Source.Context, R.Buffer, sizeof R.Buffer, Error);
      if (N < 0) {
        if (Error == EINTR) continue;
        return LineResult::Failure;
      }
      R.Pos = 0;
      R.End = static_cast<std::size_t>(N);
      if (N == 0) R.Ended = true;
      continue;
    }
    if (!Begun) {
      Begun = true;
      ++R.Number;
    }
    const char* Begin = R.Buffer + R.Pos;
    const void* Found = std::memchr(Begin, '\n', R.End - R.Pos);
    const std::size_t Take =
        Found ? static_cast<std::size_t>(static_cast<const char*>(Found) - Begin) : R.End - R.Pos;
    if (Line.size() + Take > LongestLine) return LineResult::Overlong;
    Line.append(Begin, Take);
    R.Pos += Take;
    if (Found) {
      ++R.Pos;
      return LineResult::Line;
    }
  }
}

// Removes a UTF-8 byte-order mark (first line only), one CR before the line
// end and the blanks and tabs around the text.
std::string Trimmed(const std::string& Line, bool First) {
  std::size_t Start = First && Line.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  std::size_t End = Line.size();
  if (End > Start && Line[End - 1] == '\r') --End;
  while (Start < End && (Line[Start] == ' ' || Line[Start] == '\t')) ++Start;
  while (End > Start && (Line[End - 1] == ' ' || Line[End - 1] == '\t')) --End;
  return Line.substr(Start, End - Start);
}

// A line that holds no instant: blank, a comment, or a header line of the
// command itself ("instant" alone, or followed by a tab or a comma).
bool HoldsNoInstant(const std::string& Text) {
  if (Text.empty() || Text[0] == '#') return true;
  return Text.compare(0, 7, "instant") == 0 &&
         (Text.size() == 7 || Text[7] == '\t' || Text[7] == ',');
}

int ReadFailure(Writer& W, const ToolStreams& Streams, int Error) {
  Flush(W);
  ReportError(Streams.Error, ToolName, "", std::string("cannot read standard input: ") + std::strerror(Error));
  return ExitWriteFailure;
}

int RunInput(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  LineReader Reader;
  Reader.Source = Streams.Input;
  std::string Line, Problem;
  Line.reserve(LongestLine + 1);
  ReadInstantValue Value;
  bool HeaderDue = Request.Header;
  for (;;) {
    int Error = 0;
    const LineResult Got = NextLine(Reader, Line, Error);
    if (Got == LineResult::EndOfInput) break;
    if (Got == LineResult::Failure) return ReadFailure(W, Streams, Error);
    const std::string Where = "line " + std::to_string(Reader.Number);
    if (Got == LineResult::Overlong) return Usage(Streams, Where, "longer than 4096 bytes");
    const std::string Text = Trimmed(Line, Reader.Number == 1);
    if (HoldsNoInstant(Text)) continue;
    if (!ReadInstantText(Text, Request.JulianDates, Streams, Value, Problem))
      return Usage(Streams, Where, Problem);
    if (HeaderDue) AppendHeaderOf(W.Pending, Request);
    HeaderDue = false;
    AppendRowOf(W, Value, Request);
    Flush(W);
    if (W.Failed != 0) break;
  }
  if (HeaderDue) AppendHeaderOf(W.Pending, Request);
  return Finish(W, Streams);
}

int RunRange(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  const Nanoseconds Start = NanosecondsOf(Request.From);
  const Nanoseconds End = NanosecondsOf(Request.To);
  const Nanoseconds Step = Request.Step;
  // At most some 6.3e22 rows (a nanosecond step over the accepted years).
  const Nanoseconds Rows = (End - Start) / Step + 1;
  constexpr Nanoseconds MaxCount = static_cast<Nanoseconds>(UINT64_MAX);
  const uint64_t ShownRows = static_cast<uint64_t>(Rows > MaxCount ? MaxCount : Rows);

  const bool ShowProgress = Streams.Now != nullptr &&
                            ProgressWanted(ShownRows, Streams.ErrorIsTerminal, Streams.OutputIsTerminal);
  ProgressState Progress = StartProgress(ShownRows, ShowProgress ? Streams.Now() : 0.0);
  std::string ProgressOut;
  int ProgressError = 0;

  if (Request.Header) AppendHeaderOf(W.Pending, Request);
  ReadInstantValue Value;
  Value.Text.reserve(64);
  for (Nanoseconds K = 0; K < Rows && W.Failed == 0; ++K) {
    // Row K directly from the start: no sum of steps.
    const Instant At = InstantOfNanoseconds(Start + K * Step);
    Value.Text.clear();
    AppendInstant(Value.Text, At);
    Value.JD = JulianDateOfInstant(At);
    AppendRowOf(W, Value, Request);
    FlushIfFull(W);
    if (ShowProgress && static_cast<uint64_t>(K + 1) % RowsPerClockReading == 0) {
      ProgressOut.clear();
      if (UpdateProgress(Progress, static_cast<uint64_t>(K + 1), Streams.Now(), ProgressOut))
        WriteAll(Streams.Error, ProgressOut.data(), ProgressOut.size(), ProgressError);
    }
  }
  Flush(W);
  if (ShowProgress) {
    ProgressOut.clear();
    EndProgress(Progress, ProgressOut);
    WriteAll(Streams.Error, ProgressOut.data(), ProgressOut.size(), ProgressError);
  }
  return Finish(W, Streams);
}

int RunDisk(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  W.Pending = DiscSvg(Request.DiskInstant.JD, Request.DiskInstant.Text, Request.Disk);
  return Finish(W, Streams);
}

// ---------------------------------------------------------------- spots

std::ptrdiff_t ReadFd(void* Context, char* Buffer, std::size_t Size, int& Error) {
  const int Fd = *static_cast<int*>(Context);
#ifdef _WIN32
  const unsigned Chunk = Size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(Size);
  const int N = _read(Fd, Buffer, Chunk);
#else
  const ssize_t N = read(Fd, Buffer, Size);
#endif
  if (N < 0) Error = errno;
  return static_cast<std::ptrdiff_t>(N);
}

int OpenForReading(const std::string& Path) {
#ifdef _WIN32
  return _open(Path.c_str(), _O_RDONLY | _O_BINARY);
#else
  return open(Path.c_str(), O_RDONLY);
#endif
}

// A bad line: the rows before it go out, then its error line.
int RefuseLine(Writer& W, const ToolStreams& Streams, const std::string& Where,
               const std::string& Problem) {
  Flush(W);
  if (W.Failed != 0) return Finish(W, Streams);
  return Usage(Streams, Where, Problem);
}

// The measurements of Reader, one row each.  Rows go out whenever the
// reader has used up what has arrived, so that they follow the lines as
// they come and a long file is still written in blocks.
int LocateLines(const ToolRequest& Request, LineReader& Reader, const std::string& SourceName,
                Writer& W, const ToolStreams& Streams) {
  std::string Line, Problem;
  Line.reserve(LongestLine + 1);
  Measurement M;
  ReadInstantValue Value;
  // The instant of the last line and its geometry: consecutive lines of
  // one instant read it and evaluate the model once.
  std::string LastInstant;
  bool HaveGeometry = false;
  DiscGeometry Geometry{};
  bool HeaderDue = Request.Header;
  for (;;) {
    if (Reader.Pos == Reader.End) {
      Flush(W);
      if (W.Failed != 0) break;
    }
    int Error = 0;
    const LineResult Got = NextLine(Reader, Line, Error);
    if (Got == LineResult::EndOfInput) break;
    if (Got == LineResult::Failure) {
      Flush(W);
      ReportError(Streams.Error, ToolName, "", "cannot read " + SourceName + ": " + std::strerror(Error));
      return ExitWriteFailure;
    }
    const std::string Where = "line " + std::to_string(Reader.Number);
    if (Got == LineResult::Overlong) return RefuseLine(W, Streams, Where, "longer than 4096 bytes");
    std::string_view Text = Line;
    if (Reader.Number == 1 && Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Text.remove_prefix(3);
    const LineKind Kind = ParseMeasurement(Text, Request.JulianDates, M, Problem);
    if (Kind == LineKind::Skipped) continue;
    if (Kind == LineKind::Refused) return RefuseLine(W, Streams, Where, Problem);
    if (!HaveGeometry || M.InstantText != LastInstant) {
      const JulianDate Before = Value.JD;
      if (!ReadInstantText(M.InstantText, Request.JulianDates, Streams, Value, Problem))
        return RefuseLine(W, Streams, Where, ShownField(M.InstantText) + ": " + Problem);
      if (!HaveGeometry || !(Value.JD == Before))
        Geometry = DiscGeometryAt(Value.JD, ProjectionOf(Request));
      LastInstant = M.InstantText;
      HaveGeometry = true;
    }
    DiscOffset Offset;
    if (!DiscOffsetOf(Request.Frame, M.X, M.Y, Offset, Problem)) return RefuseLine(W, Streams, Where, Problem);
    HeliographicPoint Point;
    if (!sunpole::HeliographicOfDiscPoint(Geometry, static_cast<double>(Offset.West),
                                 static_cast<double>(Offset.North), Point))
      return RefuseLine(W, Streams, Where, "outside the disc");
    long double Area = 0.0L;
    if (M.HasArea && !HemisphereMillionths(M.Area, Request.Frame.Radius, Point.Mu, Area, Problem))
      return RefuseLine(W, Streams, Where, Problem);
    if (HeaderDue) AppendLocatedHeader(W.Pending, Request.Table);
    HeaderDue = false;
    const LocatedValues Located{Point.Latitude, Point.Longitude, Point.CentralMeridianDistance, Point.Mu};
    AppendLocatedRow(W.Pending, Value.Text, Located, M.HasArea, Area, M.Label, Request.Table);
    FlushIfFull(W);
    if (W.Failed != 0) break;
  }
  if (HeaderDue) AppendLocatedHeader(W.Pending, Request.Table);
  return Finish(W, Streams);
}

int RunLocate(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  LineReader Reader;
  Reader.Source = Streams.Input;
  if (Request.LocateFile == "-") return LocateLines(Request, Reader, "standard input", W, Streams);
  int Fd = OpenForReading(Request.LocateFile);
  if (Fd < 0) {
    ReportError(Streams.Error, ToolName, "--locate " + Request.LocateFile,
                std::string("cannot open: ") + std::strerror(errno));
    return ExitUsage;
  }
  Reader.Source = ByteSource{ReadFd, &Fd};
  const int Code = LocateLines(Request, Reader, Request.LocateFile, W, Streams);
  CloseFd(Fd);
  return Code;
}

// The starts of the rotations within the range: from the rotation in
// progress at its first instant on, while they begin before its end.
int RunRotations(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  if (Request.Header) AppendRotationHeader(W.Pending, Request.Table);
  int64_t N = static_cast<int64_t>(std::floor(CarringtonRotation(Request.TimingFrom)));
  for (; W.Failed == 0; ++N) {
    const JulianDate Start = sunpole::CarringtonRotationStart(N);
    if (!(Start <= Request.TimingTo)) break;
    if (Start < Request.TimingFrom) continue;
    AppendRotationRow(W.Pending, N, Start, Request.Table);
    FlushIfFull(W);
  }
  return Finish(W, Streams);
}

// The passages within the range, each found from a day after the last.
int RunPassages(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  if (Request.Header) AppendPassageHeader(W.Pending, Request.Table);
  // The longitude in (0, 360]: at 0 (as 360) a rotation begins, and the
  // passage is the first of that rotation.
  long double Longitude = std::fmod(static_cast<long double>(Request.PassageLongitude), 360.0L);
  if (Longitude <= 0.0L) Longitude = Longitude + 360.0L;
  const long double Part = (360.0L - Longitude) / 360.0L;
  JulianDate From = Request.TimingFrom;
  while (W.Failed == 0) {
    const JulianDate Passage = sunpole::NextCentralMeridianPassage(Request.PassageLongitude, From);
    if (!(Passage <= Request.TimingTo)) break;
    // The rotation number is N + (360 - L0) / 360 there, L0 the longitude.
    const int64_t N = static_cast<int64_t>(std::floor(CarringtonRotation(Passage) - Part + 0.5L));
    AppendPassageRow(W.Pending, N, Passage, Request.Table);
    FlushIfFull(W);
    From = Passage + 1.0L;
  }
  return Finish(W, Streams);
}

int RunMode(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  switch (Request.Mode) {
    case ToolMode::Help: W.Pending = HelpText(); return Finish(W, Streams);
    case ToolMode::Version:
      W.Pending = std::string(ToolName) + " " SUNPOLE_VERSION "\n";
      return Finish(W, Streams);
    case ToolMode::List: return RunList(Request, W, Streams);
    case ToolMode::Input: return RunInput(Request, W, Streams);
    case ToolMode::Range: return RunRange(Request, W, Streams);
    case ToolMode::Disk: return RunDisk(Request, W, Streams);
    case ToolMode::Locate: return RunLocate(Request, W, Streams);
    case ToolMode::Rotations: return RunRotations(Request, W, Streams);
    case ToolMode::Passages: return RunPassages(Request, W, Streams);
  }
  return ExitUsage;
}

}  // namespace

namespace {

// The arguments sorted into options (with their values as typed) and
// instants.
struct ScannedArguments {
  GivenOption Given[OptionCount];
  std::vector<std::size_t> Order;  // indices of the options given, as typed
  std::vector<std::string> Positional;
  bool Help = false, Version = false;
};

const GivenOption& GivenOf(const ScannedArguments& A, OptionKey Key) { return A.Given[IndexOf(Key)]; }

// Reads "--name value", "--name=value", "-o value", flags and instants;
// refuses what cannot be an option.
int ScanArguments(const std::vector<std::string>& Arguments, const ToolStreams& Streams,
                  ScannedArguments& A) {
  for (std::size_t K = 0; K < Arguments.size(); ++K) {
    const std::string& Word = Arguments[K];
    if (Word == "--") {
      A.Positional.insert(A.Positional.end(), Arguments.begin() + static_cast<std::ptrdiff_t>(K) + 1,
                          Arguments.end());
      break;
    }
    if (!IsOptionWord(Word)) {
      A.Positional.push_back(Word);
      continue;
    }
    const std::size_t Equals = Word.compare(0, 2, "--") == 0 ? Word.find('=') : std::string::npos;
    const std::string Name = Word.substr(0, Equals);
    const OptionRow* Row = FindOption(Name);
    if (Row == nullptr) return Usage(Streams, Word, "unknown option (see --help)");
    const std::size_t Index = static_cast<std::size_t>(Row - Options);
    GivenOption G;
    G.Given = true;
    G.Spelling = Name;
    if (Row->ValueName == nullptr) {
      if (Equals != std::string::npos) return Usage(Streams, Name, "takes no value");
      A.Help = A.Help || Row->Key == OptionKey::Help;
      A.Version = A.Version || Row->Key == OptionKey::Version;
    } else if (Equals != std::string::npos) {
      G.Value = Word.substr(Equals + 1);
      G.Joined = true;
    } else if (K + 1 < Arguments.size() && Arguments[K + 1].compare(0, 2, "--") != 0) {
      G.Value = Arguments[++K];
    } else {
      if (Row->Key == OptionKey::Disk) return Usage(Streams, Name, "needs exactly one instant (not -)");
      return Usage(Streams, Name, std::string("needs a value: ") + Row->ValueName);
    }
    if (Row->ValueName != nullptr && G.Value.empty()) return Usage(Streams, Name, "the value is empty");
    if (A.Given[Index].Given && Row->ValueName != nullptr && !Row->Repeatable)
      return Usage(Streams, Name, "is given more than once");
    if (!A.Given[Index].Given) A.Order.push_back(Index);
    if (A.Given[Index].Given) {
      G.Earlier = std::move(A.Given[Index].Earlier);
      A.Given[Index].Earlier.clear();
      G.Earlier.push_back(A.Given[Index]);
    }
    A.Given[Index] = G;
  }
  return ExitSuccess;
}

ToolMode ModeOf(const ScannedArguments& A) {
  if (A.Help) return ToolMode::Help;
  if (A.Version) return ToolMode::Version;
  if (GivenOf(A, OptionKey::Disk).Given) return ToolMode::Disk;
  if (GivenOf(A, OptionKey::Locate).Given) return ToolMode::Locate;
  if (GivenOf(A, OptionKey::Rotations).Given) return ToolMode::Rotations;
  if (GivenOf(A, OptionKey::Cmp).Given) return ToolMode::Passages;
  if (GivenOf(A, OptionKey::From).Given || GivenOf(A, OptionKey::To).Given || GivenOf(A, OptionKey::Step).Given)
    return ToolMode::Range;
  if (!A.Positional.empty() && A.Positional[0] == "-") return ToolMode::Input;
  return ToolMode::List;
}

// The instant arguments and the parts of a range that the mode needs.
int CheckInstantArguments(const ScannedArguments& A, ToolMode Mode, const ToolStreams& Streams) {
  const std::vector<std::string>& P = A.Positional;
  switch (Mode) {
    case ToolMode::Disk:
      if (!P.empty()) return Usage(Streams, "--disk", "needs exactly one instant (not -)");
      break;
    case ToolMode::Range:
      if (!P.empty()) return Usage(Streams, P[0], "instants cannot be given with --from, --to and --step");
      for (const OptionKey Key : {OptionKey::From, OptionKey::To, OptionKey::Step})
        if (!GivenOf(A, Key).Given)
          return Usage(Streams, Options[IndexOf(Key)].Long, "missing: a range needs --from, --to and --step");
      break;
    case ToolMode::Locate: {
      if (!P.empty()) return Usage(Streams, P[0], "--locate reads its measurements from its FILE, not arguments");
      const auto Has = [&A](OptionKey Key) { return GivenOf(A, Key).Given; };
      if (Has(OptionKey::Polar) && Has(OptionKey::Centre))
        return Usage(Streams, "--polar", "cannot be combined with --centre (the image form)");
      if (Has(OptionKey::Polar) && Has(OptionKey::Mirror))
        return Usage(Streams, "--mirror", "does not apply to --polar: the position angle is the sky's own");
      if (Has(OptionKey::North) && !Has(OptionKey::Centre))
        return Usage(Streams, "--north", "needs --centre, the image form");
      if (Has(OptionKey::Centre) && !Has(OptionKey::Radius))
        return Usage(Streams, "--centre", "needs --radius, the disc's radius in pixels");
      break;
    }
    case ToolMode::Rotations:
    case ToolMode::Passages: {
      const char* const Name = Mode == ToolMode::Rotations ? "--rotations" : "--cmp";
      if (!P.empty()) return Usage(Streams, P[0], std::string("instants cannot be given with ") + Name);
      for (const OptionKey Key : {OptionKey::From, OptionKey::To})
        if (!GivenOf(A, Key).Given) return Usage(Streams, Name, "needs a range: --from and --to");
      break;
    }
    case ToolMode::Input:
    case ToolMode::List:
      if (P.empty())
        return Usage(Streams, "no instant",
                     "give instants, - for standard input, or --from, --to and --step (see --help)");
      if (P.size() > 1 && std::find(P.begin(), P.end(), "-") != P.end())
        return Usage(Streams, "-", "reads the instants from standard input and takes no other instant");
      break;
    default:
      break;
  }
  return ExitSuccess;
}

// The flags of the spot modes into Request, and --mirror and
// --orthographic refused for a table without --where.
int CheckSpotOptions(const ScannedArguments& A, ToolRequest& Request, const ToolStreams& Streams) {
  Request.Frame.Mirror = Request.Disk.Mirror;
  Request.WhereMirror = Request.Disk.Mirror;
  Request.Orthographic = GivenOf(A, OptionKey::Orthographic).Given;
  if (Request.Orthographic) Request.Disk.Projection = DiscProjection::Orthographic;
  if (GivenOf(A, OptionKey::Polar).Given) Request.Frame.Form = MeasurementForm::Polar;
  const bool Table = (Bit(Request.Mode) & TableModes) != 0;
  const bool Where = GivenOf(A, OptionKey::Where).Given || GivenOf(A, OptionKey::WhereCmd).Given;
  if (Table && !Where && Request.Disk.Mirror)
    return Usage(Streams, GivenOf(A, OptionKey::Mirror).Spelling, "is only for --disk, --locate and --where");
  if (Table && !Where && Request.Orthographic)
    return Usage(Streams, GivenOf(A, OptionKey::Orthographic).Spelling, "is only for --disk, --locate and --where");
  return ExitSuccess;
}

}  // namespace

int ReadToolRequest(const std::vector<std::string>& Arguments, const ToolStreams& Streams,
                    ToolRequest& Request) {
  Request = ToolRequest{};
  ScannedArguments A;
  if (const int Code = ScanArguments(Arguments, Streams, A)) return Code;
  Request.Mode = ModeOf(A);
  if (Request.Mode == ToolMode::Help || Request.Mode == ToolMode::Version) return ExitSuccess;
  if (const int Code = CheckOneMode(A.Given, A.Order, Streams)) return Code;
  if (const int Code = CheckModeOfOptions(A.Given, A.Order, Request.Mode, Streams)) return Code;
  if (const int Code = CheckInstantArguments(A, Request.Mode, Streams)) return Code;

  Request.JulianDates = GivenOf(A, OptionKey::JulianDates).Given;
  Request.Header = !GivenOf(A, OptionKey::NoHeader).Given;
  Request.Disk.Mirror = GivenOf(A, OptionKey::Mirror).Given;
  Request.Disk.Overlay = GivenOf(A, OptionKey::Overlay).Given;
  // The overlay has no form to fill.
  if (Request.Disk.Overlay) {
    for (std::size_t K = 0; K < OptionCount; ++K) {
      const int32_t Key = static_cast<int32_t>(Options[K].Key);
      if (A.Given[K].Given && Key >= static_cast<int32_t>(OptionKey::Observer) &&
          Key <= static_cast<int32_t>(OptionKey::Notes)) {
        return Usage(Streams, A.Given[K].Spelling, "does not apply to --overlay");
      }
    }
  }
  if (const int Code = CheckSpotOptions(A, Request, Streams)) return Code;
  if (const int Code = ConvertValues(A.Given, Streams, Request)) return Code;
  const bool Timing = Request.Mode == ToolMode::Rotations || Request.Mode == ToolMode::Passages;
  if ((Request.Mode == ToolMode::Range || Timing) && NanosecondsOf(Request.To) < NanosecondsOf(Request.From))
    return Usage(Streams, Typed(GivenOf(A, OptionKey::To)), "before " + Typed(GivenOf(A, OptionKey::From)));
  if (Timing) {
    Request.TimingFrom = JulianDateOfInstant(Request.From);
    Request.TimingTo = JulianDateOfInstant(Request.To);
    // One rotation start and one passage a rotation.
    const long double Rows = std::floor(CarringtonRotation(Request.TimingTo)) -
                             std::floor(CarringtonRotation(Request.TimingFrom)) + 1.0L;
    if (!(Rows <= static_cast<long double>(MostTimingRows)))
      return Usage(Streams, Typed(GivenOf(A, OptionKey::To)), "the range would list more than 1000000 rows");
  }
  if (Request.Mode == ToolMode::List) {
    std::string Problem;
    for (const std::string& Text : A.Positional) {
      ReadInstantValue Value;
      if (!ReadInstantText(Text, Request.JulianDates, Streams, Value, Problem))
        return Usage(Streams, Text, Problem);
      Request.Instants.push_back(Value);
    }
  }
  return ExitSuccess;
}

int RunToolRequest(const ToolRequest& Request, const ToolStreams& Streams) {
  const bool ToFile = !Request.OutputFile.empty() &&
                      (Request.Mode != ToolMode::Help && Request.Mode != ToolMode::Version);
  if (!ToFile) {
    Writer W{Streams.Output, "standard output", true, {}, 0};
    W.Pending.reserve(OutputBlock + 1024);
    return RunMode(Request, W, Streams);
  }
  const OutputTarget Target = OutputTargetOf(Request.OutputFile);
  std::string Temporary;
  int Fd = Target.InPlace ? OpenInPlace(Target.File) : CreateTemporaryBeside(Target.File, Temporary);
  if (Fd < 0) {
    ReportError(Streams.Error, ToolName, "",
                "cannot write to " + Request.OutputFile + ": " + std::strerror(errno));
    return ExitWriteFailure;
  }
  Writer W{ByteSink{WriteFd, &Fd}, Request.OutputFile, false, {}, 0};
  W.Pending.reserve(OutputBlock + 1024);
  // The rows go to the file: a terminal on standard output does not hide
  // the progress line.
  ToolStreams ToTheFile = Streams;
  ToTheFile.OutputIsTerminal = false;
  int Code = RunMode(Request, W, ToTheFile);
  const int CloseError = CloseFd(Fd) != 0 ? errno : 0;
  if (Code == ExitSuccess && CloseError != 0) {
    ReportError(Streams.Error, ToolName, "",
                "cannot write to " + Request.OutputFile + ": " + std::strerror(CloseError));
    Code = ExitWriteFailure;
  }
  if (Target.InPlace) return Code;
  if (Code == ExitSuccess && !ReplaceFile(Temporary, Target.File)) {
    ReportError(Streams.Error, ToolName, "",
                "cannot write to " + Request.OutputFile + ": " + std::strerror(errno));
    Code = ExitWriteFailure;
  }
  if (Code != ExitSuccess) std::remove(Temporary.c_str());
  return Code;
}

int RunTool(const std::vector<std::string>& Arguments, const ToolStreams& Streams) {
  ToolRequest Request;
  if (const int Code = ReadToolRequest(Arguments, Streams, Request)) return Code;
  return RunToolRequest(Request, Streams);
}

void ReportError(const ByteSink& Sink, const char* Program, const std::string& Argument,
                 const std::string& Problem) {
  std::string Line = Program;
  Line += ": ";
  for (const char C : Argument) {
    const unsigned char U = static_cast<unsigned char>(C);
    Line.push_back(U < 32 || U == 127 ? '?' : C);
  }
  if (!Argument.empty()) Line += ": ";
  Line += Problem;
  Line += "\n";
  int Ignored = 0;
  WriteAll(Sink, Line.data(), Line.size(), Ignored);
}
