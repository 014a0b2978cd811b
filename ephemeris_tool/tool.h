#pragma once
// The work of sunpole-ephemeris: its arguments read once into typed values,
// the checks of what applies to which mode, the rows of a list, a range or
// standard input, and the disc, on byte sources and sinks so that it runs
// in memory as well.

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "disc/disc.h"
#include "measurement/instant.h"
#include "measurement/locate.h"
#include "measurement/table.h"

// Where the tool reads and writes, and its clocks and terminal tests.
struct ToolStreams {
  ByteSource Input;
  ByteSink Output;
  ByteSink Error;
  bool ErrorIsTerminal = false;
  bool OutputIsTerminal = false;
  double (*Now)() = nullptr;          // seconds on a steady clock; progress only
  int64_t (*SystemTime)() = nullptr;  // nanoseconds since 1970-01-01 0 h UT, for
                                      // the instant "now"; null: "now" is refused
};

// The program's name at the start of every error line.
inline constexpr const char* ToolName = CommandName;

// Exit codes.  A reader that stops early (a closed pipe) ends the run
// quietly with ExitBrokenPipe, 128 + SIGPIPE, the status a shell shows for
// a program killed by that signal; main raises the signal itself.
inline constexpr int ExitSuccess = 0;
inline constexpr int ExitWriteFailure = 1;
inline constexpr int ExitUsage = 2;
inline constexpr int ExitBrokenPipe = 141;

enum class ToolMode {
  Help,     // --help
  Version,  // --version
  List,     // instants as arguments
  Input,    // "-": instants as lines of standard input
  Range,    // --from, --to, --step
  Disk,     // --disk INSTANT
  Locate,     // --locate FILE: measurements reduced to heliographic places
  Rotations,  // --rotations: the starts of the rotations in --from, --to
  Passages,   // --cmp LON: the meridian passages of LON in --from, --to
};

// The options of one run, read and checked, each in its type.  Only the
// fields of Mode are meaningful; an option that does not apply to the mode
// has been refused already.
struct ToolRequest {
  ToolMode Mode = ToolMode::List;

  // Tables (List, Input, Range).
  TableOptions Table;                     // --format, --decimals
  bool Header = true;                     // false with --no-header
  bool JulianDates = false;               // --jd (List, Input)
  std::vector<ReadInstantValue> Instants;  // List: the rows in the order given

  // Range.
  Instant From{}, To{};  // --from, --to
  Nanoseconds Step = 0;  // --step, > 0

  // List, Input and Range with --where or --where-cmd: rows of the disc
  // position of one heliographic place instead of the angles.
  bool Where = false;
  bool WhereCentralMeridian = false;  // --where-cmd: the longitude is a CMD
  double WhereLatitude = 0.0;         // degrees, [-90, 90]
  double WhereLongitude = 0.0;        // degrees, Carrington or CMD, finite
  bool WhereMirror = false;           // --mirror: x toward the east

  // Locate: --locate FILE ("-" for standard input) and the form of the
  // measurements (--polar, --centre, --north, --radius, --mirror).
  std::string LocateFile;
  MeasurementFrame Frame;

  // Locate and --where: --orthographic, the observer at infinity.
  bool Orthographic = false;

  // Rotations and Passages: Julian Dates of --from and --to; Passages: the
  // Carrington longitude of --cmp, degrees, finite.
  sunpole::JulianDate TimingFrom = 0.0L, TimingTo = 0.0L;
  double PassageLongitude = 0.0;

  // Every mode that writes: -o FILE; empty for standard output.
  std::string OutputFile;
  std::string OutputOption = "-o";  // as typed: -o or --output

  // Disk: --marks FILE, read by the run ("-" for standard input); empty
  // for none.
  std::string MarksFile;

  // Disk: --disk INSTANT and the disc's own options.
  ReadInstantValue DiskInstant;
  DiscOptions Disk;  // --diameter, --grid, --mirror, ..., --mark, --marks
};

// Reads the arguments (without the program name) into Request.
//
// Returned: ExitSuccess when Request is ready to run; otherwise ExitUsage
//           after one line "sunpole-ephemeris: ARGUMENT: PROBLEM" on
//           Streams.Error, ARGUMENT being the option as typed, with its
//           value, or the instant
//
// Options: "--name value", "--name=value" and "-o value"; "--" ends the
// options, so that instants after it may begin with a minus sign.  A value
// option given twice (but --mark, which adds a mark each time), an empty
// value, a value missing (or one that begins with "--"), an unknown option
// and an option that does not apply to the mode are refused.  Instants,
// the range, the disc's instant and the values of --mark are read here
// ("now" from Streams.SystemTime); files are read by the run.
int ReadToolRequest(const std::vector<std::string>& Arguments, const ToolStreams& Streams,
                    ToolRequest& Request);

// Runs a request that ReadToolRequest has made ready.
//
// Returned: the exit code: ExitSuccess; ExitUsage for a bad line (after
//           the rows before it), with one line "sunpole-ephemeris: SOURCE:
//           line N: PROBLEM" on Error, SOURCE "-" or the file's name;
//           ExitWriteFailure when a file cannot be opened, read or
//           written, with one line "sunpole-ephemeris: OPTION FILE: cannot
//           open|read|write: REASON" on Error; ExitBrokenPipe, with nothing
//           on Error, when standard output is a pipe whose reader has gone
//
// Lines ("-", --locate, --marks) are read line by line, and the rows of
// the lines read so far handed on whenever the input read so far is used
// up; the header goes out with the first row, or at the end of an input
// without rows.  Ranges are
// written in blocks, with memory that does not grow with the length of the
// range.  With OutputFile the bytes go to a temporary file in the same
// folder, renamed over OutputFile only once complete; on any failure
// OutputFile stays as it was and the temporary file is removed.  A
// symbolic link stays a link, the file it names replaced; an OutputFile
// that exists and is not a regular file (/dev/null, a FIFO) is written in
// place.
int RunToolRequest(const ToolRequest& Request, const ToolStreams& Streams);

// ReadToolRequest and then RunToolRequest: the whole command, in memory.
int RunTool(const std::vector<std::string>& Arguments, const ToolStreams& Streams);

