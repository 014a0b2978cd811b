// Copies standard input to standard output as the bytes arrive, turning each
// byte 248 (the degree sign of the console code pages 437 and 850, which the
// hourly table writes) into the two bytes of the UTF-8 degree sign, C2 B0.
// Every other byte passes unchanged.
//
// It reads with read() and writes what it got at once, without waiting for a
// line end, so that a prompt reaches the terminal before the user types the
// answer.  Exit code 0 at the end of input, 1 on a read or write failure.

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace {

constexpr unsigned char OemDegreeSign = 248;
constexpr unsigned char Utf8DegreeSign[] = {0xC2, 0xB0};

// Writes Count bytes from Data to standard output; false on failure.
bool WriteAll(const unsigned char* Data, size_t Count) {
  while (Count > 0) {
    const ssize_t n = write(STDOUT_FILENO, Data, Count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    Data += n;
    Count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main() {
  unsigned char in[4096];
  unsigned char out[2 * sizeof in];
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, in, sizeof in);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    size_t k = 0;
    for (ssize_t i = 0; i < n; ++i) {
      if (in[i] == OemDegreeSign) {
        out[k++] = Utf8DegreeSign[0];
        out[k++] = Utf8DegreeSign[1];
      } else {
        out[k++] = in[i];
      }
    }
    if (!WriteAll(out, k)) return 1;
  }
}
