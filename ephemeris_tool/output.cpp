// The output of sunpole-ephemeris: the writer that hands the rows or the
// page on in blocks and turns a failed write into its exit code, the error
// line, and the file of -o, written beside its target and renamed over it
// once complete.

#include "tool_internal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

void Flush(Writer& W) {
  if (W.Failed != 0 || W.Pending.empty()) return;
  int Error = 0;
  if (!WriteAll(W.Sink, W.Pending.data(), W.Pending.size(), Error)) W.Failed = Error;
  W.Pending.clear();
}

void FlushIfFull(Writer& W) {
  if (W.Pending.size() >= OutputBlock) Flush(W);
}

int Finish(Writer& W, const ToolStreams& Streams) {
  Flush(W);
  if (W.Failed == 0) return ExitSuccess;
  if (W.Pipe && W.Failed == EPIPE) return ExitBrokenPipe;
  ReportError(Streams.Error, ToolName, W.Where, std::string("cannot write: ") + std::strerror(W.Failed));
  return ExitWriteFailure;
}

bool ExistingFileRefusesWriting(const std::string& Target, int& Error) {
  Error = 0;
#ifdef _WIN32
  if (_access(Target.c_str(), 0) != 0) return false;
  Error = -1;
  if (_access(Target.c_str(), 2) == 0) return false;
#else
  if (access(Target.c_str(), F_OK) != 0) return false;
  Error = -1;
  if (access(Target.c_str(), W_OK) == 0) return false;
#endif
  Error = errno;
  return true;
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

OutputTarget OutputTargetOf(const std::string& Target) {
  OutputTarget T;
  T.File = Target;
#ifndef _WIN32
  struct stat Found;
  if (stat(Target.c_str(), &Found) != 0) return T;
  if (!S_ISREG(Found.st_mode)) {
    T.InPlace = true;
    return T;
  }
  struct stat Link;
  if (lstat(Target.c_str(), &Link) == 0 && S_ISLNK(Link.st_mode)) {
    if (char* Resolved = realpath(Target.c_str(), nullptr)) {
      T.File = Resolved;
      std::free(Resolved);
    }
  }
#endif
  return T;
}

int OpenInPlace(const std::string& Target) {
#ifdef _WIN32
  return _open(Target.c_str(), _O_WRONLY | _O_BINARY);
#else
  return open(Target.c_str(), O_WRONLY | O_TRUNC);
#endif
}

bool RenameOver(const std::string& From, const std::string& To) {
#ifdef _WIN32
  return MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(From.c_str(), To.c_str()) == 0;
#endif
}
