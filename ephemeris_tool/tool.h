#pragma once
// The work of sunpole-ephemeris once its options are read: the checks of
// the arguments, the rows of a list, a range or standard input, and the
// disc, on byte sources and sinks so that it runs in memory as well.

#include <cstdint>
#include <string>
#include <vector>

#include "common/byte_io.h"

// The options as given on the command line, as text; a flag is a bool.
struct ToolRequest {
  std::vector<std::string> Instants;  // arguments; "-" for standard input
  bool JulianDates = false;           // --jd
  std::string From, To, Step;         // --from, --to, --step; empty if absent
  std::string Format = "tsv";         // --format
  std::string Decimals = "4";         // --decimals
  bool Disk = false;                  // --disk
  std::string Output;                 // -o; empty if absent
  std::string Diameter;               // --diameter; empty if absent
  std::string Grid;                   // --grid; empty if absent
  bool Mirror = false;                // --mirror
};

// Where the tool reads and writes, and its clock and terminal tests.
struct ToolStreams {
  ByteSource Input;
  ByteSink Output;
  ByteSink Error;
  bool ErrorIsTerminal = false;
  bool OutputIsTerminal = false;
  double (*Now)() = nullptr;  // seconds on a steady clock; progress only
};

// The program's name at the start of every error line.
inline constexpr const char* ToolName = "sunpole-ephemeris";

// Runs a request.
//
// Returned: the exit code: 0 on success; 2 for bad usage or input, with one
//           line "sunpole-ephemeris: ARGUMENT: PROBLEM" on Error and, for a
//           list or a range, nothing on Output; 1 when reading or writing
//           fails, with one line on Error
//
// Every argument is checked before the first row.  Standard input ("-") is
// read line by line and each row written and handed on as soon as its line
// is complete; a bad line ends the run with exit code 2 after the rows
// before it.  Ranges are written in blocks, with memory that does not grow
// with the length of the range.
int RunTool(const ToolRequest& Request, const ToolStreams& Streams);

// Writes one error line "sunpole-ephemeris: Argument: Problem" to Sink;
// control bytes of Argument are written as '?', so the line stays one.
void ReportError(const ByteSink& Sink, const std::string& Argument, const std::string& Problem);
