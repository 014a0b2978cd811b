// The standard streams as byte sources and sinks, and the loop that hands a
// whole buffer to a sink.

#include "common/byte_io.h"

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

ByteSource StandardInput() { return ByteSource{ReadFd, &StandardInputId}; }
ByteSink StandardOutput() { return ByteSink{WriteFd, &StandardOutputId}; }
ByteSink StandardError() { return ByteSink{WriteFd, &StandardErrorId}; }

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
