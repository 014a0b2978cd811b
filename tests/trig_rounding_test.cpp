// The program's own sine and cosine against MPFR's correctly rounded sin
// and cos at 64 bits: every result must be the exact value rounded to the
// nearest extended number.
//
// Each run draws new arguments: a million over the ranges the ephemeris
// meets (a quarter under the sanitizers, whose build runs these some ten
// times slower; the plain build always runs the million).  The seed is
// printed; SUNPOLE_TRIG_SEED=<seed> replays a run.  The hard cases, results
// within 10^-3 units in the last place of a midpoint, are a fixed table.

#include <mpfr.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "ephemeris/extended_trig.h"
#include "tests/support/random.h"
#include "tests/support/test_support.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_UNDEFINED__)
constexpr long Share = 4;  // the sanitized build runs a quarter of the draws
#else
constexpr long Share = 1;
#endif

// ------------------------------------------------------------ bit patterns

// The 80-bit pattern of an extended value: sign and exponent, significand.
struct Pattern {
  uint16_t SignExponent;
  uint64_t Significand;
};

Pattern PatternOf(long double X) {
  unsigned char Bytes[sizeof(long double)] = {};
  std::memcpy(Bytes, &X, sizeof X);
  Pattern P;
  std::memcpy(&P.Significand, Bytes, 8);
  std::memcpy(&P.SignExponent, Bytes + 8, 2);
  return P;
}

long double ValueOf(Pattern P) {
  unsigned char Bytes[sizeof(long double)] = {};
  std::memcpy(Bytes, &P.Significand, 8);
  std::memcpy(Bytes + 8, &P.SignExponent, 2);
  long double X = 0;
  std::memcpy(&X, Bytes, sizeof X);
  return X;
}

std::string Text(long double X) {
  const Pattern P = PatternOf(X);
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%04X:%016" PRIX64 " (%.21Lg)", P.SignExponent,
                P.Significand, X);
  return Buffer;
}

bool SameBits(long double A, long double B) {
  const Pattern P = PatternOf(A), Q = PatternOf(B);
  return P.SignExponent == Q.SignExponent && P.Significand == Q.Significand;
}

// ------------------------------------------------------------ the reference

// MPFR's sin X and cos X rounded to nearest at 64 bits: exact extended
// values (no result of a normal X >= 2^-16000 is subnormal).
void Reference(long double X, long double& S, long double& C) {
  mpfr_t Argument, Sin, Cos;
  mpfr_init2(Argument, 64);
  mpfr_init2(Sin, 64);
  mpfr_init2(Cos, 64);
  mpfr_set_ld(Argument, X, MPFR_RNDN);  // exact
  mpfr_sin_cos(Sin, Cos, Argument, MPFR_RNDN);
  S = mpfr_get_ld(Sin, MPFR_RNDN);
  C = mpfr_get_ld(Cos, MPFR_RNDN);
  mpfr_clears(Argument, Sin, Cos, static_cast<mpfr_ptr>(nullptr));
}

// Where the exact value of sin X (or cos X) lies between two extended
// numbers, in units of the last place of Rounded, its rounding: in [-1/2,
// 1/2], from 256 bits.
double PlaceInUnit(long double X, bool Cosine, long double Rounded) {
  mpfr_t Argument, Exact, Difference;
  mpfr_init2(Argument, 64);
  mpfr_init2(Exact, 256);
  mpfr_init2(Difference, 256);
  mpfr_set_ld(Argument, X, MPFR_RNDN);
  if (Cosine) {
    mpfr_cos(Exact, Argument, MPFR_RNDN);
  } else {
    mpfr_sin(Exact, Argument, MPFR_RNDN);
  }
  mpfr_set_ld(Argument, Rounded, MPFR_RNDN);
  mpfr_sub(Difference, Exact, Argument, MPFR_RNDN);
  int Exponent = 0;
  std::frexp(Rounded, &Exponent);
  mpfr_mul_2si(Difference, Difference, 64 - Exponent, MPFR_RNDN);
  const double Units = mpfr_get_d(Difference, MPFR_RNDN);
  mpfr_clears(Argument, Exact, Difference, static_cast<mpfr_ptr>(nullptr));
  return Units;
}

// ------------------------------------------------------------ the checks

// Sine, Cosine and SineCosine of X against the reference; the first
// difference is reported with the argument's bits.
testing::AssertionResult RoundedCorrectly(long double X) {
  long double WantS = 0, WantC = 0;
  Reference(X, WantS, WantC);
  long double S = 0, C = 0;
  SineCosine(X, S, C);
  const long double Sin = Sine(X), Cos = Cosine(X);
  if (SameBits(Sin, WantS) && SameBits(Cos, WantC) && SameBits(S, WantS) && SameBits(C, WantC))
    return testing::AssertionSuccess();
  return testing::AssertionFailure()
         << "X = " << Text(X) << ": sin " << Text(WantS) << ", Sine " << Text(Sin)
         << ", SineCosine " << Text(S) << "; cos " << Text(WantC) << ", Cosine " << Text(Cos)
         << ", SineCosine " << Text(C);
}

// The run's seed: SUNPOLE_TRIG_SEED if set, else a fresh one.
uint64_t RunSeed() {
  static const uint64_t Seed = [] {
    if (const char* Given = std::getenv("SUNPOLE_TRIG_SEED"))
      return static_cast<uint64_t>(std::strtoull(Given, nullptr, 0));
    std::random_device Device;
    return (static_cast<uint64_t>(Device()) << 32) ^ Device();
  }();
  return Seed;
}

// A draw in [0, 1) with 64 random bits.
long double Fraction(uint64_t& State) {
  return std::ldexp(static_cast<long double>(NextRandom(State)), -64);
}

// 64 random significand bits times 2^Exponent (a value in [2^Exponent,
// 2^(Exponent+1))).
long double WithExponent(uint64_t& State, int Exponent) {
  const uint64_t Bits = NextRandom(State) | (uint64_t{1} << 63);
  return std::ldexp(static_cast<long double>(Bits), Exponent - 63);
}

long double Signed(uint64_t& State, long double X) {
  return (NextRandom(State) >> 63) != 0 ? -X : X;
}

// k * pi/2 rounded to extended and its two neighbours, k odd or even with
// up to 62 bits: the reduction cancels nearly all of X, and the sine or
// cosine is tiny.
long double NearHalfPiMultiple(uint64_t& State) {
  const long double HalfPi = 1.57079632679489661923132169163975144L;
  const int Bits = 1 + static_cast<int>(RandomBelow(State, 62));
  const uint64_t Multiple = (NextRandom(State) >> (64 - Bits)) | 1;
  const long double X = static_cast<long double>(Multiple) * HalfPi;
  switch (RandomBelow(State, 3)) {
    case 0: return X;
    case 1: return std::nextafter(X, 0.0L);
    default: return std::nextafter(X, 1e4000L);
  }
}

enum class Draw { Uniform, LogUniform, NearHalfPi };

struct Range {
  const char* label;
  Draw How;
  long double Width;             // Uniform: |X| below it
  int LowestExponent, HighestExponent;  // LogUniform: of |X|, inclusive
  long Count;                    // draws in the plain build
};

// A million draws in all, every one of random sign.
const Range Ranges[] = {
    {"WithinAQuarterTurn", Draw::Uniform, 0.785398163397448309615660845819875721L, 0, 0, 250000},
    {"WithinAQuarterTurnDownToTwoToTheMinus32", Draw::LogUniform, 0, -32, -1, 50000},
    {"BelowTwoToTheMinus32", Draw::LogUniform, 0, -16000, -33, 10000},
    {"UpToEight", Draw::Uniform, 8.0L, 0, 0, 250000},
    {"NutationArguments", Draw::Uniform, 16384.0L, 0, 0, 200000},
    {"FarYearsUpToTwoToThe63", Draw::LogUniform, 0, 14, 63, 150000},
    {"BeyondTwoToThe63", Draw::LogUniform, 0, 64, 16383, 40000},
    {"NearMultiplesOfHalfPi", Draw::NearHalfPi, 0, 0, 0, 50000},
};

long double Drawn(const Range& R, uint64_t& State) {
  switch (R.How) {
    case Draw::Uniform: return Signed(State, R.Width * Fraction(State));
    case Draw::LogUniform: {
      const uint64_t Span = static_cast<uint64_t>(R.HighestExponent - R.LowestExponent + 1);
      const int Exponent = R.LowestExponent + static_cast<int>(NextRandom(State) % Span);
      return Signed(State, WithExponent(State, Exponent));
    }
    case Draw::NearHalfPi: return Signed(State, NearHalfPiMultiple(State));
  }
  return 0;
}

class TrigRounding : public testing::TestWithParam<Range> {};

TEST_P(TrigRounding, EveryResultIsTheExactValueRoundedToNearest) {
  const Range& R = GetParam();
  // Each range its own stream of the run's seed.
  uint64_t State = RunSeed() ^ (0x9E3779B97F4A7C15u * static_cast<uint64_t>(&R - Ranges + 1));
  const long Count = R.Count / Share;
  std::printf("seed %" PRIu64 " (SUNPOLE_TRIG_SEED=%" PRIu64 " replays it): %ld arguments\n",
              RunSeed(), RunSeed(), Count);
  long Failures = 0;
  for (long K = 0; K < Count && Failures < 10; ++K) {
    const long double X = Drawn(R, State);
    const testing::AssertionResult Result = RoundedCorrectly(X);
    if (!Result) {
      ++Failures;
      ADD_FAILURE() << Result.message() << " (seed " << RunSeed() << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, TrigRounding, testing::ValuesIn(Ranges), LabelOf<Range>);

// The extreme finite arguments and those at the ends of the kernels' ranges.
TEST(TrigRoundingEdges, LargestArgumentsAndQuarterTurn) {
  const long double Largest = std::numeric_limits<long double>::max();
  const long double Quarter = 0.785398163397448309615660845819875721L;
  for (long double X : {Largest, std::nextafter(Largest, 0.0L), Quarter,
                        std::nextafter(Quarter, 0.0L), std::nextafter(Quarter, 1.0L), 0x1p-32L,
                        std::nextafter(0x1p-32L, 0.0L), 1.0L, 2.0L, 8.0L, 1e15L, 1e18L}) {
    EXPECT_TRUE(RoundedCorrectly(X));
    EXPECT_TRUE(RoundedCorrectly(-X));
  }
}

// ------------------------------------------------------------ hard cases

// Arguments whose sine or cosine lies within 1.2 * 10^-3 units in the last
// place of a midpoint between two extended numbers, and the correctly
// rounded results, all as 80-bit patterns; beside each, the argument and
// the distance from the midpoint in units of the last place.  The first is
// sin M3 of the Sun theory for 25 January of the year -2^31 at 02:57:42 UT;
// the others, within 5 * 10^-4, are taken from draws that the fast kernels
// left open.
struct HardCase {
  const char* label;
  Pattern X, Sin, Cos;
  bool OfCosine;  // the result near a midpoint
};

const HardCase HardCases[] = {
    {"SunTheoryYearMinus2To31", {0xC000, 0x928D189CB5E0FA52u},
     {0xBFFE, 0xC09EB3A793F967C7u}, {0xBFFE, 0xA89F5F2CF6C1EF2Bu}, false},  // -2.28986182502514136862, 0.0011488
    {"SineOf0_45", {0x3FFD, 0xE6FD8B5525060C01u},
     {0x3FFD, 0xDF3BDCAA0E046E47u}, {0x3FFE, 0xE662CA71C7895224u}, false},  // 0.451153139251356888356, 0.0000222
    {"SineOf0_54", {0x3FFE, 0x8B201E88D792FA00u},
     {0x3FFE, 0x8460A3A1F2E3A025u}, {0x3FFE, 0xDB1DEA89482D80E1u}, false},  // 0.54345885125037432517, 0.0001074
    {"CosineOf0_63", {0x3FFE, 0xA024AD7054EABF13u},
     {0x3FFE, 0x95E6AC47AF209919u}, {0x3FFE, 0xCF85CF8EF8EC1653u}, true},  // 0.625559654164059773449, 0.0004670
    {"CosineOf1_27", {0x3FFF, 0xA2222EC562D50388u},
     {0x3FFE, 0xF44072B4DF69B281u}, {0x3FFD, 0x995302F7634CB4C5u}, true},  // 1.26666817319861745115, 0.0000662
    {"CosineOf5_14", {0x4001, 0xA47D1279C02C6250u},
     {0xBFFE, 0xE8EBCD30B1A40D92u}, {0x3FFD, 0xD47339CB348C76E1u}, true},  // 5.14026759890965604521, 0.0000880
    {"SineOf6_79", {0x4001, 0xD91FA17A61AC1589u},
     {0x3FFD, 0xF654AC7B435EFB5Fu}, {0x3FFE, 0xE06CA24D27A217FEu}, false},  // 6.78511117842333772278, 0.0002066
    {"CosineOf14483", {0x400C, 0xE24CCDB127A0E8E6u},
     {0x3FFD, 0xE2B8E86B606C7BD6u}, {0x3FFE, 0xE5885D8EB80B4C14u}, true},  // 14483.2008711044274829, 0.0000427
    {"CosineOf3796", {0x400A, 0xED404E30F35CF848u},
     {0x3FFE, 0xD3EA4E4AF2A5C513u}, {0x3FFE, 0x8F9FCE8730C957F5u}, true},  // 3796.01908965171561938, 0.0000399
    {"SineOf11532", {0x400C, 0xB431DB301CD75B7Eu},
     {0x3FFD, 0xA24FCE091AE8A948u}, {0xBFFE, 0xF2CBAF5AA1348FC2u}, false},  // 11532.4640507227367134, 0.0002650
    {"CosineOf3_3e10", {0x4021, 0xF7AF42485E9EE41Fu},
     {0x3FFE, 0xD35597B929271EDFu}, {0xBFFE, 0x907A47E1D8BEBF75u}, true},  // 33243664962.956895886, 0.0000631
    {"CosineOf1_2e15", {0x4031, 0x8A9CC232FF63C13Fu},
     {0x3FFE, 0x96A072D2ED9963A0u}, {0xBFFE, 0xCEFF1F75AF46B858u}, true},  // 1219247021226782.03894, 0.0004320
    {"SineOf2_4e13", {0x402B, 0xB1859F3BF3B32279u},
     {0xBFFE, 0x9F3A48B291DCAB6Du}, {0xBFFE, 0xC874B2B4F0F9D3E0u}, false},  // 24398432534134.3918324, 0.0001706
    {"CosineOf1_0e1076", {0x4DF5, 0xA9F0F27FFDE66B0Du},
     {0xBFFE, 0xDF7430BEEA54C149u}, {0x3FFD, 0xF9D5BB96A03B428Eu}, true},  // 1.00993451498589955636e+1076, 0.0000075
    {"SineOf4_9e1816", {0x5791, 0xF1192398D604FBB9u},
     {0xBFFD, 0x8218850E36220416u}, {0xBFFE, 0xF79916D7FADE6929u}, false},  // 4.8975382189052721747e+1816, 0.0000798
    {"SineOf1_4e233", {0x4305, 0xAE3887F66BAD96DDu},
     {0x3FFE, 0xB4A936967EB66450u}, {0x3FFE, 0xB560816B70C4D6DCu}, false},  // 1.35240491142415879587e+233, 0.0000918
};

class TrigHardCase : public testing::TestWithParam<HardCase> {};

TEST_P(TrigHardCase, RoundsToTheNearerNeighbour) {
  const HardCase& H = GetParam();
  const long double X = ValueOf(H.X);
  long double WantS = 0, WantC = 0;
  Reference(X, WantS, WantC);
  // The table against MPFR, and that the case is hard.
  ASSERT_TRUE(SameBits(WantS, ValueOf(H.Sin))) << Text(WantS);
  ASSERT_TRUE(SameBits(WantC, ValueOf(H.Cos))) << Text(WantC);
  const long double Near = H.OfCosine ? WantC : WantS;
  EXPECT_GT(std::fabs(PlaceInUnit(X, H.OfCosine, Near)), 0.5 - 1.2e-3);
  EXPECT_TRUE(RoundedCorrectly(X));
  EXPECT_TRUE(RoundedCorrectly(-X));
}

INSTANTIATE_TEST_SUITE_P(Table, TrigHardCase, testing::ValuesIn(HardCases), LabelOf<HardCase>);

}  // namespace
