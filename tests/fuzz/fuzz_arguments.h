#pragma once
// Pieces of the harnesses that feed a command line or lines: arguments cut
// from the fuzz input, and byte sources and sinks on strings.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "common/byte_io.h"

// The input cut at each NUL byte into at most Most arguments (the rest
// dropped); the empty input gives no argument.
inline std::vector<std::string> ArgumentsOf(const uint8_t* Data, std::size_t Size,
                                            std::size_t Most) {
  std::vector<std::string> Arguments;
  if (Size == 0) return Arguments;
  std::string Current;
  for (std::size_t K = 0; K < Size && Arguments.size() < Most; ++K) {
    if (Data[K] == 0) {
      Arguments.push_back(Current);
      Current.clear();
    } else {
      Current.push_back(static_cast<char>(Data[K]));
    }
  }
  if (Arguments.size() < Most) Arguments.push_back(Current);
  return Arguments;
}

// A sink that appends to a std::string.
inline std::ptrdiff_t AppendToString(void* Context, const char* Data, std::size_t Size, int&) {
  static_cast<std::string*>(Context)->append(Data, Size);
  return static_cast<std::ptrdiff_t>(Size);
}
inline ByteSink SinkInto(std::string& Text) { return ByteSink{AppendToString, &Text}; }

// A source that hands out a string in reads of at most 7 bytes, so that
// lines are split across reads.
struct StringSource {
  std::string Data;
  std::size_t Pos = 0;
};
inline std::ptrdiff_t ReadString(void* Context, char* Buffer, std::size_t Size, int&) {
  StringSource& S = *static_cast<StringSource*>(Context);
  std::size_t N = S.Data.size() - S.Pos;
  if (N > Size) N = Size;
  if (N > 7) N = 7;
  std::memcpy(Buffer, S.Data.data() + S.Pos, N);
  S.Pos += N;
  return static_cast<std::ptrdiff_t>(N);
}
inline ByteSource SourceFrom(StringSource& S) { return ByteSource{ReadString, &S}; }

// The text as an error line shows an argument: each control byte (below 32,
// and 127) as '?'.
inline std::string AsShownInALine(const std::string& Text) {
  std::string Shown;
  for (const char C : Text) {
    const unsigned char U = static_cast<unsigned char>(C);
    Shown.push_back(U < 32 || U == 127 ? '?' : C);
  }
  return Shown;
}
