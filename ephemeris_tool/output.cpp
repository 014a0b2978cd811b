// The output of sunpole-ephemeris: the writer that hands the rows or the
// page on in blocks and turns a failed write into its exit code, the error
// line, and the file of -o, written beside its target and renamed over it
// once complete (or copied into it, where a rename would part the target
// from its other names or its owner), or removed when the run fails or a
// signal ends it (kept only where a failed copy has touched the target).

#include "tool_internal.h"

#include <cerrno>
#include <climits>
#include <csignal>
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
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// SIGINT, SIGTERM and SIGHUP blocked for the life of the guard (on
// Windows, nothing).
class TerminatingSignalsBlocked {
 public:
#ifdef _WIN32
  TerminatingSignalsBlocked() {}
#else
  TerminatingSignalsBlocked() {
    sigset_t Block;
    sigemptyset(&Block);
    sigaddset(&Block, SIGINT);
    sigaddset(&Block, SIGTERM);
    sigaddset(&Block, SIGHUP);
    sigprocmask(SIG_BLOCK, &Block, &Saved);
  }
  ~TerminatingSignalsBlocked() {
    const int Error = errno;
    sigprocmask(SIG_SETMASK, &Saved, nullptr);
    errno = Error;
  }

 private:
  sigset_t Saved;
#endif
};

#ifndef _WIN32
// The temporary file being written, for the signal handler: its name, and
// whether it exists.  Both change only with the terminating signals
// blocked.
constexpr std::size_t TemporaryNameSize = PATH_MAX + 1;
char TemporaryName[TemporaryNameSize];
volatile std::sig_atomic_t TemporaryNoted = 0;
#endif

}  // namespace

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
  const std::string Pattern = Folder + "." + Base + ".XXXXXX";
  if (Pattern.size() >= TemporaryNameSize) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int Fd = -1;
  {
    const TerminatingSignalsBlocked Blocked;
    std::memcpy(TemporaryName, Pattern.c_str(), Pattern.size() + 1);
    Fd = mkstemp(TemporaryName);
    if (Fd >= 0) TemporaryNoted = 1;
  }
  Path = TemporaryName;
  if (Fd < 0) return Fd;
  // The owner, group and permissions of the file replaced, or the
  // permissions of a new file.  Taking the owner needs the privilege to
  // give files away; where it fails, RenameOver copies instead, and the
  // temporary file, this user's own, takes the permissions without the
  // set-user-ID, set-group-ID and sticky bits.  The mode is set after the
  // owner, which may clear the set-user-ID bits.
  struct stat Old;
  mode_t Mode = 0;
  if (stat(Target.c_str(), &Old) == 0) {
    Mode = Old.st_mode & 07777;
    if (fchown(Fd, Old.st_uid, Old.st_gid) != 0) Mode &= 0777;
  } else {
    const mode_t Mask = umask(0);
    umask(Mask);
    Mode = 0666 & ~Mask;
  }
  if (fchmod(Fd, Mode) != 0) {
    const int Error = errno;
    close(Fd);
    RemoveTemporary(Path);
    errno = Error;
    return -1;
  }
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

#ifndef _WIN32
namespace {

// The digits of Text as a descriptor number: true with N for 1 to 9
// decimal digits and nothing else.
bool DigitsOf(const std::string& Text, int& N) {
  if (Text.empty() || Text.size() > 9) return false;
  N = 0;
  for (const char C : Text) {
    if (C < '0' || C > '9') return false;
    N = N * 10 + (C - '0');
  }
  return true;
}

// Whether Path names a file descriptor of this process in the forms of the
// system: /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, and
// /proc/P/fd/N or /proc/P/task/T/fd/N with P self, thread-self or this
// process's number.  Returned: true with the descriptor in Fd.
bool DescriptorNamed(const std::string& Path, int& Fd) {
  const char* const Standard[] = {"/dev/stdin", "/dev/stdout", "/dev/stderr"};
  for (int N = 0; N < 3; ++N) {
    if (Path == Standard[N]) {
      Fd = N;
      return true;
    }
  }
  const std::size_t Slash = Path.find_last_of('/');
  if (Slash == std::string::npos || !DigitsOf(Path.substr(Slash + 1), Fd)) return false;
  const std::string Folder = Path.substr(0, Slash);
  if (Folder == "/dev/fd" || Folder == "/proc/self/fd" || Folder == "/proc/thread-self/fd") return true;
  const std::string Own = "/proc/" + std::to_string(getpid());
  if (Folder == Own + "/fd") return true;
  const std::string Task = Own + "/task/";
  if (Folder.compare(0, Task.size(), Task) != 0 || Folder.size() < Task.size() + 3) return false;
  int Thread = 0;
  return Folder.compare(Folder.size() - 3, 3, "/fd") == 0 &&
         DigitsOf(Folder.substr(Task.size(), Folder.size() - 3 - Task.size()), Thread);
}

// Follows Target through its symbolic links, each folder on the way made
// canonical, until a name for a descriptor of this process turns up.
// Returned: true with the descriptor in Fd; false where the links end
// elsewhere, or in nothing.
bool LeadsToDescriptor(const std::string& Target, int& Fd) {
  std::string Path = Target;
  // As many links as the system follows in one name at most.
  for (int Hop = 0; Hop < 40; ++Hop) {
    if (DescriptorNamed(Path, Fd)) return true;
    const std::size_t Slash = Path.find_last_of('/');
    const std::string Folder = Slash == std::string::npos ? "." : Slash == 0 ? "/" : Path.substr(0, Slash);
    const std::string Base = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
    char* Canonical = realpath(Folder.c_str(), nullptr);
    if (Canonical == nullptr) return false;
    const std::string Where = std::string(Canonical) == "/" ? std::string() : std::string(Canonical);
    std::free(Canonical);
    const std::string Joined = Where + "/" + Base;
    if (DescriptorNamed(Joined, Fd)) return true;
    struct stat Link;
    if (lstat(Joined.c_str(), &Link) != 0 || !S_ISLNK(Link.st_mode)) return false;
    std::string Text(PATH_MAX, '\0');
    const ssize_t N = readlink(Joined.c_str(), Text.data(), Text.size());
    if (N <= 0 || static_cast<std::size_t>(N) >= Text.size()) return false;
    Text.resize(static_cast<std::size_t>(N));
    Path = Text[0] == '/' ? Text : Where + "/" + Text;
  }
  return false;
}

}  // namespace
#endif

OutputTarget OutputTargetOf(const std::string& Target) {
  OutputTarget T;
  T.File = Target;
#ifndef _WIN32
  int Fd = -1;
  if (LeadsToDescriptor(Target, Fd)) {
    if (fcntl(Fd, F_GETFL) < 0) {
      T.Refusal = std::strerror(EBADF);
    } else {
      T.InPlace = true;
      T.Descriptor = Fd;
    }
    return T;
  }
  struct stat Link;
  if (lstat(Target.c_str(), &Link) != 0) return T;  // a new file, or the error of its creation
  const bool IsLink = S_ISLNK(Link.st_mode);
  struct stat Found;
  if (stat(Target.c_str(), &Found) != 0) {
    T.Refusal = errno == ENOENT && IsLink ? "symbolic link to a missing file" : std::strerror(errno);
    return T;
  }
  if (!S_ISREG(Found.st_mode)) {
    T.InPlace = true;
    return T;
  }
  if (IsLink) {
    if (char* Resolved = realpath(Target.c_str(), nullptr)) {
      T.File = Resolved;
      std::free(Resolved);
    }
  }
  // A file this user may not write is not replaced either, though its
  // folder would allow a rename over it: as the shell's > does, the run is
  // refused before anything is written.
  if (access(T.File.c_str(), W_OK) != 0) T.Refusal = std::strerror(errno);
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

#ifndef _WIN32
namespace {

// The bytes of the file From written over those of the regular file open
// on Out, which is cut to them; the file keeps its names, owner and
// permissions.  The space is reserved first, so that a full disk or quota
// refuses the copy before a byte of the file has changed (where the
// filesystem cannot reserve, the copy goes on without).
//
// Returned: Placed::Done; Placed::Untouched with errno set when the file
// is as it was; Placed::Kept with errno set when it may be part written.
Placed CopyInto(const std::string& From, int Out) {
  const int In = open(From.c_str(), O_RDONLY | O_CLOEXEC);
  if (In < 0) return Placed::Untouched;
  struct stat Source, Before;
  if (fstat(In, &Source) != 0 || fstat(Out, &Before) != 0) {
    const int Error = errno;
    close(In);
    errno = Error;
    return Placed::Untouched;
  }
  const off_t Size = Source.st_size;
  const int Refused = Size > 0 ? posix_fallocate(Out, 0, Size) : 0;
  if (Refused != 0 && Refused != EOPNOTSUPP && Refused != EINVAL) {
    // Whatever part was reserved beyond the old end is given back.
    struct stat After;
    Placed Outcome = Placed::Untouched;
    if (fstat(Out, &After) != 0 ||
        (After.st_size != Before.st_size && ftruncate(Out, Before.st_size) != 0))
      Outcome = Placed::Kept;
    close(In);
    errno = Refused;
    return Outcome;
  }
  char Buffer[65536];
  int Error = 0;
  for (;;) {
    const ssize_t Got = read(In, Buffer, sizeof Buffer);
    if (Got < 0 && errno == EINTR) continue;
    if (Got <= 0) {
      if (Got < 0) Error = errno;
      break;
    }
    int Fd = Out;
    if (!WriteAll(ByteSink{WriteFd, &Fd}, Buffer, static_cast<std::size_t>(Got), Error)) break;
  }
  close(In);
  if (Error == 0 && ftruncate(Out, Size) != 0) Error = errno;
  errno = Error;
  return Error == 0 ? Placed::Done : Placed::Kept;
}

// The regular file To open for the copy, where the complete file From
// must be copied into it rather than renamed over it: To has more names
// than this one (hard links), which a rename would leave with the old
// bytes, or an owner or group that From could not take.  The name is
// opened once, without following a link and without waiting on a FIFO,
// and the descriptor must be the very regular file seen on the name.
//
// Returned: the descriptor, open for writing at offset 0; -1 with errno 0
// where the name is to be renamed over (one name, the same owner and
// group; nothing there any more, or no longer the regular file seen); -1
// with errno set where the file cannot be opened.
int CopyTarget(const std::string& From, const std::string& To) {
  struct stat Named, Temporary;
  if (lstat(To.c_str(), &Named) != 0 || !S_ISREG(Named.st_mode) ||
      stat(From.c_str(), &Temporary) != 0) {
    errno = 0;
    return -1;
  }
  const auto Copied = [&Temporary](const struct stat& Target) {
    return Target.st_nlink > 1 || Target.st_uid != Temporary.st_uid ||
           Target.st_gid != Temporary.st_gid;
  };
  if (!Copied(Named)) {
    errno = 0;
    return -1;
  }
  const int Fd = open(To.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (Fd < 0) {
    // Gone, a link now, or a FIFO without a reader.
    if (errno == ENOENT || errno == ELOOP || errno == ENXIO) errno = 0;
    return -1;
  }
  struct stat Opened;
  int Error = 0;
  if (fstat(Fd, &Opened) != 0) {
    Error = errno;
  } else if (S_ISREG(Opened.st_mode) && Opened.st_dev == Named.st_dev &&
             Opened.st_ino == Named.st_ino && Copied(Opened)) {
    const int Flags = fcntl(Fd, F_GETFL);
    if (Flags >= 0 && fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) == 0) return Fd;
    Error = errno;
  }
  close(Fd);
  errno = Error;
  return -1;
}

}  // namespace
#endif

Placed RenameOver(const std::string& From, const std::string& To) {
#ifdef _WIN32
  return MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_REPLACE_EXISTING) != 0 ? Placed::Done
                                                                               : Placed::Untouched;
#else
  const TerminatingSignalsBlocked Blocked;
  const int Out = CopyTarget(From, To);
  if (Out < 0) {
    if (errno != 0) return Placed::Untouched;
    if (std::rename(From.c_str(), To.c_str()) != 0) return Placed::Untouched;
    TemporaryNoted = 0;
    return Placed::Done;
  }
  Placed Outcome = CopyInto(From, Out);
  int Error = errno;
  if (close(Out) != 0 && Outcome == Placed::Done) {
    Error = errno;
    Outcome = Placed::Kept;
  }
  if (Outcome == Placed::Untouched) {
    errno = Error;
    return Outcome;
  }
  // The temporary file stays where the copy failed, with the only
  // complete rows; after a copy it goes.
  if (Outcome == Placed::Done && unlink(From.c_str()) != 0) {
    Error = errno;
    Outcome = Placed::DoneButLeft;
  }
  TemporaryNoted = 0;
  errno = Error;
  return Outcome;
#endif
}

void RemoveTemporary(const std::string& Path) {
  const TerminatingSignalsBlocked Blocked;
  std::remove(Path.c_str());
#ifndef _WIN32
  TemporaryNoted = 0;
#endif
}

void RemoveTemporaryAfterSignal() {
#ifndef _WIN32
  if (TemporaryNoted != 0) unlink(TemporaryName);
#endif
}
