#pragma once
// Shared pieces of the fuzz harnesses: the check that aborts with a report,
// a reader that draws values from the fuzz input, and the exact decoding of
// an 80-bit extended value from its bytes.
//
// The harnesses run under libFuzzer (clang, sanitizers) and under the replay
// driver of the plain build alike; a failed check prints what failed and
// aborts, which both report as a crash.

#include <cinttypes>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

static_assert(std::numeric_limits<long double>::digits == 64,
              "the harnesses decode the 80-bit extended format");

[[noreturn]] inline void FuzzCheckFailed(const char* File, int Line, const char* Condition,
                                         const std::string& Detail) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n  %s\n", File, Line, Condition, Detail.c_str());
  std::fflush(stderr);
  std::abort();
}

// Aborts with the condition and Detail (a std::string expression, formed
// only when the check fails).
#define FUZZ_CHECK(Condition, Detail)                                            \
  do {                                                                           \
    if (!(Condition)) FuzzCheckFailed(__FILE__, __LINE__, #Condition, (Detail)); \
  } while (0)

// A text shown with every byte outside printable ASCII as \xNN, quoted.
inline std::string Shown(const std::string& Text) {
  std::string Out = "\"";
  for (const char C : Text) {
    const unsigned char U = static_cast<unsigned char>(C);
    if (U >= 32 && U < 127 && U != '"' && U != '\\') {
      Out += C;
    } else {
      char Buffer[8];
      std::snprintf(Buffer, sizeof Buffer, "\\x%02X", U);
      Out += Buffer;
    }
  }
  return Out + "\"";
}

// The sign, exponent field and significand of an extended value.
struct ExtendedParts {
  bool Negative;
  uint32_t Exponent;     // 15-bit biased exponent, 0..32767
  uint64_t Significand;  // 64 bits, the integer bit explicit (bit 63)
};

inline ExtendedParts PartsOf(long double X) {
  unsigned char Bytes[sizeof(long double)];
  std::memcpy(Bytes, &X, sizeof X);
  ExtendedParts P;
  std::memcpy(&P.Significand, Bytes, 8);
  const uint32_t High = static_cast<uint32_t>(Bytes[8]) | (static_cast<uint32_t>(Bytes[9]) << 8);
  P.Negative = (High & 0x8000u) != 0;
  P.Exponent = High & 0x7FFFu;
  return P;
}

// The extended value whose ten bytes (significand first, little-endian) are
// Bytes[0..9]; every pattern is reached, invalid encodings included.
inline long double ExtendedFromBytes(const uint8_t* Bytes) {
  unsigned char Full[sizeof(long double)] = {};
  std::memcpy(Full, Bytes, 10);
  long double X;
  std::memcpy(&X, Full, sizeof X);
  return X;
}

// The encodings that the x87 rejects as operands (an invalid operation with
// a NaN result): a non-zero exponent field without the integer bit
// (unnormals, pseudo-infinities, pseudo-NaNs).  Denormals and
// pseudo-denormals (exponent field 0) are valid operands.
inline bool IsInvalidEncoding(long double X) {
  const ExtendedParts P = PartsOf(X);
  return P.Exponent != 0 && (P.Significand >> 63) == 0;
}

// For a finite, validly encoded X: |X| = Significand * 2^BinaryScale exactly
// (denormals and pseudo-denormals both use the scale of exponent field 1).
inline int32_t BinaryScaleOf(const ExtendedParts& P) {
  const int32_t Field = P.Exponent == 0 ? 1 : static_cast<int32_t>(P.Exponent);
  return Field - 16383 - 63;
}

// The value with 21 significant digits and its bytes, for reports.
inline std::string Described(long double X) {
  const ExtendedParts P = PartsOf(X);
  char Buffer[96];
  std::snprintf(Buffer, sizeof Buffer, "%.21Lg [%c %04" PRIX32 " %016" PRIX64 "]", X,
                P.Negative ? '-' : '+', P.Exponent, P.Significand);
  return Buffer;
}

// Same bits, or both NaN.
inline bool SameExtended(long double A, long double B) {
  if (std::isnan(A) || std::isnan(B)) return std::isnan(A) && std::isnan(B);
  return A == B && std::signbit(A) == std::signbit(B);
}

// Draws values from the fuzz input front to back; past its end every byte
// is 0, so any input, the empty one included, gives values.
struct FuzzReader {
  const uint8_t* Data;
  std::size_t Size;
  std::size_t Pos = 0;

  uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
  uint32_t U32() {
    uint32_t V = 0;
    for (int I = 0; I < 4; ++I) V |= static_cast<uint32_t>(Byte()) << (8 * I);
    return V;
  }
  uint64_t U64() {
    const uint64_t Low = U32();
    return Low | (static_cast<uint64_t>(U32()) << 32);
  }
  // A value in 0..Bound-1 (Bound > 0).
  uint32_t Below(uint32_t Bound) { return U32() % Bound; }
  long double Extended() {
    uint8_t Bytes[10];
    for (uint8_t& B : Bytes) B = Byte();
    return ExtendedFromBytes(Bytes);
  }
};

// 32-bit pattern as a signed number (two's complement) without an
// implementation-defined conversion.
inline int32_t SignedOf(uint32_t U) {
  if (U <= 0x7FFFFFFFu) return static_cast<int32_t>(U);
  return static_cast<int32_t>(U - 0x80000000u) - 2147483647 - 1;
}
