// The work of sunpole-ephemeris once its options are read.

#include "ephemeris_tool/tool.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/number_text.h"
#include "ephemeris_tool/disk.h"
#include "ephemeris_tool/instant.h"
#include "ephemeris_tool/progress.h"
#include "ephemeris_tool/table.h"

using namespace sunpole;

namespace {

// Output is handed on in blocks of about this size.
constexpr std::size_t OutputBlock = 65536;
// A line of standard input longer than this is refused, so that memory
// stays bounded for any input.
constexpr std::size_t LongestLine = 4096;
// The clock is read once per this many rows of a range.
constexpr uint64_t RowsPerClockReading = 1024;

// Standard output with its pending bytes.  After a failure nothing more is
// written and Failed holds the errno value.
struct Writer {
  ByteSink Sink;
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

// Exit code 1 with its line for a failed write to Where.
int WriteFailure(const ByteSink& ErrorSink, const std::string& Where, int Error) {
  std::string Line = ToolName;
  Line += ": cannot write to ";
  Line += Where;
  Line += ": ";
  Line += std::strerror(Error);
  Line += "\n";
  int Ignored = 0;
  WriteAll(ErrorSink, Line.data(), Line.size(), Ignored);
  return 1;
}

// Flushes and returns the exit code: 0, or 1 after a failed write.
int Finish(Writer& W, const ToolStreams& Streams) {
  Flush(W);
  if (W.Failed != 0) return WriteFailure(Streams.Error, "standard output", W.Failed);
  return 0;
}

int Usage(const ToolStreams& Streams, const std::string& Argument, const std::string& Problem) {
  ReportError(Streams.Error, Argument, Problem);
  return 2;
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

// One instant argument or line: its canonical text and Julian Date.
bool ReadInstant(const std::string& Text, bool JulianDates, std::string& Canonical, JulianDate& JD,
                 std::string& Problem) {
  Canonical.clear();
  if (JulianDates) {
    if (!ParseJulianDate(Text, JD, Problem)) return false;
    AppendInstant(Canonical, InstantOfJulianDate(JD));
    return true;
  }
  Instant Value;
  if (!ParseInstant(Text, Value, Problem)) return false;
  AppendInstant(Canonical, Value);
  JD = JulianDateOfInstant(Value);
  return true;
}

void AppendRowOf(Writer& W, const std::string& Canonical, JulianDate JD, const TableOptions& Options) {
  AppendRow(W.Pending, Canonical, JD, ComputeRow(JD), Options);
}

int RunList(const ToolRequest& Request, const TableOptions& Options, const ToolStreams& Streams) {
  std::vector<std::string> Texts;
  std::vector<JulianDate> Dates;
  std::string Problem, Canonical;
  for (const std::string& Text : Request.Instants) {
    JulianDate JD = 0.0L;
    if (!ReadInstant(Text, Request.JulianDates, Canonical, JD, Problem))
      return Usage(Streams, Text, Problem);
    Texts.push_back(Canonical);
    Dates.push_back(JD);
  }
  Writer W{Streams.Output, {}, 0};
  W.Pending.reserve(OutputBlock + 1024);
  AppendHeader(W.Pending, Options);
  for (std::size_t K = 0; K < Texts.size() && W.Failed == 0; ++K) {
    AppendRowOf(W, Texts[K], Dates[K], Options);
    FlushIfFull(W);
  }
  return Finish(W, Streams);
}

// Removes one CR before the line end and the blanks and tabs around the
// text.
std::string Trimmed(const std::string& Line) {
  std::size_t End = Line.size();
  if (End > 0 && Line[End - 1] == '\r') --End;
  std::size_t Start = 0;
  while (Start < End && (Line[Start] == ' ' || Line[Start] == '\t')) ++Start;
  while (End > Start && (Line[End - 1] == ' ' || Line[End - 1] == '\t')) --End;
  return Line.substr(Start, End - Start);
}

int RunInput(const ToolRequest& Request, const TableOptions& Options, const ToolStreams& Streams) {
  Writer W{Streams.Output, {}, 0};
  AppendHeader(W.Pending, Options);
  Flush(W);
  std::string Line, Problem, Canonical;
  Line.reserve(LongestLine + 1);
  uint64_t Number = 0;
  char Buffer[4096];
  bool Ended = false;
  bool Overlong = false;
  while (!Ended && W.Failed == 0) {
    int Error = 0;
    const std::ptrdiff_t N = Streams.Input.Read(Streams.Input.Context, Buffer, sizeof Buffer, Error);
    if (N < 0) {
      if (Error == EINTR) continue;
      Flush(W);
      std::string Text = ToolName;
      Text += ": cannot read standard input: ";
      Text += std::strerror(Error);
      Text += "\n";
      int Ignored = 0;
      WriteAll(Streams.Error, Text.data(), Text.size(), Ignored);
      return 1;
    }
    if (N == 0) Ended = true;
    std::size_t Pos = 0;
    const std::size_t Count = static_cast<std::size_t>(N);
    // Each complete line, and at the end of input the last one without LF.
    while (Pos < Count || (Ended && (!Line.empty() || Overlong))) {
      const char* Begin = Buffer + Pos;
      const void* Found = Pos < Count ? std::memchr(Begin, '\n', Count - Pos) : nullptr;
      const std::size_t Take = Found ? static_cast<std::size_t>(static_cast<const char*>(Found) - Begin)
                                     : Count - Pos;
      if (!Overlong) {
        if (Line.size() + Take > LongestLine) Overlong = true;
        else Line.append(Begin, Take);
      }
      Pos += Take;
      if (!Found && !Ended) break;
      if (Found) ++Pos;
      ++Number;
      const std::string Where = "line " + std::to_string(Number);
      if (Overlong) {
        Flush(W);
        if (W.Failed != 0) break;
        return Usage(Streams, Where, "longer than 4096 bytes");
      }
      const std::string Text = Trimmed(Line);
      Line.clear();
      if (Text.empty() || Text[0] == '#') continue;
      JulianDate JD = 0.0L;
      if (!ReadInstant(Text, Request.JulianDates, Canonical, JD, Problem)) {
        Flush(W);
        if (W.Failed != 0) break;
        return Usage(Streams, Where, Problem);
      }
      AppendRowOf(W, Canonical, JD, Options);
      Flush(W);
      if (W.Failed != 0) break;
    }
  }
  return Finish(W, Streams);
}

int RunRange(const ToolRequest& Request, const TableOptions& Options, const ToolStreams& Streams) {
  Instant From, To;
  Nanoseconds Step = 0;
  std::string Problem;
  if (!ParseInstant(Request.From, From, Problem)) return Usage(Streams, "--from " + Request.From, Problem);
  if (!ParseInstant(Request.To, To, Problem)) return Usage(Streams, "--to " + Request.To, Problem);
  if (!ParseDuration(Request.Step, Step, Problem)) return Usage(Streams, "--step " + Request.Step, Problem);
  const Nanoseconds Start = NanosecondsOf(From);
  const Nanoseconds End = NanosecondsOf(To);
  if (End < Start) return Usage(Streams, "--to " + Request.To, "before --from " + Request.From);
  // At most some 6.3e22 rows (a nanosecond step over the accepted years).
  const Nanoseconds Rows = (End - Start) / Step + 1;
  constexpr Nanoseconds MaxCount = static_cast<Nanoseconds>(UINT64_MAX);
  const uint64_t ShownRows = static_cast<uint64_t>(Rows > MaxCount ? MaxCount : Rows);

  const bool ShowProgress = Streams.Now != nullptr &&
                            ProgressWanted(ShownRows, Streams.ErrorIsTerminal, Streams.OutputIsTerminal);
  ProgressState Progress = StartProgress(ShownRows, ShowProgress ? Streams.Now() : 0.0);
  std::string ProgressOut;
  int ProgressError = 0;

  Writer W{Streams.Output, {}, 0};
  W.Pending.reserve(OutputBlock + 1024);
  AppendHeader(W.Pending, Options);
  std::string Canonical;
  Canonical.reserve(64);
  for (Nanoseconds K = 0; K < Rows && W.Failed == 0; ++K) {
    // Row K directly from the start: no sum of steps.
    const Instant Value = InstantOfNanoseconds(Start + K * Step);
    Canonical.clear();
    AppendInstant(Canonical, Value);
    AppendRowOf(W, Canonical, JulianDateOfInstant(Value), Options);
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

// A real from 50 to 190: digits with an optional point and decimals.
bool ParseDiameter(const std::string& Text, double& Diameter) {
  long double Value = 0.0L;
  int32_t ErrorPos = 0;
  if (Text.empty() || Text.size() > 20) return false;
  for (const char C : Text)
    if (!((C >= '0' && C <= '9') || C == '.')) return false;
  if (Text.front() == '.' || Text.back() == '.') return false;
  ParseReal(Text, Value, ErrorPos);
  if (ErrorPos != 0 || !(Value >= 50.0L && Value <= 190.0L)) return false;
  Diameter = static_cast<double>(Value);
  return true;
}

int RunDisk(const ToolRequest& Request, const ToolStreams& Streams) {
  if (Request.Instants.size() != 1 || Request.Instants[0] == "-")
    return Usage(Streams, "--disk", "needs exactly one instant (not -)");
  DiskOptions Options;
  if (!Request.Diameter.empty() && !ParseDiameter(Request.Diameter, Options.Diameter))
    return Usage(Streams, "--diameter " + Request.Diameter,
                 "must be a number of millimetres from 50 to 190");
  if (!Request.Grid.empty()) {
    const std::string& G = Request.Grid;
    if (G != "5" && G != "10" && G != "15" && G != "30")
      return Usage(Streams, "--grid " + G, "must be 5, 10, 15 or 30 degrees");
    Options.Grid = static_cast<int32_t>(std::stoi(G));
  }
  Options.Mirror = Request.Mirror;
  std::string Canonical, Problem;
  JulianDate JD = 0.0L;
  if (!ReadInstant(Request.Instants[0], Request.JulianDates, Canonical, JD, Problem))
    return Usage(Streams, Request.Instants[0], Problem);
  const std::string Page = DiskSvg(JD, Canonical, Options);
  if (Request.Output.empty() || Request.Output == "-") {
    Writer W{Streams.Output, Page, 0};
    return Finish(W, Streams);
  }
  std::FILE* File = std::fopen(Request.Output.c_str(), "wb");
  if (File == nullptr) return WriteFailure(Streams.Error, Request.Output, errno);
  const std::size_t Written = std::fwrite(Page.data(), 1, Page.size(), File);
  int Error = Written == Page.size() ? 0 : (errno != 0 ? errno : EIO);
  if (std::fclose(File) != 0 && Error == 0) Error = errno != 0 ? errno : EIO;
  if (Error != 0) return WriteFailure(Streams.Error, Request.Output, Error);
  return 0;
}

}  // namespace

void ReportError(const ByteSink& Sink, const std::string& Argument, const std::string& Problem) {
  std::string Line = ToolName;
  Line += ": ";
  for (const char C : Argument) {
    const unsigned char U = static_cast<unsigned char>(C);
    Line.push_back(U < 32 || U == 127 ? '?' : C);
  }
  Line += ": ";
  Line += Problem;
  Line += "\n";
  int Ignored = 0;
  WriteAll(Sink, Line.data(), Line.size(), Ignored);
}

int RunTool(const ToolRequest& Request, const ToolStreams& Streams) {
  TableOptions Options;
  if (!ParseFormat(Request.Format, Options.Format))
    return Usage(Streams, "--format " + Request.Format, "must be tsv, csv or json");
  if (!ParseDecimals(Request.Decimals, Options.Decimals))
    return Usage(Streams, "--decimals " + Request.Decimals, "must be a whole number from 0 to 12");

  const bool Range = !Request.From.empty() || !Request.To.empty() || !Request.Step.empty();
  const bool FromInput = !Request.Instants.empty() && Request.Instants[0] == "-";
  if (!Request.Disk) {
    if (!Request.Output.empty()) return Usage(Streams, "-o", "is only for --disk");
    if (!Request.Diameter.empty()) return Usage(Streams, "--diameter", "is only for --disk");
    if (!Request.Grid.empty()) return Usage(Streams, "--grid", "is only for --disk");
    if (Request.Mirror) return Usage(Streams, "--mirror", "is only for --disk");
  }
  if (Request.Disk) {
    if (Range) return Usage(Streams, "--disk", "takes one instant, not --from, --to or --step");
    return RunDisk(Request, Streams);
  }
  if (Range) {
    if (!Request.Instants.empty())
      return Usage(Streams, Request.Instants[0], "instants cannot be given with --from, --to and --step");
    if (Request.JulianDates) return Usage(Streams, "--jd", "is not for ranges: --from and --to are calendar instants");
    if (Request.From.empty()) return Usage(Streams, "--from", "missing: a range needs --from, --to and --step");
    if (Request.To.empty()) return Usage(Streams, "--to", "missing: a range needs --from, --to and --step");
    if (Request.Step.empty()) return Usage(Streams, "--step", "missing: a range needs --from, --to and --step");
    return RunRange(Request, Options, Streams);
  }
  if (Request.Instants.empty())
    return Usage(Streams, "no instant", "give instants, - for standard input, or --from, --to and --step (see --help)");
  for (std::size_t K = 0; K < Request.Instants.size(); ++K)
    if (Request.Instants[K] == "-" && Request.Instants.size() > 1)
      return Usage(Streams, "-", "reads the instants from standard input and takes no other instant");
  if (FromInput) return RunInput(Request, Options, Streams);
  return RunList(Request, Options, Streams);
}
