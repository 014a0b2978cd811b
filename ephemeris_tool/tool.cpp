// The run of sunpole-ephemeris: each mode (instants as arguments, standard
// input, a range, the disc, the measurements of --locate, the rotations and
// the passages) written through one writer, to standard output or to the
// file of -o.

#include "tool.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// A line of standard input longer than this is refused as soon as its
// byte 4097 arrives, so that memory stays bounded for any input.
constexpr std::size_t LongestLine = 4096;
// The clock is read once per this many rows of a range.
constexpr uint64_t RowsPerClockReading = 1024;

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
    AppendPassageRow(W.Pending, N, Passage, Part == 0.0L, Request.Table);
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
  const OutputTarget Target = OutputTargetOf(Request.OutputFile);
  if (!Target.Refusal.empty()) {
    ReportError(Streams.Error, ToolName, "", "cannot write to " + Request.OutputFile + ": " + Target.Refusal);
    return ExitWriteFailure;
  }
  if (Target.Descriptor >= 0) {
    // Written as to "-": in place, at the descriptor's own offset.
    int Fd = Target.Descriptor;
    Writer W{Fd == 1 ? Streams.Output : ByteSink{WriteFd, &Fd}, Request.OutputFile, true, {}, 0};
    W.Pending.reserve(OutputBlock + 1024);
    return RunMode(Request, W, Streams);
  }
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
  if (Code == ExitSuccess && !RenameOver(Temporary, Target.File)) {
    ReportError(Streams.Error, ToolName, "",
                "cannot write to " + Request.OutputFile + ": " + std::strerror(errno));
    Code = ExitWriteFailure;
  }
  if (Code != ExitSuccess) RemoveTemporary(Temporary);
  return Code;
}

int RunTool(const std::vector<std::string>& Arguments, const ToolStreams& Streams) {
  ToolRequest Request;
  if (const int Code = ReadToolRequest(Arguments, Streams, Request)) return Code;
  return RunToolRequest(Request, Streams);
}
