// A library for LD_PRELOAD that makes every write(2) fail with EIO on a
// descriptor once posix_fallocate has reserved space on it: a disk that
// fails after the space of a copy was granted, for the test of -o copying
// into a file of several names.  Every other call goes to the C library.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

namespace {

int Reserved = -1;  // the descriptor that writes fail on, or -1

template <typename Function>
Function Next(const char* Name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, Name));
}

}  // namespace

extern "C" {

int posix_fallocate(int Fd, off_t Offset, off_t Length) {
  using Function = int (*)(int, off_t, off_t);
  static const Function Real = Next<Function>("posix_fallocate");
  const int Result = Real(Fd, Offset, Length);
  if (Result == 0) Reserved = Fd;
  return Result;
}

int posix_fallocate64(int Fd, off_t Offset, off_t Length) {
  using Function = int (*)(int, off_t, off_t);
  static const Function Real = Next<Function>("posix_fallocate64");
  const int Result = Real(Fd, Offset, Length);
  if (Result == 0) Reserved = Fd;
  return Result;
}

ssize_t write(int Fd, const void* Data, size_t Size) {
  using Function = ssize_t (*)(int, const void*, size_t);
  static const Function Real = Next<Function>("write");
  if (Fd == Reserved) {
    errno = EIO;
    return -1;
  }
  return Real(Fd, Data, Size);
}

}  // extern "C"
