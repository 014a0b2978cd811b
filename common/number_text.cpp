#include "common/number_text.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <string>

// WebAssembly's long double, the 128-bit IEEE format, carries more: its
// values are read to their leading 64 bits, as the x87's are.
#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit extended format");
#else
static_assert(std::numeric_limits<long double>::digits >= 64,
              "long double must hold at least a 64-bit significand");
#endif
static_assert(std::numeric_limits<long double>::max_exponent == 16384);

namespace {

__extension__ typedef unsigned __int128 Uint128;

// Powers of ten that fit in 64 bits, 10^0 .. 10^19.
// clang-format off
inline constexpr uint64_t PowerOfTenU64[] = {
  1ull,                  10ull,                  100ull,
  1000ull,               10000ull,               100000ull,
  1000000ull,            10000000ull,            100000000ull,
  1000000000ull,         10000000000ull,         100000000000ull,
  1000000000000ull,      10000000000000ull,      100000000000000ull,
  1000000000000000ull,   10000000000000000ull,   100000000000000000ull,
  1000000000000000000ull, 10000000000000000000ull,
};
// clang-format on
static_assert(std::size(PowerOfTenU64) == 20);

// 5^27, the highest power of five below 2^64.
constexpr uint64_t FiveToThe27 = 7450580596923828125ull;

// Largest n for which 10^n is below the largest finite extended value.
constexpr int64_t MaxFinitePowerOfTen = 4932;

// A natural number in base 2^64, least significant limb first, large enough
// for the integer m * 2^e of any finite extended value (at most 16384 bits)
// and for 5^4932 (11451 bits).
constexpr int32_t BigLimbCount = 258;
struct BigNatural {
  uint64_t Limb[BigLimbCount];
  int32_t Size;  // limbs in use; the top one is non-zero, none for zero
};

// N := N * F.
void MultiplySmall(BigNatural& N, uint64_t F) {
  Uint128 Carry = 0;
  for (int32_t I = 0; I < N.Size; ++I) {
    Carry += static_cast<Uint128>(N.Limb[I]) * F;
    N.Limb[I] = static_cast<uint64_t>(Carry);
    Carry >>= 64;
  }
  if (Carry != 0) N.Limb[N.Size++] = static_cast<uint64_t>(Carry);
}

// N := floor(N / D), D > 0.
void DivideSmall(BigNatural& N, uint64_t D) {
  Uint128 Remainder = 0;
  for (int32_t I = N.Size - 1; I >= 0; --I) {
    Remainder = (Remainder << 64) | N.Limb[I];
    N.Limb[I] = static_cast<uint64_t>(Remainder / D);
    Remainder %= D;
  }
  while (N.Size > 0 && N.Limb[N.Size - 1] == 0) --N.Size;
}

// Bit I of N (0 for bits above the top).
bool BitOf(const BigNatural& N, int64_t I) {
  const int64_t L = I / 64;
  if (L >= N.Size) return false;
  return ((N.Limb[L] >> (I % 64)) & 1u) != 0;
}

// True when any of the bits 0 .. Count-1 of N is set.
bool AnyLowBit(const BigNatural& N, int64_t Count) {
  const int64_t Full = Count / 64;
  for (int64_t L = 0; L < Full && L < N.Size; ++L) {
    if (N.Limb[L] != 0) return true;
  }
  const int64_t Rest = Count % 64;
  if (Rest == 0 || Full >= N.Size) return false;
  return (N.Limb[Full] & ((uint64_t{1} << Rest) - 1)) != 0;
}

// The 64 bits From .. From+63 of N.
uint64_t BitsFrom(const BigNatural& N, int64_t From) {
  const int64_t L = From / 64;
  const int32_t Shift = static_cast<int32_t>(From % 64);
  uint64_t Low = L < N.Size ? N.Limb[L] : 0;
  uint64_t High = L + 1 < N.Size ? N.Limb[L + 1] : 0;
  if (Shift == 0) return Low;
  return (Low >> Shift) | (High << (64 - Shift));
}


// 32-bit pattern as a signed number (two's complement), without relying on
// an implementation-defined conversion.
int32_t AsSigned(uint32_t U) {
  if (U <= 0x7FFFFFFFu) return static_cast<int32_t>(U);
  return static_cast<int32_t>(U - 0x80000000u) - 2147483647 - 1;
}

// 1-based position of the byte at Index, limited to the 32-bit range.
int32_t PositionOf(std::size_t Index) {
  if (Index >= 0x7FFFFFFFu) return 0x7FFFFFFF;
  return static_cast<int32_t>(Index + 1);
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Value of a hexadecimal digit, or -1.
int32_t HexDigitValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// floor(M * 2^E / 10^D) for M * 2^E of at most 16384 bits, D >= 1; the
// quotient must fit in 128 bits.
Uint128 FloorDividedByPowerOfTen(uint64_t M, int32_t E, int64_t D) {
  BigNatural N;
  const int32_t Whole = E / 64;
  const int32_t Shift = E % 64;
  for (int32_t I = 0; I < Whole; ++I) N.Limb[I] = 0;
  N.Limb[Whole] = M << Shift;
  N.Limb[Whole + 1] = Shift == 0 ? 0 : M >> (64 - Shift);
  N.Size = Whole + 2;
  while (N.Size > 0 && N.Limb[N.Size - 1] == 0) --N.Size;
  // floor(floor(N / a) / b) = floor(N / (a * b)) for naturals
  for (; D >= 19; D -= 19) DivideSmall(N, PowerOfTenU64[19]);
  if (D > 0) DivideSmall(N, PowerOfTenU64[D]);
  Uint128 T = 0;
  if (N.Size > 0) T = N.Limb[0];
  if (N.Size > 1) T |= static_cast<Uint128>(N.Limb[1]) << 64;
  return T;
}

// Rounds a finite magnitude A >= 0 to nearest at 18 significant decimal
// digits (at 17 decimal places when A < 10), a tie rounding up.
//
// Given:    A  extended  finite, 0 or more
// Returned: R  uint64    the rounded digits, at most 10^18
//           Q  int32     decimal exponent of the last digit: A ~ R * 10^Q,
//                        -17 when A < 10, else (integer digits of A) - 18
//
// A = M * 2^Ex exactly with a 64-bit M; the 19 leading digits (18 decimals
// below 10) are the exact floor(A * 10^S) with S = 19 - digits, found with a
// 128-bit product when S >= 0 (every A below 10^19) and a long division of
// the integer A by 10^-S otherwise.
void RoundToEighteenDigits(long double A, uint64_t& R, int32_t& Q) {
  if (A == 0.0L) {
    R = 0;
    Q = -17;
    return;
  }
  int BinaryExponent = 0;
  const long double Fraction = std::frexp(A, &BinaryExponent);  // [0.5, 1)
  const uint64_t M = static_cast<uint64_t>(std::ldexp(Fraction, 64));
  const int32_t Ex = BinaryExponent - 64;
  const bool BelowTen = A < 10.0L;
  // A lies in [2^(BinaryExponent-1), 2^BinaryExponent); Digits starts as the
  // digit count of the lower end, (BinaryExponent-1) * log10(2) rounded
  // down plus one, which is the true count or one less.
  int32_t Digits = 1;
  if (!BelowTen) {
    Digits = static_cast<int32_t>(
                 (static_cast<int64_t>(BinaryExponent - 1) * 1292913986) >> 32) + 1;
  }
  const int32_t S = BelowTen ? 18 : 19 - Digits;
  Uint128 T = 0;
  if (S >= 0) {
    const Uint128 P = static_cast<Uint128>(M) * PowerOfTenU64[S];  // < 2^124
    if (Ex >= 0) {
      T = P << Ex;  // here A < 10^20, so T < 10^20
    } else if (Ex > -128) {
      T = P >> -Ex;
    }
  } else {
    T = FloorDividedByPowerOfTen(M, Ex, -static_cast<int64_t>(S));
  }
  if (!BelowTen) {
    const Uint128 Limit = PowerOfTenU64[19];
    while (T >= Limit) {
      T /= 10;
      ++Digits;
    }
  }
  const uint64_t Leading = static_cast<uint64_t>(T);
  R = Leading / 10 + (Leading % 10 >= 5 ? 1 : 0);
  Q = (BelowTen ? 1 : Digits) - 18;
}

// Appends Count blanks when Count > 0.
void AppendBlanks(std::string& Out, int64_t Count) {
  if (Count > 0) Out.append(static_cast<std::size_t>(Count), ' ');
}

}  // namespace

uint64_t PowerOfTenInteger(int32_t N) { return PowerOfTenU64[N]; }

void AppendUnsigned(std::string& Out, uint64_t Value, int32_t MinDigits) {
  char Buffer[24];
  int32_t Length = 0;
  do {
    Buffer[Length++] = static_cast<char>('0' + Value % 10);
    Value /= 10;
  } while (Value != 0);
  for (int32_t K = Length; K < MinDigits; ++K) Out.push_back('0');
  while (Length > 0) Out.push_back(Buffer[--Length]);
}

// 10^N = 5^N * 2^N: the odd factor 5^N is formed exactly and rounded once
// to 64 bits; the power of two is then exact.
long double PowerOfTen(int64_t N) {
  if (N > MaxFinitePowerOfTen) return std::numeric_limits<long double>::infinity();
  BigNatural P;
  P.Limb[0] = 1;
  P.Size = 1;
  int64_t Left = N;
  for (; Left >= 27; Left -= 27) MultiplySmall(P, FiveToThe27);
  if (Left > 0) {
    uint64_t Factor = 1;
    for (; Left > 0; --Left) Factor *= 5u;
    MultiplySmall(P, Factor);
  }
  const uint64_t Top = P.Limb[P.Size - 1];
  const int64_t Bits = 64 * static_cast<int64_t>(P.Size - 1) + (64 - __builtin_clzll(Top));
  uint64_t Significand = P.Limb[0];
  int64_t Shift = 0;
  if (Bits > 64) {
    Shift = Bits - 64;
    Significand = BitsFrom(P, Shift);
    const bool Half = BitOf(P, Shift - 1);
    const bool Below = AnyLowBit(P, Shift - 1);
    if (Half && (Below || (Significand & 1u) != 0)) {
      ++Significand;
      if (Significand == 0) {
        Significand = uint64_t{1} << 63;
        ++Shift;
      }
    }
  }
  return std::ldexp(static_cast<long double>(Significand), static_cast<int>(Shift + N));
}

void ParseInteger(const std::string& Text, int32_t& Value, int32_t& ErrorPos) {
  const std::size_t Length = Text.size();
  std::size_t I = 0;
  while (I < Length && Text[I] == ' ') ++I;
  bool Minus = false;
  if (I < Length && (Text[I] == '+' || Text[I] == '-')) {
    Minus = Text[I] == '-';
    ++I;
  }
  bool Hex = false;
  if (I < Length && (Text[I] == '$' || Text[I] == 'x' || Text[I] == 'X')) {
    Hex = true;
    I += 1;
  } else if (I + 1 < Length && Text[I] == '0' && (Text[I + 1] == 'x' || Text[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  }
  uint32_t Magnitude = 0;
  if (I == Length) {  // no digit at all
    Value = 0;
    ErrorPos = PositionOf(I);
    return;
  }
  for (; I < Length; ++I) {
    if (Hex) {
      const int32_t Digit = HexDigitValue(Text[I]);
      if (Digit < 0 || Magnitude > 0x0FFFFFFFu) break;
      Magnitude = Magnitude * 16u + static_cast<uint32_t>(Digit);
    } else {
      if (!IsDigit(Text[I]) || Magnitude > 214748364u) break;
      Magnitude = Magnitude * 10u + static_cast<uint32_t>(Text[I] - '0');
    }
  }
  if (I < Length) {  // a bad byte: the digits before it, without the sign
    Value = AsSigned(Magnitude);
    ErrorPos = PositionOf(I);
    return;
  }
  const uint32_t Signed = Minus ? 0u - Magnitude : Magnitude;
  Value = AsSigned(Signed);
  const uint32_t Limit = Minus ? 2147483648u : 2147483647u;
  ErrorPos = (!Hex && Magnitude > Limit) ? PositionOf(Length) : 0;
}

void ParseReal(const std::string& Text, long double& Value, int32_t& ErrorPos) {
  const std::size_t Length = Text.size();
  std::size_t I = 0;
  long double Number = 0.0L;
  auto Fail = [&](std::size_t At) {
    Value = Number;
    ErrorPos = PositionOf(At);
  };
  while (I < Length && Text[I] == ' ') ++I;
  bool Minus = false;
  if (I < Length && (Text[I] == '+' || Text[I] == '-')) {
    Minus = Text[I] == '-';
    ++I;
  }
  if (I == Length) return Fail(I);
  int64_t Decimals = 0;
  for (; I < Length && IsDigit(Text[I]); ++I) {
    Number = Number * 10.0L + static_cast<long double>(Text[I] - '0');
  }
  if (I < Length && Text[I] == '.') {
    for (++I; I < Length && IsDigit(Text[I]); ++I) {
      Number = Number * 10.0L + static_cast<long double>(Text[I] - '0');
      ++Decimals;
    }
  }
  uint32_t Exponent = 0;  // wraps modulo 2^32
  if (I < Length && (Text[I] == 'E' || Text[I] == 'e')) {
    ++I;
    bool ExponentMinus = false;
    if (I < Length && (Text[I] == '+' || Text[I] == '-')) {
      ExponentMinus = Text[I] == '-';
      ++I;
    }
    if (I == Length || !IsDigit(Text[I])) return Fail(I);
    for (; I < Length && IsDigit(Text[I]); ++I) {
      Exponent = Exponent * 10u + static_cast<uint32_t>(Text[I] - '0');
    }
    if (ExponentMinus) Exponent = 0u - Exponent;
  }
  if (I < Length) return Fail(I);
  const int64_t P = static_cast<int64_t>(AsSigned(Exponent)) - Decimals;
  if (P > 0) {
    Number = Number * PowerOfTen(P);
  } else if (P < 0) {
    Number = Number / PowerOfTen(-P);
  }
  Value = Minus ? -Number : Number;
  ErrorPos = 0;
}

void WriteFixed(std::string& Out, long double X, int32_t Width, int32_t Decimals) {
  if (!std::isfinite(X)) {
    const char* Text = std::isnan(X) ? "NAN" : (X < 0.0L ? "-INF" : "INF");
    const int64_t Length = static_cast<int64_t>(std::char_traits<char>::length(Text));
    AppendBlanks(Out, static_cast<int64_t>(Width) - Length);
    Out += Text;
    return;
  }
  const int64_t D = Decimals < 0 ? 0 : Decimals;
  const bool Negative = X < 0.0L;
  uint64_t R = 0;
  int32_t Q = 0;
  RoundToEighteenDigits(std::fabs(X), R, Q);

  // Half up to D decimals: R * 10^Q becomes R * 10^(Q + D) units of 10^-D.
  int64_t Zeros = 0;  // zeros after the digits of R
  const int64_t Drop = -D - static_cast<int64_t>(Q);  // at most 17
  if (Drop > 0) {
    const uint64_t Below = PowerOfTenU64[Drop - 1];
    const uint64_t FirstDropped = (R / Below) % 10;
    R = R / Below / 10 + (FirstDropped >= 5 ? 1 : 0);
  } else {
    Zeros = -Drop;
  }

  char Buffer[20];
  int32_t Length = 0;
  do {
    Buffer[Length++] = static_cast<char>('0' + R % 10);
    R /= 10;
  } while (R != 0);
  char Digits[20];
  for (int32_t I = 0; I < Length; ++I) Digits[I] = Buffer[Length - 1 - I];

  // The digit string: Lead zeros, the digits of R, Zeros zeros; the last D
  // of them are the decimals, and at least one stays for the integer part.
  const int64_t Significant = Length + Zeros;
  const int64_t Lead = Significant <= D ? D + 1 - Significant : 0;
  const int64_t Total = Lead + Significant;
  const int64_t TextLength = (Negative ? 1 : 0) + Total + 1;
  AppendBlanks(Out, static_cast<int64_t>(Width) - TextLength);
  if (Negative) Out += '-';
  auto AppendRange = [&](int64_t From, int64_t To) {
    // [0, Lead) zeros, [Lead, Lead + Length) digits, the rest zeros
    const int64_t ZeroEnd = To < Lead ? To : Lead;
    if (From < ZeroEnd) Out.append(static_cast<std::size_t>(ZeroEnd - From), '0');
    const int64_t DigitFrom = From > Lead ? From : Lead;
    const int64_t DigitTo = To < Lead + Length ? To : Lead + Length;
    if (DigitFrom < DigitTo) {
      Out.append(Digits + (DigitFrom - Lead), static_cast<std::size_t>(DigitTo - DigitFrom));
    }
    const int64_t TailFrom = From > Lead + Length ? From : Lead + Length;
    if (TailFrom < To) Out.append(static_cast<std::size_t>(To - TailFrom), '0');
  };
  AppendRange(0, Total - D);
  Out += '.';
  AppendRange(Total - D, Total);
}
