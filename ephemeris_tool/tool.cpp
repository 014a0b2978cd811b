// The work of sunpole-ephemeris: its arguments, its modes and its output.

#include "ephemeris_tool/tool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "ephemeris_tool/marks.h"
#include "ephemeris_tool/progress.h"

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
constexpr uint32_t WritingModes = TableModes | Bit(ToolMode::Disk);

enum class OptionKey {
  JulianDates, From, To, Step, Format, Decimals, NoHeader, Output,
  Disk, Diameter, Grid, Mirror, Meridians, Overlay, Mark, Marks,
  Observer, Site, Instrument, Seeing, Transparency, Start, End, Notes,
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
  {OptionKey::JulianDates, "--jd",        nullptr, nullptr,    Bit(ToolMode::List) | Bit(ToolMode::Input),
   "read the instants as Julian Dates"},
  {OptionKey::From,        "--from",      nullptr, "INSTANT",  Bit(ToolMode::Range), "first instant of a range"},
  {OptionKey::To,          "--to",        nullptr, "INSTANT",  Bit(ToolMode::Range),
   "last instant, included when a step lands on it"},
  {OptionKey::Step,        "--step",      nullptr, "DURATION", Bit(ToolMode::Range), "step of a range: 90s, 30m, 1h, 2.5d"},
  {OptionKey::Format,      "--format",    nullptr, "FORMAT",   TableModes, "tsv (default), csv or json"},
  {OptionKey::Decimals,    "--decimals",  nullptr, "N",        TableModes,
   "decimals of P, B0 and L0, 0 to 12 (default 4)"},
  {OptionKey::NoHeader,    "--no-header", nullptr, nullptr,    TableModes, "leave out the header line of tsv and csv"},
  // Every mode that writes.
  {OptionKey::Output,      "--output",    "-o",    "FILE",     WritingModes,
   "write to FILE, replaced once complete"},
  // The disc.
  {OptionKey::Disk,        "--disk",      nullptr, "INSTANT",  Bit(ToolMode::Disk),
   "write the oriented disc of one instant as an SVG page"},
  {OptionKey::Diameter,    "--diameter",  nullptr, "MM",       Bit(ToolMode::Disk),
   "diameter of the disc, 50 to 170 mm (default 150)"},
  {OptionKey::Grid,        "--grid",      nullptr, "DEG",      Bit(ToolMode::Disk),
   "degrees between grid lines: 5, 10 (default), 15, 30, or 0 for none"},
  {OptionKey::Meridians,   "--meridians", nullptr, "KIND",     Bit(ToolMode::Disk),
   "central (default: E/W of the central meridian) or carrington"},
  {OptionKey::Mirror,      "--mirror",    nullptr, nullptr,    Bit(ToolMode::Disk), "exchange east and west on the disc"},
  {OptionKey::Overlay,     "--overlay",   nullptr, nullptr,    Bit(ToolMode::Disk),
   "the grid page for transparent film, without the form"},
  {OptionKey::Mark,        "--mark",      nullptr, "LAT,LON[,LABEL]", Bit(ToolMode::Disk),
   "mark a spot at latitude LAT, Carrington longitude LON (repeatable)", true},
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
      "\n"
      "INSTANT: YYYY-MM-DD[THH:MM[:SS[.fraction]]] in UT, with Z or an offset such as\n"
      "+05:30 converted to UT, or now; - reads the instants from standard input.\n"
      "\n"
      "Options:\n";
  bool DiscHeading = false;
  for (const OptionRow& O : Options) {
    if (O.Modes == Bit(ToolMode::Disk) && !DiscHeading) {
      Text += "\nThe disc:\n";
      DiscHeading = true;
    }
    if (O.Modes == 0 && DiscHeading) {
      Text += "\n";
      DiscHeading = false;
    }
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
    if (Mode == ToolMode::Disk) {
      if (O.Modes == Bit(ToolMode::Range))
        return Usage(Streams, "--disk", "takes one instant, not --from, --to or --step");
      return Usage(Streams, Name, "does not apply to --disk");
    }
    if (O.Key == OptionKey::JulianDates)
      return Usage(Streams, Name, "is not for ranges: --from and --to are calendar instants");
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

bool ReplaceFile(const std::string& From, const std::string& To) {
#ifdef _WIN32
  return MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(From.c_str(), To.c_str()) == 0;
#endif
}

// ================================================================ modes

void AppendRowOf(Writer& W, const ReadInstantValue& Value, const TableOptions& Options) {
  AppendRow(W.Pending, Value.Text, Value.JD, ComputeRow(Value.JD), Options);
}

int RunList(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  if (Request.Header) AppendHeader(W.Pending, Request.Table);
  for (std::size_t K = 0; K < Request.Instants.size() && W.Failed == 0; ++K) {
    AppendRowOf(W, Request.Instants[K], Request.Table);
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
    if (HeaderDue) AppendHeader(W.Pending, Request.Table);
    HeaderDue = false;
    AppendRowOf(W, Value, Request.Table);
    Flush(W);
    if (W.Failed != 0) break;
  }
  if (HeaderDue) AppendHeader(W.Pending, Request.Table);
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

  if (Request.Header) AppendHeader(W.Pending, Request.Table);
  ReadInstantValue Value;
  Value.Text.reserve(64);
  for (Nanoseconds K = 0; K < Rows && W.Failed == 0; ++K) {
    // Row K directly from the start: no sum of steps.
    const Instant At = InstantOfNanoseconds(Start + K * Step);
    Value.Text.clear();
    AppendInstant(Value.Text, At);
    Value.JD = JulianDateOfInstant(At);
    AppendRowOf(W, Value, Request.Table);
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

}  // namespace

int ReadToolRequest(const std::vector<std::string>& Arguments, const ToolStreams& Streams,
                    ToolRequest& Request) {
  Request = ToolRequest{};
  ScannedArguments A;
  if (const int Code = ScanArguments(Arguments, Streams, A)) return Code;
  Request.Mode = ModeOf(A);
  if (Request.Mode == ToolMode::Help || Request.Mode == ToolMode::Version) return ExitSuccess;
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
  if (const int Code = ConvertValues(A.Given, Streams, Request)) return Code;
  if (Request.Mode == ToolMode::Range && NanosecondsOf(Request.To) < NanosecondsOf(Request.From))
    return Usage(Streams, Typed(GivenOf(A, OptionKey::To)), "before " + Typed(GivenOf(A, OptionKey::From)));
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
  std::string Temporary;
  int Fd = CreateTemporaryBeside(Request.OutputFile, Temporary);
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
  if (Code == ExitSuccess && !ReplaceFile(Temporary, Request.OutputFile)) {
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
