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
// 64 bits, 1/(3 * 2^66) below it.
constexpr long double MinusSixthHigh = -0xA.AAAAAAAAAAAAAABp-6L;
constexpr long double MinusSixthLow = 0x1.5555555555555556p-68L;
// 1/24 = TwentyFourthHigh + TwentyFourthLow, likewise.
constexpr long double TwentyFourthHigh = 0xA.AAAAAAAAAAAAAABp-8L;
constexpr long double TwentyFourthLow = -0x1.5555555555555556p-70L;

// Taylor coefficients (-1)^k / (2k+1)! of the sine from x^5 and
// (-1)^k / (2k)! of the cosine from x^6.  Up to pi/4 the first term left
// out is below 2^-81 resp. 2^-86 of the result.
constexpr long double Sin5 = 0.00833333333333333333333333333333L;
constexpr long double Sin7 = -0.000198412698412698412698412698413L;
constexpr long double Sin9 = 0.00000275573192239858906525573192240L;
constexpr long double Sin11 = -2.50521083854417187750521083854E-8L;
constexpr long double Sin13 = 1.60590438368216145993923771702E-10L;
constexpr long double Sin15 = -7.64716373181981647590113198579E-13L;
constexpr long double Sin17 = 2.81145725434552076319894558301E-15L;
constexpr long double Sin19 = -8.22063524662432971695598123687E-18L;
constexpr long double Sin21 = 1.95729410633912612308475743735E-20L;
constexpr long double Cos6 = -0.00138888888888888888888888888889L;
constexpr long double Cos8 = 0.0000248015873015873015873015873016L;
constexpr long double Cos10 = -2.75573192239858906525573192240E-7L;
constexpr long double Cos12 = 2.08767569878680989792100903212E-9L;
constexpr long double Cos14 = -1.14707455977297247138516979787E-11L;
constexpr long double Cos16 = 4.77947733238738529743820749112E-14L;
constexpr long double Cos18 = -1.56192069685862264622163643501E-16L;
constexpr long double Cos20 = 4.11031762331216485847799061844E-19L;
constexpr long double Cos22 = -8.89679139245057328674889744250E-22L;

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

// sin(Hi + Lo) for |Hi| <= pi/4 (a little more is harmless) and |Lo| at
// most a unit in the last place of Hi:
//   Hi + Hi^3 * (-1/6) + Hi^3 * Hi^2 * (Sin5 + ...) + Lo * (1 - Hi^2 / 2).
// Hi^2, Hi^3 and Hi^3 * (-1/6) are formed exactly as pairs, so that the
// sum before its last rounding is within about 0.005 units of its last
// place.
long double SineKernel(long double Hi, long double Lo, const Square& Q) {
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
  const long double Small = Cube * (Z * Rest) + ThirdError + Lo * (1.0L - 0.5L * Z);
  long double Sum, SumError;
  TwoSum(Hi, Third, Sum, SumError);
  return Sum + (SumError + Small);
}

// cos(Hi + Lo) for the same Hi and Lo:
//   1 - Hi^2 / 2 + Hi^4 / 24 + Hi^4 * Hi^2 * (Cos6 + ...) - Lo * Hi,
// with 1 - Hi^2 / 2 and Hi^4 / 24 formed exactly as pairs.
long double CosineKernel(long double Hi, long double Lo, const Square& Q) {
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
  const long double Small =
      Fourth * (Z * Rest) + TermError + (OneError - 0.5L * Q.ZError) - Lo * Hi;
  long double Sum, SumError;
  TwoSum(One, Term, Sum, SumError);
  return Sum + (SumError + Small);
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

}  // namespace

long double Sine(long double X) {
  if (!std::isfinite(X)) return X - X;
  const long double Magnitude = std::fabs(X);
  if (Magnitude < Tiny) return X;
  const Reduced R = ReduceMagnitude(Magnitude);
  const Square Q = SquareOf(R.Hi);
  const long double Value = (R.Quadrant & 1) == 0 ? SineKernel(R.Hi, R.Lo, Q)
                                                  : CosineKernel(R.Hi, R.Lo, Q);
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
  const long double Value = (R.Quadrant & 1) == 0 ? CosineKernel(R.Hi, R.Lo, Q)
                                                  : SineKernel(R.Hi, R.Lo, Q);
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
  const long double SinR = SineKernel(R.Hi, R.Lo, Q);
  const long double CosR = CosineKernel(R.Hi, R.Lo, Q);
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
