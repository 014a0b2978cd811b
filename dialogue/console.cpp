// The console: buffered output to a byte sink, line input from a byte source,
// and the stop state that a failed read or write leaves behind.

#include "dialogue/console.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dialogue/number_text.h"

namespace {

#ifdef _WIN32
// The standard streams are the process's standard handles, read and written
// with ReadFile and WriteFile.  The C runtime's descriptors are not used, so
// its text mode never applies: no CR is added before a LF, and the byte 26
// is data, handled by the console's own rules.
DWORD StandardInputId = STD_INPUT_HANDLE;
DWORD StandardOutputId = STD_OUTPUT_HANDLE;
DWORD StandardErrorId = STD_ERROR_HANDLE;

// At most this many bytes per ReadFile or WriteFile; a console handle may
// refuse larger transfers.  A short count is continued by the console.
constexpr DWORD MaxTransfer = 32768;

// The errno value for a Windows error code of a failed read or write, so
// that the report reads as on other systems: a pipe without a reader or
// writer is EPIPE, a full disk ENOSPC, a missing handle or one not open for
// the transfer EBADF, a handle that takes no reads or writes at all (such
// as a directory) EISDIR; anything else is EIO.
int ErrnoOfWindowsError(DWORD Code) {
  switch (Code) {
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_INVALID_HANDLE:
    case ERROR_ACCESS_DENIED:
      return EBADF;
    case ERROR_INVALID_FUNCTION:
      return EISDIR;
    default:
      return EIO;
  }
}

// The standard handle of Context (a DWORD handle id), or nullptr with Error
// set to EBADF when the process has none.
HANDLE StandardHandle(void* Context, int& Error) {
  const HANDLE H = GetStdHandle(*static_cast<DWORD*>(Context));
  if (H == nullptr || H == INVALID_HANDLE_VALUE) {
    Error = EBADF;
    return nullptr;
  }
  return H;
}

std::ptrdiff_t ReadFd(void* Context, char* Buffer, std::size_t Size, int& Error) {
  const HANDLE H = StandardHandle(Context, Error);
  if (H == nullptr) return -1;
  DWORD Got = 0;
  if (!ReadFile(H, Buffer, static_cast<DWORD>(std::min<std::size_t>(Size, MaxTransfer)), &Got,
                nullptr)) {
    Error = ErrnoOfWindowsError(GetLastError());
    return -1;
  }
  return static_cast<std::ptrdiff_t>(Got);
}

std::ptrdiff_t WriteFd(void* Context, const char* Data, std::size_t Size, int& Error) {
  const HANDLE H = StandardHandle(Context, Error);
  if (H == nullptr) return -1;
  DWORD Put = 0;
  if (!WriteFile(H, Data, static_cast<DWORD>(std::min<std::size_t>(Size, MaxTransfer)), &Put,
                 nullptr)) {
    Error = ErrnoOfWindowsError(GetLastError());
    return -1;
  }
  return static_cast<std::ptrdiff_t>(Put);
}
#else
// File descriptors of the standard streams, as contexts of the sources and
// sinks below.
int StandardInputId = 0;
int StandardOutputId = 1;
int StandardErrorId = 2;

std::ptrdiff_t ReadFd(void* Context, char* Buffer, std::size_t Size, int& Error) {
  const ssize_t N = ::read(*static_cast<int*>(Context), Buffer, Size);
  if (N < 0) Error = errno;
  return N;
}

std::ptrdiff_t WriteFd(void* Context, const char* Data, std::size_t Size, int& Error) {
  const ssize_t N = ::write(*static_cast<int*>(Context), Data, Size);
  if (N < 0) Error = errno;
  return N;
}
#endif

// Stops the console with exit code 1 and reports What with the system's
// text for Error as one line on the error sink.  The pending output is
// handed to the output sink first when FlushFirst is set (after a failed
// read); after a failed write it is dropped, as the sink took no more.
void FailConsole(Console& Con, const char* What, int Error, bool FlushFirst) {
  if (Con.Stopped) return;
  Con.Stopped = true;
  Con.ExitCode = 1;
  if (FlushFirst) {
    int Ignored = 0;
    WriteAll(Con.Output, Con.Pending.data(), Con.Pending.size(), Ignored);
  }
  Con.Pending.clear();
  std::string Message = "sunpole: ";
  Message += What;
  Message += ": ";
  Message += std::strerror(Error);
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
    FailConsole(Con, "cannot read standard input", Err, true);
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

bool WriteAll(const ByteSink& Sink, const char* Data, std::size_t Size, int& Error) {
  while (Size > 0) {
    int Err = 0;
    const std::ptrdiff_t N = Sink.Write(Sink.Context, Data, Size, Err);
    if (N < 0) {
      if (Err == EINTR) continue;
      Error = Err;
      return false;
    }
    if (N == 0) {
      Error = EIO;
      return false;
    }
    const std::size_t Taken = std::min(static_cast<std::size_t>(N), Size);
    Data += Taken;
    Size -= Taken;
  }
  return true;
}

Console OpenConsole(ByteSource Input, ByteSink Output, ByteSink ErrorOutput) {
  Console Con;
  Con.Input = Input;
  Con.Output = Output;
  Con.ErrorOutput = ErrorOutput;
  Con.Pending.reserve(ConsoleOutputBlock + 256);
  return Con;
}

ByteSource StandardInput() { return ByteSource{ReadFd, &StandardInputId}; }
ByteSink StandardOutput() { return ByteSink{WriteFd, &StandardOutputId}; }
ByteSink StandardError() { return ByteSink{WriteFd, &StandardErrorId}; }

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
    FailConsole(Con, "cannot write to standard output", Err, false);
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
    Line.push_back(static_cast<char>(C));
  }
}

void StopConsole(Console& Con) {
  if (Con.Stopped) return;
  Con.Stopped = true;
  Con.ExitCode = 0;
}
