// The console: buffered output to a byte sink, line input from a byte source,
// and the stop state that a failed read or write leaves behind.

#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/number_text.h"

static_assert(ConsoleLineLimit == 1048576, "the report of a long line names the limit");

namespace {

// Stops the console with exit code 1 and reports What with Problem (the
// system's text for an error) as one line on the error sink.  The pending output is
// handed to the output sink first when FlushFirst is set (after a failed
// read); after a failed write it is dropped, as the sink took no more.
void FailConsole(Console& Con, const char* What, const char* Problem, bool FlushFirst) {
  if (Con.Stopped) return;
  Con.Stopped = true;
  Con.ExitCode = 1;
  if (FlushFirst) {
    int Ignored = 0;
    WriteAll(Con.Output, Con.Pending.data(), Con.Pending.size(), Ignored);
  }
  Con.Pending.clear();
  std::string Message = Con.ProgramName;
  Message += ": ";
  Message += What;
  Message += ": ";
  Message += Problem;
  Message += "\r\n";
  int Ignored = 0;
  WriteAll(Con.ErrorOutput, Message.data(), Message.size(), Ignored);
}

void FlushIfFull(Console& Con) {
  if (Con.Pending.size() >= ConsoleOutputBlock) FlushOutput(Con);
}

constexpr int AtEndOfInput = -1;
constexpr int AtFailure = -2;

// Makes unread input available.  Returns false at end of input or after a
// failure of the source (the console is then stopped).  A broken input pipe
// counts as end of input.
bool FillInput(Console& Con) {
  if (Con.InPos < Con.InEnd) return true;
  if (Con.InputEnded || Con.Stopped) return false;
  if (Con.InBuffer.size() < ConsoleInputBlock) Con.InBuffer.resize(ConsoleInputBlock);
  for (;;) {
    int Err = 0;
    const std::ptrdiff_t N =
        Con.Input.Read(Con.Input.Context, Con.InBuffer.data(), Con.InBuffer.size(), Err);
    if (N > 0) {
      Con.InPos = 0;
      Con.InEnd = std::min(static_cast<std::size_t>(N), Con.InBuffer.size());
      return true;
    }
    if (N == 0 || Err == EPIPE) {
      Con.InputEnded = true;
      return false;
    }
    if (Err == EINTR) continue;
    FailConsole(Con, "cannot read standard input", std::strerror(Err), true);
    return false;
  }
}

// The next input byte (0..255) without consuming it, or AtEndOfInput or
// AtFailure.
int PeekByte(Console& Con) {
  if (!FillInput(Con)) return Con.Stopped ? AtFailure : AtEndOfInput;
  return static_cast<unsigned char>(Con.InBuffer[Con.InPos]);
}

}  // namespace

Console OpenConsole(ByteSource Input, ByteSink Output, ByteSink ErrorOutput,
                    std::string_view ProgramName) {
  Console Con;
  Con.Input = Input;
  Con.Output = Output;
  Con.ErrorOutput = ErrorOutput;
  Con.ProgramName = ProgramName;
  Con.Pending.reserve(ConsoleOutputBlock + 256);
  return Con;
}

void WriteText(Console& Con, std::string_view Text) {
  if (Con.Stopped) return;
  Con.Pending.append(Text.data(), Text.size());
  FlushIfFull(Con);
}

void WriteByte(Console& Con, char Byte) {
  if (Con.Stopped) return;
  Con.Pending.push_back(Byte);
  FlushIfFull(Con);
}

void WriteLineEnd(Console& Con) { WriteText(Con, "\r\n"); }

void WriteReal(Console& Con, long double X, int32_t Width, int32_t Decimals) {
  if (Con.Stopped) return;
  WriteFixed(Con.Pending, X, Width, Decimals);
  FlushIfFull(Con);
}

void FlushOutput(Console& Con) {
  if (Con.Stopped || Con.Pending.empty()) return;
  int Err = 0;
  if (!WriteAll(Con.Output, Con.Pending.data(), Con.Pending.size(), Err)) {
    FailConsole(Con, "cannot write to standard output", std::strerror(Err), false);
    return;
  }
  Con.Pending.clear();
}

LineRead ReadTextLine(Console& Con, std::string& Line) {
  Line.clear();
  if (Con.Stopped) return LineRead::Failure;
  bool ReadAny = false;
  for (;;) {
    const int C = PeekByte(Con);
    if (C == AtFailure) return LineRead::Failure;
    if (C == AtEndOfInput) return ReadAny ? LineRead::Line : LineRead::EndOfInput;
    ++Con.InPos;
    ReadAny = true;
    if (C == '\n') return LineRead::Line;
    if (C == '\r') {
      const int Next = PeekByte(Con);
      if (Next == AtFailure) return LineRead::Failure;
      if (Next == '\n') {
        ++Con.InPos;
        return LineRead::Line;
      }
      continue;  // a carriage return on its own is dropped
    }
    if (C == 26) {
      // End of text: the rest of the line, up to and including its line
      // feed, is discarded.
      for (;;) {
        const int Rest = PeekByte(Con);
        if (Rest == AtFailure) return LineRead::Failure;
        if (Rest == AtEndOfInput) return LineRead::Line;
        ++Con.InPos;
        if (Rest == '\n') return LineRead::Line;
      }
    }
    if (Line.size() == ConsoleLineLimit) {
      FailConsole(Con, "cannot read standard input", "a line is longer than 1048576 bytes", true);
      return LineRead::Failure;
    }
    Line.push_back(static_cast<char>(C));
  }
}

void StopConsole(Console& Con) {
  if (Con.Stopped) return;
  Con.Stopped = true;
  Con.ExitCode = 0;
}
