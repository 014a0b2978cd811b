#pragma once
// The console: a byte source for the typed lines, a byte sink for the
// dialogue's output and a second sink for the one-line error report.
//
// The source and sinks are plain records of a function pointer and a context,
// so that the whole dialogue can run on the standard streams or in memory.
// Output is gathered in a buffer and handed to the sink when the buffer is
// full or on an explicit flush, so a long table costs one write per buffer,
// not one per row.
//
// A failed read or write does not unwind: it marks the console as stopped
// with exit code 1, flushes what it can, writes one line to the error sink,
// and every later console operation does nothing.  The dialogue tests
// Stopped after each prompt and returns ExitCode.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/byte_io.h"

struct Console {
  ByteSource Input;
  ByteSink Output;
  ByteSink ErrorOutput;  // receives the one-line report of a failure
  std::string ProgramName;  // the first word of that report
  std::string Pending;   // output not yet handed to Output
  std::string InBuffer;  // bytes read from Input; InPos..InEnd not yet consumed
  std::size_t InPos = 0;
  std::size_t InEnd = 0;
  bool InputEnded = false;  // Input has reported end of input
  bool Stopped = false;     // the dialogue must end; see ExitCode
  int ExitCode = 0;         // 0, or 1 after a failure
};

// Output is handed to the sink once this many bytes are pending.
inline constexpr std::size_t ConsoleOutputBlock = 65536;
// Bytes asked of the source in one read.
inline constexpr std::size_t ConsoleInputBlock = 65536;
// The longest line read, bytes without its line end (1 MiB): a longer one
// (such as an endless input without a line feed) stops the console, so
// that the memory held stays bounded.
inline constexpr std::size_t ConsoleLineLimit = 1048576;

// A console on the given source and sinks, nothing pending, not stopped; a
// failure is reported as "ProgramName: what failed: the system's text".
Console OpenConsole(ByteSource Input, ByteSink Output, ByteSink ErrorOutput,
                    std::string_view ProgramName);


// Output.  Each appends to the pending output and hands it to the sink when
// a block is full; a failure of the sink stops the console.
void WriteText(Console& Con, std::string_view Text);
void WriteByte(Console& Con, char Byte);
// Carriage return and line feed.
void WriteLineEnd(Console& Con);
// X in fixed notation, Width characters at least, Decimals decimals, by the
// rule of WriteFixed.
void WriteReal(Console& Con, long double X, int32_t Width, int32_t Decimals);
// Hands all pending output to the sink.
void FlushOutput(Console& Con);

enum class LineRead {
  Line,        // a line was delivered (possibly empty)
  EndOfInput,  // input was already exhausted: not one byte of a new line
  Failure,     // the source failed, or the line is longer than
               // ConsoleLineLimit; the console is stopped with exit code 1
};

// Reads one line, without its line end, of up to ConsoleLineLimit bytes,
// and consumes the rest of that line up to and including its line end.  A
// longer line stops the console with the report "ProgramName: cannot read
// standard input: a line is longer than 1048576 bytes".
//
// A line feed ends the line, and so does a carriage return directly followed
// by a line feed; a carriage return followed by anything else is dropped.
// The byte 26 ends the text: it is consumed and the rest of its line is
// discarded.  At end of input the bytes read so far are the line; a line that
// read at least one byte (a lone carriage return included) is a Line.
// Interrupted reads are retried; any other failure of the source stops the
// console.  Bytes dropped (carriage returns, the rest after byte 26) do not
// count towards the limit.
LineRead ReadTextLine(Console& Con, std::string& Line);

// Ends the dialogue normally with exit code 0, unless a failure came first.
void StopConsole(Console& Con);
