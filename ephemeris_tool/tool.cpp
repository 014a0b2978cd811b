// The run of sunpole-ephemeris: each mode (instants as arguments, standard
// input, a range, the disc, the measurements of --locate, the rotations and
// the passages) written through one writer, to standard output or to the
// file of -o.

#include "tool.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/line_source.h"
#include "common/number_text.h"
#include "measurement/marks.h"
#include "measurement/reduction.h"
#include "progress.h"
#include "tool_internal.h"
#include "sunpole/heliographic.h"
#include "sunpole/solar_axis.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace sunpole;

namespace {

// The clock is read once per this many rows of a range.
constexpr uint64_t RowsPerClockReading = 1024;

DiscProjection ProjectionOf(const ToolRequest& Request) {
  return Request.Orthographic ? DiscProjection::Orthographic : DiscProjection::Perspective;
}

// The error line of a file or stream that cannot be opened, read or
// written: "WHAT: cannot VERB: REASON", WHAT the option and its file.
int FileFailure(const ToolStreams& Streams, const std::string& What, const char* Verb, int Error) {
  ReportError(Streams.Error, ToolName, What, std::string("cannot ") + Verb + ": " + std::strerror(Error));
  return ExitWriteFailure;
}

// ---------------------------------------------------------------- modes
//
// A mode maps each item of its input (an instant, a line of measurements,
// a rotation) to the cells of one row of its table; the loops below feed
// it and write the rows.

// The row of an instant: the angles, or with --where the disc position of
// the place.
struct InstantRows {
  const ToolRequest& Request;

  const TableShape& Shape() const { return Request.Where ? WhereTable : AnglesTable; }

  void Append(std::string& Out, const ReadInstantValue& Value) const {
    if (!Request.Where) {
      AppendRow(Out, Value.Text, Value.JD, ComputeRow(Value.JD), Request.Table);
      return;
    }
    const DiscGeometry Geometry = DiscGeometryAt(Value.JD, ProjectionOf(Request));
    DiscPoint Point;
    if (Request.WhereCentralMeridian)
      sunpole::DiscPointOfCentralMeridianDistance(Geometry, Request.WhereLatitude, Request.WhereLongitude, Point);
    else
      sunpole::DiscPointOfCarringtonLongitude(Geometry, Request.WhereLatitude, Request.WhereLongitude, Point);
    Cell Cells[6];
    WhereCells(Value.Text, DiscOffset{Point.X, Point.Y, 0.0L}, Point.Visible, Request.WhereMirror, Cells);
    AppendTableRow(Out, WhereTable, Cells, Request.Table);
  }
};

// What a mode of lines makes of one line.
struct LineOutcome {
  std::string Problem;  // empty: a row was appended (or the line holds none)
  std::vector<std::string> Warnings;
};

// "-": each line an instant.
struct InstantLines {
  const ToolRequest& Request;
  const ToolStreams& Streams;
  InstantRows Rows{Request};
  ReadInstantValue Value;

  const TableShape& Shape() const { return Rows.Shape(); }

  // A header line of the command itself ("instant" alone, or followed by
  // a tab or a comma) holds no instant.
  bool Map(std::string_view Line, std::string& Out, LineOutcome& Outcome, bool& Row) {
    Row = false;
    if (Line.compare(0, 7, "instant") == 0 &&
        (Line.size() == 7 || Line[7] == '\t' || Line[7] == ','))
      return true;
    if (!ReadInstantText(std::string(Line), Request.JulianDates, Streams.SystemTime, Value, Outcome.Problem)) {
      Outcome.Problem = QuotedText(Line) + ": " + Outcome.Problem;
      return false;
    }
    Rows.Append(Out, Value);
    Row = true;
    return true;
  }
};

// --locate: each line a measurement, reduced to its heliographic place.
struct MeasurementLines {
  MeasurementReduction Reduction;

  const TableShape& Shape() const { return Reduction.Shape(); }

  bool Map(std::string_view Line, std::string& Out, LineOutcome& Outcome, bool& Row) {
    return Reduction.Reduce(Line, Out, Row, Outcome.Warnings, Outcome.Problem);
  }
};

void FlushWriter(void* Context) { Flush(*static_cast<Writer*>(Context)); }

// The lines of Source through Mode, one row each.  The rows go out when the
// input read so far is used up (before a read that may wait), so that they
// follow the lines through a pipe and a long input is still written in
// blocks.  The header goes out with the first row, or at the end of an
// input without rows.
//
// Given:    What        the option and its file for a failed read
//                       ("--locate spots.txt", or "-")
//           SourceName  the name in a line's error: "-" or the file's
template <typename Mode>
int RunLines(const ToolRequest& Request, Mode& M, ByteSource Source, const std::string& What,
             const std::string& SourceName, Writer& W, const ToolStreams& Streams) {
  LineSource Lines(Source);
  Lines.WhenDrained(FlushWriter, &W);
  bool HeaderDue = Request.Header;
  std::string_view Line;
  LineOutcome Outcome;
  for (;;) {
    int Error = 0;
    const LineStatus Got = Lines.Next(Line, Outcome.Problem, Error);
    if (W.Failed != 0) break;
    if (Got == LineStatus::End) break;
    if (Got == LineStatus::Failed) {
      Flush(W);
      return FileFailure(Streams, What, "read", Error);
    }
    const std::string Where = SourceName + ": line " + std::to_string(Lines.Number());
    if (Got == LineStatus::Refused) {
      if (!Line.empty()) Outcome.Problem = QuotedText(Line) + ": " + Outcome.Problem;
    } else {
      Outcome.Problem.clear();
      Outcome.Warnings.clear();
      const std::size_t Start = W.Pending.size();
      bool Row = false;
      if (M.Map(Line, W.Pending, Outcome, Row)) {
        for (const std::string& Warning : Outcome.Warnings)
          ReportError(Streams.Error, ToolName, Where, "warning: " + Warning);
        if (Row && HeaderDue) {
          // The header before the row just written.
          std::string Header;
          AppendTableHeader(Header, M.Shape(), Request.Table);
          W.Pending.insert(Start, Header);
          HeaderDue = false;
        }
        FlushIfFull(W);
        continue;
      }
    }
    // A bad line: the rows before it go out, then its error line.
    Flush(W);
    if (W.Failed != 0) break;
    return Usage(Streams, Where, Outcome.Problem);
  }
  if (HeaderDue) AppendTableHeader(W.Pending, M.Shape(), Request.Table);
  return Finish(W, Streams);
}

// The lines of --locate FILE, --marks FILE or "-": standard input, or the
// file opened.
template <typename Read>
int WithInput(const std::string& File, const std::string& Option, const ToolStreams& Streams, Read&& Body) {
  if (File == "-") return Body(Streams.Input, Option.empty() ? std::string("-") : Option + " -", std::string("-"));
  int Fd = -1, Error = 0;
  if (!OpenInput(File, Fd, Error)) return FileFailure(Streams, Option + " " + File, "open", Error);
  const int Code = Body(InputOfFd(&Fd), Option + " " + File, File);
  CloseInput(Fd);
  return Code;
}

int RunList(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  const InstantRows Rows{Request};
  if (Request.Header) AppendTableHeader(W.Pending, Rows.Shape(), Request.Table);
  for (std::size_t K = 0; K < Request.Instants.size() && W.Failed == 0; ++K) {
    Rows.Append(W.Pending, Request.Instants[K]);
    FlushIfFull(W);
  }
  return Finish(W, Streams);
}

int RunInput(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  InstantLines Mode{Request, Streams, {Request}, {}};
  return RunLines(Request, Mode, Streams.Input, "-", "-", W, Streams);
}

int RunLocate(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  ReductionOptions Options;
  Options.Frame = Request.Frame;
  Options.JulianDates = Request.JulianDates;
  Options.Projection = ProjectionOf(Request);
  Options.Table = Request.Table;
  Options.SystemTime = Streams.SystemTime;
  MeasurementLines Mode{MeasurementReduction(Options)};
  return WithInput(Request.LocateFile, "--locate", Streams,
                   [&](ByteSource Source, const std::string& What, const std::string& Name) {
                     return RunLines(Request, Mode, Source, What, Name, W, Streams);
                   });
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

  const InstantRows RowsOf{Request};
  if (Request.Header) AppendTableHeader(W.Pending, RowsOf.Shape(), Request.Table);
  ReadInstantValue Value;
  Value.Text.reserve(64);
  for (Nanoseconds K = 0; K < Rows && W.Failed == 0; ++K) {
    // Row K directly from the start: no sum of steps.
    const Instant At = InstantOfNanoseconds(Start + K * Step);
    Value.Text.clear();
    AppendInstant(Value.Text, At);
    Value.JD = JulianDateOfInstant(At);
    RowsOf.Append(W.Pending, Value);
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

// --marks FILE: each line a mark, after those of --mark.
int ReadMarkLines(ByteSource Source, const std::string& What, const std::string& SourceName,
                  std::vector<DiscMark>& Marks, const ToolStreams& Streams) {
  LineSource Lines(Source);
  std::string_view Line;
  std::string Problem;
  for (;;) {
    int Error = 0;
    const LineStatus Got = Lines.Next(Line, Problem, Error);
    if (Got == LineStatus::End) return ExitSuccess;
    if (Got == LineStatus::Failed) return FileFailure(Streams, What, "read", Error);
    const std::string Where = SourceName + ": line " + std::to_string(Lines.Number());
    DiscMark Mark;
    if (Got == LineStatus::Line && Marks.size() >= MostMarks) {
      Problem = "more than " + std::to_string(MostMarks) + " marks";
      return Usage(Streams, Where, Problem);
    }
    if (Got == LineStatus::Line && ParseMarkLine(std::string(Line), DiscMarkLabelProblem, Mark, Problem)) {
      Marks.push_back(Mark);
      continue;
    }
    return Usage(Streams, Where, Line.empty() ? Problem : QuotedText(Line) + ": " + Problem);
  }
}

int RunDisk(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  const DiscOptions* Options = &Request.Disk;
  DiscOptions WithMarks;
  if (!Request.MarksFile.empty()) {
    WithMarks = Request.Disk;
    const int Code = WithInput(Request.MarksFile, "--marks", Streams,
                               [&](ByteSource Source, const std::string& What, const std::string& Name) {
                                 return ReadMarkLines(Source, What, Name, WithMarks.Marks, Streams);
                               });
    if (Code != ExitSuccess) return Code;
    Options = &WithMarks;
  }
  W.Pending = DiscSvg(Request.DiskInstant.JD, Request.DiskInstant.Text, *Options);
  return Finish(W, Streams);
}

// The starts of the rotations within the range: from the rotation in
// progress at its first instant on, while they begin before its end.
int RunRotations(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  if (Request.Header) AppendTableHeader(W.Pending, RotationTable, Request.Table);
  int64_t N = static_cast<int64_t>(std::floor(CarringtonRotation(Request.TimingFrom)));
  std::string Text;
  Cell Cells[3];
  for (; W.Failed == 0; ++N) {
    const JulianDate Start = sunpole::CarringtonRotationStart(N);
    if (!(Start <= Request.TimingTo)) break;
    if (Start < Request.TimingFrom) continue;
    TimingCells(N, Start, true, Text, Cells);
    AppendTableRow(W.Pending, RotationTable, Cells, Request.Table);
    FlushIfFull(W);
  }
  return Finish(W, Streams);
}

// The passages within the range, each found from a day after the last.
int RunPassages(const ToolRequest& Request, Writer& W, const ToolStreams& Streams) {
  if (Request.Header) AppendTableHeader(W.Pending, PassageTable, Request.Table);
  // The longitude in (0, 360]: at 0 (as 360) a rotation begins, and the
  // passage is the first of that rotation.
  long double Longitude = std::fmod(static_cast<long double>(Request.PassageLongitude), 360.0L);
  if (Longitude <= 0.0L) Longitude = Longitude + 360.0L;
  const long double Part = (360.0L - Longitude) / 360.0L;
  JulianDate From = Request.TimingFrom;
  std::string Text;
  Cell Cells[3];
  while (W.Failed == 0) {
    const JulianDate Passage = sunpole::NextCentralMeridianPassage(Request.PassageLongitude, From);
    if (!(Passage <= Request.TimingTo)) break;
    // The rotation number is N + (360 - L0) / 360 there, L0 the longitude.
    const int64_t N = static_cast<int64_t>(std::floor(CarringtonRotation(Passage) - Part + 0.5L));
    TimingCells(N, Passage, Part == 0.0L, Text, Cells);
    AppendTableRow(W.Pending, PassageTable, Cells, Request.Table);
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

int RunToolRequest(const ToolRequest& Request, const ToolStreams& Streams) {
  const bool ToFile = !Request.OutputFile.empty() &&
                      (Request.Mode != ToolMode::Help && Request.Mode != ToolMode::Version);
  if (!ToFile) {
    Writer W{Streams.Output, "standard output", true, {}, 0};
    W.Pending.reserve(OutputBlock + 1024);
    return RunMode(Request, W, Streams);
  }
  const std::string What = Request.OutputOption + " " + Request.OutputFile;
  const OutputTarget Target = OutputTargetOf(Request.OutputFile);
  if (!Target.Refusal.empty()) {
    ReportError(Streams.Error, ToolName, What, "cannot write: " + Target.Refusal);
    return ExitWriteFailure;
  }
  if (Target.Descriptor >= 0) {
    // Written as to "-": in place, at the descriptor's own offset.
    int Fd = Target.Descriptor;
    Writer W{Fd == 1 ? Streams.Output : ByteSink{WriteFd, &Fd}, What, true, {}, 0};
    W.Pending.reserve(OutputBlock + 1024);
    return RunMode(Request, W, Streams);
  }
  std::string Temporary;
  int Fd = Target.InPlace ? OpenInPlace(Target.File) : CreateTemporaryBeside(Target.File, Temporary);
  if (Fd < 0) {
    const int Error = errno;
    if (Target.InPlace) return FileFailure(Streams, What, "write", Error);
    // The reason is the file's own when it cannot be written (a file of
    // /proc, a read-only one), else its folder's, where the new file is
    // made.
    int Refusal = 0;
    if (ExistingFileRefusesWriting(Target.File, Refusal)) return FileFailure(Streams, What, "write", Refusal);
    if (Refusal == 0) return FileFailure(Streams, What, "write", Error);
    ReportError(Streams.Error, ToolName, What,
                "cannot write: no new file can be made beside it: " + std::string(std::strerror(Error)));
    return ExitWriteFailure;
  }
  Writer W{ByteSink{WriteFd, &Fd}, What, false, {}, 0};
  W.Pending.reserve(OutputBlock + 1024);
  // The rows go to the file: a terminal on standard output does not hide
  // the progress line.
  ToolStreams ToTheFile = Streams;
  ToTheFile.OutputIsTerminal = false;
  int Code = RunMode(Request, W, ToTheFile);
  const int CloseError = CloseFd(Fd) != 0 ? errno : 0;
  if (Code == ExitSuccess && CloseError != 0) Code = FileFailure(Streams, What, "write", CloseError);
  if (Target.InPlace) return Code;
  if (Code == ExitSuccess) {
    const Placed Outcome = RenameOver(Temporary, Target.File);
    const std::string Reason = std::strerror(errno);
    switch (Outcome) {
      case Placed::Done: return Code;
      case Placed::DoneButLeft:
        ReportError(Streams.Error, ToolName, What,
                    "warning: cannot remove " + Temporary + ": " + Reason);
        return Code;
      case Placed::Kept:
        ReportError(Streams.Error, ToolName, What,
                    "cannot write: " + Reason + "; the output is in " + Temporary);
        return ExitWriteFailure;
      case Placed::Untouched:
        ReportError(Streams.Error, ToolName, What, "cannot write: " + Reason);
        Code = ExitWriteFailure;
        break;
    }
  }
  RemoveTemporary(Temporary);
  return Code;
}

int RunTool(const std::vector<std::string>& Arguments, const ToolStreams& Streams) {
  ToolRequest Request;
  if (const int Code = ReadToolRequest(Arguments, Streams, Request)) return Code;
  return RunToolRequest(Request, Streams);
}
