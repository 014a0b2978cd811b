// Sine and cosine of an extended argument: exact reduction modulo pi/2 in
// integer arithmetic, then Taylor kernels in extended arithmetic with the
// leading terms carried in pairs of extended values.

#include "ephemeris/extended_trig.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "ephemeris/constants.h"
#include "ephemeris/two_over_pi.h"

namespace sunpole {

// The x87's 80-bit format is read and written bit by bit below.  Elsewhere
// (WebAssembly, where long double is the 128-bit IEEE format with a 113-bit
// significand) the same steps go through frexp and ldexp.
#if LDBL_MANT_DIG == 64
#define SUNPOLE_X87_EXTENDED 1
static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the 80-bit x87 extended format");
#else
static_assert(std::numeric_limits<long double>::digits >= 64,
              "long double must hold at least a 64-bit significand");
#endif

namespace {

// ---------------------------------------------------------------- pairs

// S + E = A + B exactly (S the rounded sum).
inline void TwoSum(long double A, long double B, long double& S, long double& E) {
  S = A + B;
  const long double BPart = S - A;
  const long double APart = S - BPart;
  E = (A - APart) + (B - BPart);
}

// H + L = A with H and L of at most 32 significant bits each.
inline void Split(long double A, long double& H, long double& L) {
  const long double C = 4294967297.0L * A;  // 2^32 + 1
  H = C - (C - A);
  L = A - H;
}

// P + E = A * B exactly (P the rounded product), barring underflow.
inline void TwoProduct(long double A, long double B, long double& P, long double& E) {
  P = A * B;
  long double AH, AL, BH, BL;
  Split(A, AH, AL);
  Split(B, BH, BL);
  E = ((AH * BH - P) + AH * BL + AL * BH) + AL * BL;
}

// ---------------------------------------------------------------- kernels

// -1/6 = MinusSixthHigh + MinusSixthLow; the high part is -1/6 rounded to
// 64 bits, 1/(3 * 2^66) below it, the low part that to 53 bits.
constexpr long double MinusSixthHigh = -0xA.AAAAAAAAAAAAAABp-6L;
constexpr long double MinusSixthLow = 0x1.5555555555555p-68L;
// 1/24 = TwentyFourthHigh + TwentyFourthLow, likewise.
constexpr long double TwentyFourthHigh = 0xA.AAAAAAAAAAAAAABp-8L;
constexpr long double TwentyFourthLow = -0x1.5555555555555p-70L;

// Taylor coefficients (-1)^k / (2k+1)! of the sine from x^5 and
// (-1)^k / (2k)! of the cosine from x^6.  Up to pi/4 the first term left
// out is below 2^-81 resp. 2^-86 of the result.  From x^11 resp. x^12 on
// the coefficients are rounded to 53 bits: those terms are below 2^-20 of
// the series' first, so that moves the series by less than 0.001 u (u =
// 2^-64) of its value; and a 53-bit constant loads as a double, where a
// full extended one takes the x87's slow 80-bit load.
constexpr long double Sin5 = 0.00833333333333333333333333333333L;
constexpr long double Sin7 = -0.000198412698412698412698412698413L;
constexpr long double Sin9 = 0.00000275573192239858906525573192240L;
constexpr long double Sin11 = -0x1.ae64567f544e4p-26L;  // -1/11!
constexpr long double Sin13 = 0x1.6124613a86d09p-33L;   //  1/13!
constexpr long double Sin15 = -0x1.ae7f3e733b81fp-41L;  // -1/15!
constexpr long double Sin17 = 0x1.952c77030ad4ap-49L;   //  1/17!
constexpr long double Sin19 = -0x1.2f49b46814157p-57L;  // -1/19!
constexpr long double Sin21 = 0x1.71b8ef6dcf572p-66L;   //  1/21!
constexpr long double Cos6 = -0.00138888888888888888888888888889L;
constexpr long double Cos8 = 0.0000248015873015873015873015873016L;
constexpr long double Cos10 = -2.75573192239858906525573192240E-7L;
constexpr long double Cos12 = 0x1.1eed8eff8d898p-29L;   //  1/12!
constexpr long double Cos14 = -0x1.93974a8c07c9dp-37L;  // -1/14!
constexpr long double Cos16 = 0x1.ae7f3e733b81fp-45L;   //  1/16!
constexpr long double Cos18 = -0x1.6827863b97d97p-53L;  // -1/18!
constexpr long double Cos20 = 0x1.e542ba4020225p-62L;   //  1/20!
constexpr long double Cos22 = -0x1.0ce396db7f853p-70L;  // -1/22!

// The pieces shared by the two kernels for Hi and Lo: Hi^2 = Z + ZError
// exactly.
struct Square {
  long double Z, ZError;
};

Square SquareOf(long double Hi) {
  Square Q;
  TwoProduct(Hi, Hi, Q.Z, Q.ZError);
  return Q;
}

// A kernel's result: the sum of two extended values Sum + Tail, the sine or
// cosine rounded to extended being Sum + Tail rounded, and the exact value
// within |Bound| of Sum + Tail (Bound of either sign).
struct Estimate {
  long double Sum, Tail, Bound;
};

// Whether every number within |Bound| of Sum + Tail rounds to the same
// extended value: then that is the exact result rounded to nearest.
// Rounding is monotonic, so the two ends of the interval decide; Bound
// carries a margin for the roundings of Tail - Bound and Tail + Bound.
[[maybe_unused]] __attribute__((always_inline)) inline bool Decided(const Estimate& E) {
  return E.Sum + (E.Tail - E.Bound) == E.Sum + (E.Tail + E.Bound);
}

// Rounding errors of the kernels, in units of u = 2^-64 (the x87's unit
// roundoff at 64 bits), relative to the one term of each kernel that is
// evaluated in plain extended arithmetic (see the kernels); and the bound
// of everything else, relative to the result.
constexpr long double SineTermError = 5.5L * 0x1p-64L;
constexpr long double CosineTermError = 14.0L * 0x1p-64L;
constexpr long double ResultError = 0x1p-100L;

// 1/24, -1/6 and 1/120 to 53 bits, for the terms of Lo, which are below
// 2^-63 of the result.
constexpr long double ShortTwentyFourth = 0x1.5555555555555p-5L;
constexpr long double ShortMinusSixth = -0x1.5555555555555p-3L;
constexpr long double ShortHundredTwentieth = 0x1.1111111111111p-7L;

// sin(Hi + Lo) for |Hi| <= pi/4 (a little more is harmless) and |Lo| below
// a unit in the last place of Hi:
//   Hi + Hi^3 * (-1/6) + Hi^3 * Hi^2 * (Sin5 + ...) + Lo * cos Hi,
// cos Hi as 1 - Hi^2/2 + Hi^4/24.  Hi^2, Hi^3 and Hi^3 * (-1/6) are formed
// exactly as pairs and summed exactly with Hi and the term Hi^5 * (Sin5 +
// ...) (Fifth, at most 0.0032 of the result).  Fifth itself is in plain
// extended arithmetic, its inputs' roundings undone to first order: within
// 4.1 u of its value (the coefficients, the 53-bit ones included, and the
// Horner sum 2.08 u, two products); the terms of Lo left out add 0.21 u of
// Fifth.  The rest, the small parts of the pairs summed in extended, the
// 53-bit constants in the terms of Lo, and the reduced argument's 128 bits,
// stay within 2^-110 of the result.
__attribute__((always_inline)) inline Estimate SineKernel(long double Hi, long double Lo, const Square& Q) {
  const long double Z = Q.Z;
  long double Cube, CubeError;
  TwoProduct(Hi, Z, Cube, CubeError);
  CubeError = CubeError + Hi * Q.ZError;  // Hi^3 = Cube + CubeError
  long double Third, ThirdError;
  TwoProduct(Cube, MinusSixthHigh, Third, ThirdError);
  ThirdError = ThirdError + Cube * MinusSixthLow + CubeError * MinusSixthHigh;
  const long double Rest =
      Sin5 + Z * (Sin7 + Z * (Sin9 + Z * (Sin11 + Z * (Sin13 + Z * (Sin15 + Z * (Sin17 +
             Z * (Sin19 + Z * Sin21)))))));
  const long double ZRest = Z * Rest;
  const long double Fifth = Cube * ZRest;
  // The roundings of Hi^3 and Hi^2 in Fifth, to first order.
  const long double FifthError = CubeError * ZRest + Cube * (Q.ZError * Rest);
  long double Sum, SumError;
  TwoSum(Hi, Third, Sum, SumError);
  long double Total, TotalError;
  TwoSum(Sum, Fifth, Total, TotalError);
  const long double LoTerm = Lo * (1.0L - Z * (0.5L - Z * ShortTwentyFourth));
  const long double Tail = (SumError + TotalError) + ((ThirdError + FifthError) + LoTerm);
  // Fifth and Total have the sign of Hi.
  return {Total, Tail, Fifth * SineTermError + Total * ResultError};
}

// cos(Hi + Lo) for the same Hi and Lo:
//   1 - Hi^2 / 2 + Hi^4 / 24 + Hi^4 * Hi^2 * (Cos6 + ...) - Lo * sin Hi,
// sin Hi as Hi * (1 - Hi^2/6 + Hi^4/120), with 1 - Hi^2 / 2 and Hi^4 / 24
// formed exactly as pairs.  In plain extended arithmetic: the term
// Hi^6 * (Cos6 + ...) (Sixth), within 8.06 u of its value (the 53-bit
// coefficients included), three additions into Small and one into the tail,
// each within u of Sixth, and the terms of Lo left out, within 0.23 u of
// Sixth: 12.3 u of Sixth in all, and 2^-110 of the result as for the sine.
__attribute__((always_inline)) inline Estimate CosineKernel(long double Hi, long double Lo, const Square& Q) {
  const long double Z = Q.Z;
  long double One, OneError;  // 1 - Z/2
  TwoSum(1.0L, -0.5L * Z, One, OneError);
  long double Fourth, FourthError;
  TwoProduct(Z, Z, Fourth, FourthError);
  FourthError = FourthError + 2.0L * Z * Q.ZError;  // Hi^4 = Fourth + FourthError
  long double Term, TermError;
  TwoProduct(Fourth, TwentyFourthHigh, Term, TermError);
  TermError = TermError + Fourth * TwentyFourthLow + FourthError * TwentyFourthHigh;
  const long double Rest =
      Cos6 + Z * (Cos8 + Z * (Cos10 + Z * (Cos12 + Z * (Cos14 + Z * (Cos16 + Z * (Cos18 +
             Z * (Cos20 + Z * Cos22)))))));
  const long double Sixth = Fourth * (Z * Rest);
  const long double LoTerm = Lo * (Hi * (1.0L + Z * (ShortMinusSixth + Z * ShortHundredTwentieth)));
  const long double Small = Sixth + TermError + (OneError - 0.5L * Q.ZError) - LoTerm;
  long double Sum, SumError;
  TwoSum(One, Term, Sum, SumError);
  // Sixth is negative, Sum positive.
  return {Sum, SumError + Small, Sixth * CosineTermError - Sum * ResultError};
}

// ---------------------------------------------------------------- reduction

// Significand * 2^Exponent as an extended value, exactly; the result must
// lie in the normal range.
long double ScaledBits(uint64_t Significand, int Exponent) {
  if (Significand == 0) return 0.0L;
#ifndef SUNPOLE_X87_EXTENDED
  return std::ldexp(static_cast<long double>(Significand), Exponent);
#else
  const int Shift = __builtin_clzll(Significand);
  const uint64_t Mantissa = Significand << Shift;
  const uint16_t Biased = static_cast<uint16_t>(Exponent - Shift + 63 + 16383);
  long double Value = 0.0L;
  unsigned char Bytes[sizeof(long double)] = {};
  std::memcpy(Bytes, &Mantissa, 8);
  std::memcpy(Bytes + 8, &Biased, 2);
  std::memcpy(&Value, Bytes, sizeof Value);
  return Value;
#endif
}

struct Reduced {
  unsigned Quadrant;  // N mod 4
  long double Hi, Lo; // R = Hi + Lo, |R| <= pi/4
};

// A = N*pi/2 + R for finite A > pi/4, the nearest N.
//
// A = M * 2^E with a 64-bit M.  Bits of 2/pi whose products with A are
// multiples of 4 are left out; the next 320 bits W give A * 2/pi mod 4 =
// M * W / 2^S with an error below 2^-254.  Its whole part gives N mod 4,
// its fraction F (rounded to the nearest whole N, so |F| <= 1/2) times pi/2
// gives R.  Even the A closest to a multiple of pi/2 leaves F well over a
// hundred significant bits, of which R keeps 128.
#ifdef SUNPOLE_X87_EXTENDED
Reduced ReduceLarge(long double A) {
  unsigned char Bytes[sizeof(long double)];
  std::memcpy(Bytes, &A, sizeof Bytes);
  uint64_t M;
  uint16_t SignAndExponent;
  std::memcpy(&M, Bytes, 8);
  std::memcpy(&SignAndExponent, Bytes + 8, 2);
  if ((M >> 63) == 0) {
    // An unnormal encoding: x87 arithmetic takes it as an invalid operand.
    return {0, std::numeric_limits<long double>::quiet_NaN(), 0.0L};
  }
  const int E = (SignAndExponent & 0x7FFF) - 16383 - 63;
#else
// A wider significand than 64 bits: A = M * 2^E + Rest with M its leading
// 64 bits, reduced as above, and Rest, below 2^-63 of A, added to the
// remainder at the end.
Reduced ReduceLarge(long double A) {
  int BinaryExponent = 0;
  const long double Fraction = std::frexp(A, &BinaryExponent);  // [0.5, 1)
  const uint64_t M = static_cast<uint64_t>(std::ldexp(Fraction, 64));
  const int E = BinaryExponent - 64;
  const long double Rest = A - std::ldexp(static_cast<long double>(M), E);
#endif
  const int First = E >= 2 ? E - 1 : 1;  // first bit of 2/pi used
  const int S = First + 319 - E;         // 318 .. 384

  // W: the bits First .. First + 319 of 2/pi, most significant word first.
  uint64_t W[5];
  const int Word = (First - 1) / 64;
  const int Offset = (First - 1) % 64;
  for (int J = 0; J < 5; ++J) {
    W[J] = TwoOverPiBits[Word + J] << Offset;
    if (Offset != 0) W[J] |= TwoOverPiBits[Word + J + 1] >> (64 - Offset);
  }
  // P = M * W, least significant word first.
  uint64_t P[6];
  unsigned __int128 Carry = 0;
  for (int K = 0; K < 5; ++K) {
    Carry += static_cast<unsigned __int128>(M) * W[4 - K];
    P[K] = static_cast<uint64_t>(Carry);
    Carry >>= 64;
  }
  P[5] = static_cast<uint64_t>(Carry);
  // G = P * 2^(384 - S): the fraction in G[0..5], the whole part above.
  const int Left = 384 - S;  // 0 .. 66
  const int WordShift = Left / 64;
  const int BitShift = Left % 64;
  uint64_t G[8] = {};
  for (int K = 0; K < 8; ++K) {
    const int From = K - WordShift;
    uint64_t Value = 0;
    if (From >= 0 && From < 6) Value = P[From] << BitShift;
    if (BitShift != 0 && From - 1 >= 0 && From - 1 < 6) Value |= P[From - 1] >> (64 - BitShift);
    G[K] = Value;
  }
  unsigned Quadrant = static_cast<unsigned>(G[6] & 3);
  bool Negative = false;
  if ((G[5] >> 63) != 0) {
    // F >= 1/2: take F - 1, negated to its magnitude 1 - F.
    Negative = true;
    Quadrant = (Quadrant + 1) & 3;
    unsigned __int128 Borrow = 1;
    for (int K = 0; K < 6; ++K) {
      Borrow += static_cast<uint64_t>(~G[K]);
      G[K] = static_cast<uint64_t>(Borrow);
      Borrow >>= 64;
    }
  }
  int Top = 5;
  while (Top >= 0 && G[Top] == 0) --Top;
#ifdef SUNPOLE_X87_EXTENDED
  if (Top < 0) return {Quadrant, 0.0L, 0.0L};
#else
  if (Top < 0) return {Quadrant, Rest, 0.0L};
#endif
  // The 128 bits of |F| from its leading one: |F| = H * 2^(-128 - Zeros).
  const int Lead = __builtin_clzll(G[Top]);
  const int Zeros = (5 - Top) * 64 + Lead;
  const auto At = [&G](int K) { return K >= 0 ? G[K] : uint64_t{0}; };
  const auto Window = [&](int K) {
    return Lead == 0 ? At(K) : (At(K) << Lead) | (At(K - 1) >> (64 - Lead));
  };
  const uint64_t H1 = Window(Top), H0 = Window(Top - 1);
  // H * pi/2: 256 bits, R[3] most significant.
  const unsigned __int128 LL = static_cast<unsigned __int128>(H0) * HalfPiLow;
  const unsigned __int128 LH = static_cast<unsigned __int128>(H0) * HalfPiHigh;
  const unsigned __int128 HL = static_cast<unsigned __int128>(H1) * HalfPiLow;
  const unsigned __int128 HH = static_cast<unsigned __int128>(H1) * HalfPiHigh;
  uint64_t R[4];
  R[0] = static_cast<uint64_t>(LL);
  unsigned __int128 Middle = (LL >> 64) + static_cast<uint64_t>(LH) + static_cast<uint64_t>(HL);
  R[1] = static_cast<uint64_t>(Middle);
  unsigned __int128 Upper = (Middle >> 64) + (LH >> 64) + (HL >> 64) + static_cast<uint64_t>(HH);
  R[2] = static_cast<uint64_t>(Upper);
  R[3] = static_cast<uint64_t>((Upper >> 64) + (HH >> 64));
  // R * 2^(-255 - Zeros) is the reduced argument; its top bit is 255 or 254.
  uint64_t High = R[3], Low = R[2];
  int Exponent = -127 - Zeros;  // of the low word
  if ((High >> 63) == 0) {
    High = (High << 1) | (Low >> 63);
    Low = (Low << 1) | (R[1] >> 63);
    Exponent -= 1;
  }
  long double Hi = ScaledBits(High, Exponent + 64);
  long double Lo = ScaledBits(Low, Exponent);
  if (Negative) {
    Hi = -Hi;
    Lo = -Lo;
  }
#ifndef SUNPOLE_X87_EXTENDED
  TwoSum(Hi, Lo + Rest, Hi, Lo);
#endif
  return {Quadrant, Hi, Lo};
}

constexpr long double QuarterPi = 0.785398163397448309615660845819875721L;
constexpr long double Tiny = 0x1p-32L;

// |X| reduced; X finite.
Reduced ReduceMagnitude(long double Magnitude) {
  if (Magnitude <= QuarterPi) return {0, Magnitude, 0.0L};
  return ReduceLarge(Magnitude);
}

// ---------------------------------------------------------------- accurate path

// When a kernel's Bound leaves the rounding open, the result is computed
// again in 192-bit integer arithmetic: the argument reduced anew with 448
// bits of 2/pi and pi/2 to 256 bits, so that R is known to about 189 bits,
// and the series summed in fixed point to about 2^-185 of the result.  That
// decides the rounding unless the exact value lies within some 2^-120 units
// in the last place of a midpoint between two extended numbers.

// pi/2 * 2^255, truncated: the first two words are HalfPiHigh and HalfPiLow.
constexpr uint64_t HalfPiWords[4] = {0xC90FDAA22168C234u, 0xC4C6628B80DC1CD1u,
                                     0x29024E088A67CC74u, 0x020BBEA63B139B22u};
static_assert(HalfPiWords[0] == HalfPiHigh && HalfPiWords[1] == HalfPiLow,
              "pi/2 must extend the reduction's own 128 bits");

// A 192-bit number, least significant word first.
struct Wide {
  uint64_t W[3];
};

// floor(A * B / 2^192), less by at most one: the products of the lowest
// words, below 2^130 in all, are left out.
Wide MultiplyHigh(const Wide& A, const Wide& B) {
  using Twice = unsigned __int128;
  Twice Low = 0;  // the column sum below 2^128, the carries above it in High
  uint64_t High = 0;
  const auto Add = [&](uint64_t X, uint64_t Y) {
    const Twice P = static_cast<Twice>(X) * Y;
    Low += P;
    High += Low < P;
  };
  const auto NextColumn = [&] {
    Low = (Low >> 64) | (static_cast<Twice>(High) << 64);
    High = 0;
  };
  Add(A.W[0], B.W[2]);
  Add(A.W[1], B.W[1]);
  Add(A.W[2], B.W[0]);
  NextColumn();
  Add(A.W[1], B.W[2]);
  Add(A.W[2], B.W[1]);
  const uint64_t Word3 = static_cast<uint64_t>(Low);
  NextColumn();
  Add(A.W[2], B.W[2]);  // the product is below 2^384: High stays 0
  return {{Word3, static_cast<uint64_t>(Low), static_cast<uint64_t>(Low >> 64)}};
}

// A - B for A >= B.
Wide Difference(const Wide& A, const Wide& B) {
  Wide D;
  unsigned Borrow = 0;
  for (int K = 0; K < 3; ++K) {
    const uint64_t X = A.W[K] - B.W[K];
    const unsigned Next = (A.W[K] < B.W[K]) || (X < Borrow);
    D.W[K] = X - Borrow;
    Borrow = Next;
  }
  return D;
}

// floor(A / 2^Shift).
Wide ShiftedRight(const Wide& A, int Shift) {
  Wide S = {{0, 0, 0}};
  if (Shift >= 192) return S;
  const int Words = Shift / 64, Bits = Shift % 64;
  for (int K = 0; K + Words < 3; ++K) {
    S.W[K] = A.W[K + Words] >> Bits;
    if (Bits != 0 && K + Words + 1 < 3) S.W[K] |= A.W[K + Words + 1] << (64 - Bits);
  }
  return S;
}

// floor(2^192 / n!) for n = 2 .. 44, formed at compile time by dividing
// each by the next n: floor(floor(x) / n) = floor(x / n).
constexpr int LastFactorial = 44;
struct InverseFactorialTable {
  Wide Of[LastFactorial + 1];
};
constexpr InverseFactorialTable MakeInverseFactorials() {
  InverseFactorialTable T{};
  T.Of[2].W[2] = uint64_t{1} << 63;
  for (int N = 3; N <= LastFactorial; ++N) {
    unsigned __int128 Remainder = 0;
    for (int K = 2; K >= 0; --K) {
      const unsigned __int128 Part = (Remainder << 64) | T.Of[N - 1].W[K];
      T.Of[N].W[K] = static_cast<uint64_t>(Part / static_cast<unsigned>(N));
      Remainder = Part % static_cast<unsigned>(N);
    }
  }
  return T;
}
constexpr InverseFactorialTable InverseFactorials = MakeInverseFactorials();

// |R| = U * 2^Exponent with the top bit of U set (U zero for R = 0); R < 0
// when Negative.
struct WideReduced {
  unsigned Quadrant;
  bool Negative;
  bool Invalid;  // an unnormal encoding
  Wide U;
  int Exponent;
};

// The reduction of ReduceLarge with 448 bits of 2/pi and 192 bits of the
// fraction, for finite Magnitude >= 2^-32.
WideReduced ReduceWide(long double Magnitude) {
  unsigned char Bytes[sizeof(long double)];
  std::memcpy(Bytes, &Magnitude, sizeof Bytes);
  uint64_t M;
  uint16_t SignAndExponent;
  std::memcpy(&M, Bytes, 8);
  std::memcpy(&SignAndExponent, Bytes + 8, 2);
  WideReduced Result = {0, false, false, {{0, 0, 0}}, 0};
  if ((M >> 63) == 0) {
    Result.Invalid = true;
    return Result;
  }
  const int E = (SignAndExponent & 0x7FFF) - 16383 - 63;
  if (Magnitude <= QuarterPi) {
    Result.U = {{0, 0, M}};
    Result.Exponent = E - 128;
    return Result;
  }
  constexpr int Words = 7;
  const int First = E >= 2 ? E - 1 : 1;
  const int S = First + 64 * Words - 1 - E;
  uint64_t W[Words];
  const int Word = (First - 1) / 64;
  const int Offset = (First - 1) % 64;
  for (int J = 0; J < Words; ++J) {
    W[J] = TwoOverPiBits[Word + J] << Offset;
    if (Offset != 0) W[J] |= TwoOverPiBits[Word + J + 1] >> (64 - Offset);
  }
  uint64_t P[Words + 1];
  unsigned __int128 Carry = 0;
  for (int K = 0; K < Words; ++K) {
    Carry += static_cast<unsigned __int128>(M) * W[Words - 1 - K];
    P[K] = static_cast<uint64_t>(Carry);
    Carry >>= 64;
  }
  P[Words] = static_cast<uint64_t>(Carry);
  // G = P * 2^Left: the fraction in G[0 .. Words], the whole part above.
  const int Left = 64 * (Words + 1) - S;  // 0 .. 66
  const int WordShift = Left / 64;
  const int BitShift = Left % 64;
  uint64_t G[Words + 3] = {};
  for (int K = 0; K < Words + 3; ++K) {
    const int From = K - WordShift;
    uint64_t Value = 0;
    if (From >= 0 && From <= Words) Value = P[From] << BitShift;
    if (BitShift != 0 && From - 1 >= 0 && From - 1 <= Words) Value |= P[From - 1] >> (64 - BitShift);
    G[K] = Value;
  }
  Result.Quadrant = static_cast<unsigned>(G[Words + 1] & 3);
  if ((G[Words] >> 63) != 0) {
    Result.Negative = true;
    Result.Quadrant = (Result.Quadrant + 1) & 3;
    unsigned __int128 Borrow = 1;
    for (int K = 0; K <= Words; ++K) {
      Borrow += static_cast<uint64_t>(~G[K]);
      G[K] = static_cast<uint64_t>(Borrow);
      Borrow >>= 64;
    }
  }
  int Top = Words;
  while (Top >= 0 && G[Top] == 0) --Top;
  if (Top < 0) return Result;
  // |F| = H * 2^(-192 - Zeros), H the 192 bits from the leading one.
  const int Lead = __builtin_clzll(G[Top]);
  const int Zeros = (Words - Top) * 64 + Lead;
  const auto At = [&G](int K) { return K >= 0 ? G[K] : uint64_t{0}; };
  const auto Window = [&](int K) {
    return Lead == 0 ? At(K) : (At(K) << Lead) | (At(K - 1) >> (64 - Lead));
  };
  const uint64_t H[3] = {Window(Top - 2), Window(Top - 1), Window(Top)};
  // H * pi/2 * 2^255: 448 bits, least significant word first.
  uint64_t Q[7] = {};
  for (int I = 0; I < 3; ++I) {
    unsigned __int128 Sum = 0;
    for (int J = 0; J < 4; ++J) {
      Sum += static_cast<unsigned __int128>(H[I]) * HalfPiWords[3 - J] + Q[I + J];
      Q[I + J] = static_cast<uint64_t>(Sum);
      Sum >>= 64;
    }
    Q[I + 4] = static_cast<uint64_t>(Sum);
  }
  // |R| = Q * 2^(-447 - Zeros); its top bit is 447 or 446.
  if ((Q[6] >> 63) != 0) {
    Result.U = {{Q[4], Q[5], Q[6]}};
    Result.Exponent = 256 - 447 - Zeros;
  } else {
    Result.U = {{(Q[4] << 1) | (Q[3] >> 63), (Q[5] << 1) | (Q[4] >> 63), (Q[6] << 1) | (Q[5] >> 63)}};
    Result.Exponent = 255 - 447 - Zeros;
  }
  return Result;
}

// V * 2^Exponent (V with its top bit set) rounded to nearest, ties to even.
long double RoundedWide(const Wide& V, int Exponent) {
  uint64_t Top = V.W[2];
  const uint64_t Half = uint64_t{1} << 63;
  const bool Up = V.W[1] > Half || (V.W[1] == Half && (V.W[0] != 0 || (Top & 1) != 0));
  if (Up && ++Top == 0) {
    Top = Half;
    Exponent += 1;
  }
  return ScaledBits(Top, Exponent + 128);
}

// sin R (Cosine false) or cos R of the reduced Magnitude, correctly
// rounded: the magnitude's reduction and its quadrant are those of the fast
// path.  sin R = R * (1 - E) and cos R = 1 - D, E and D by Horner's rule in
// R^2 (t, to 2^-192): E = t * (1/3! - t * (1/5! - ...)) up to 1/43!, D =
// t * (1/2! - t * (1/4! - ...)) up to 1/44!, the first terms left out below
// 2^-196.  Each step truncates by less than 2^-192, and every partial sum
// is positive.
[[maybe_unused]] long double AccurateValue(long double Magnitude, bool Cosine) {
  const WideReduced R = ReduceWide(Magnitude);
  if (R.Invalid) return std::numeric_limits<long double>::quiet_NaN();
  if (R.U.W[2] == 0) return Cosine ? 1.0L : 0.0L;
  // t = floor(R^2 * 2^192) within a unit: R^2 = U^2 * 2^(2 * Exponent).
  const Wide T = ShiftedRight(MultiplyHigh(R.U, R.U), -(2 * R.Exponent + 384));
  const int Last = Cosine ? LastFactorial : LastFactorial - 1;
  Wide Sum = InverseFactorials.Of[Last];
  for (int N = Last - 2; N >= 2; N -= 2) Sum = Difference(InverseFactorials.Of[N], MultiplyHigh(T, Sum));
  const Wide Series = MultiplyHigh(T, Sum);
  long double Value;
  if (Cosine) {
    // 2^192 - D, within 192 bits for D > 0; D = 0 leaves cos R = 1 rounded.
    if ((Series.W[0] | Series.W[1] | Series.W[2]) == 0) return 1.0L;
    const Wide Zero = {{0, 0, 0}};
    Value = RoundedWide(Difference(Zero, Series), -192);
  } else {
    Wide V = Difference(R.U, MultiplyHigh(R.U, Series));
    int Exponent = R.Exponent;
    if ((V.W[2] >> 63) == 0) {  // sin R / R >= 0.9
      V = {{V.W[0] << 1, (V.W[1] << 1) | (V.W[0] >> 63), (V.W[2] << 1) | (V.W[1] >> 63)}};
      Exponent -= 1;
    }
    Value = RoundedWide(V, Exponent);
    if (R.Negative) Value = -Value;
  }
  return Value;
}

// The value of a kernel's estimate: correctly rounded to the x87's 64-bit
// significand, from the accurate path where the estimate's bound leaves the
// rounding open.  A wider long double (WebAssembly's 113-bit significand)
// keeps the estimate itself, within its bound of some 2^-64 relative: the
// accurate path reads the x87 format's bits, and the bound, in units of
// 2^-64, would send nearly every argument there.
__attribute__((always_inline)) inline long double ValueOf(const Estimate& E, long double Magnitude,
                                                          bool Cosine) {
#ifdef SUNPOLE_X87_EXTENDED
  return Decided(E) ? E.Sum + E.Tail : AccurateValue(Magnitude, Cosine);
#else
  (void)Magnitude;
  (void)Cosine;
  return E.Sum + E.Tail;
#endif
}

}  // namespace

long double Sine(long double X) {
  if (!std::isfinite(X)) return X - X;
  const long double Magnitude = std::fabs(X);
  if (Magnitude < Tiny) return X;
  const Reduced R = ReduceMagnitude(Magnitude);
  const Square Q = SquareOf(R.Hi);
  const bool Odd = (R.Quadrant & 1) != 0;
  const Estimate E = Odd ? CosineKernel(R.Hi, R.Lo, Q) : SineKernel(R.Hi, R.Lo, Q);
  const long double Value = ValueOf(E, Magnitude, Odd);
  // Quadrants 2 and 3 negate; so does a negative X.
  return ((R.Quadrant & 2) != 0) != (X < 0.0L) ? -Value : Value;
}

long double Cosine(long double X) {
  if (!std::isfinite(X)) return X - X;
  const long double Magnitude = std::fabs(X);
  if (Magnitude < Tiny) return 1.0L;
  const Reduced R = ReduceMagnitude(Magnitude);
  const Square Q = SquareOf(R.Hi);
  // cos(N*pi/2 + R): cos R, -sin R, -cos R, sin R.
  const bool Odd = (R.Quadrant & 1) != 0;
  const Estimate E = Odd ? SineKernel(R.Hi, R.Lo, Q) : CosineKernel(R.Hi, R.Lo, Q);
  const long double Value = ValueOf(E, Magnitude, !Odd);
  return R.Quadrant == 1 || R.Quadrant == 2 ? -Value : Value;
}

void SineCosine(long double X, long double& S, long double& C) {
  if (!std::isfinite(X)) {
    S = X - X;
    C = S;
    return;
  }
  const long double Magnitude = std::fabs(X);
  if (Magnitude < Tiny) {
    S = X;
    C = 1.0L;
    return;
  }
  const Reduced R = ReduceMagnitude(Magnitude);
  const Square Q = SquareOf(R.Hi);
  const Estimate SinEstimate = SineKernel(R.Hi, R.Lo, Q);
  const Estimate CosEstimate = CosineKernel(R.Hi, R.Lo, Q);
  const long double SinR = ValueOf(SinEstimate, Magnitude, false);
  const long double CosR = ValueOf(CosEstimate, Magnitude, true);
  long double SinMagnitude, CosValue;
  switch (R.Quadrant) {
    case 0: SinMagnitude = SinR; CosValue = CosR; break;
    case 1: SinMagnitude = CosR; CosValue = -SinR; break;
    case 2: SinMagnitude = -SinR; CosValue = -CosR; break;
    default: SinMagnitude = -CosR; CosValue = SinR; break;
  }
  S = X < 0.0L ? -SinMagnitude : SinMagnitude;
  C = CosValue;
}

long double ArcTangent2(long double Y, long double X) {
  if (X == 0.0L && Y == 0.0L) return 0.0L;
  if (std::fabs(X) >= std::fabs(Y)) {
    const long double R = std::atan(Y / X);
    if (!(X < 0.0L)) return R;
    return Y < 0.0L ? R - FullPi : R + FullPi;
  }
  const long double R = std::atan(X / Y);
  return Y < 0.0L ? -FullHalfPi - R : FullHalfPi - R;
}

}  // namespace sunpole
