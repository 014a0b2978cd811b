// WriteFixed of any extended value (its ten bytes taken from the input, so
// NaN, infinities, denormals, pseudo-denormals and invalid encodings are all
// reached), with a width of -2..60 and -3..40 decimals.
//
// Checks:
// - the text is appended (what Out held stays), padded with blanks in front
//   to exactly the width, or not at all when longer;
// - NaN and the invalid encodings (unnormals, pseudo-infinities and
//   pseudo-NaNs, which the x87 reads as NaN) give NAN, the infinities INF
//   and -INF;
// - a finite value gives "-" exactly for x < 0, integer digits without
//   leading zeros (one 0 for none), a point and exactly max(0, decimals)
//   digits, of which those beyond the first rounding place (17 decimals
//   below 10, 18 significant digits above) are zeros;
// - read back as the exact decimal N / 10^D, it differs from the exact
//   binary value of x by at most half a unit of the first rounding place,
//   plus half a unit of the last decimal when there are fewer decimals than
//   that place (the two roundings), compared as big integers; an error of
//   exactly half a unit of the last rounding place (a tie) must have
//   rounded away from zero.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/number_text.h"
#include "tests/fuzz/big_natural.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// 10^N, N >= 0, kept once formed: values near the top of the range need
// powers up to some 10^5000 at every call.
const BigNat& PowerOfTen(int64_t N) {
  static std::vector<BigNat> Powers{BigOf(1)};
  while (static_cast<int64_t>(Powers.size()) <= N) {
    BigNat Next = Powers.back();
    MultiplyAdd(Next, 10u);
    Powers.push_back(std::move(Next));
  }
  return Powers[static_cast<std::size_t>(N)];
}

// floor(log10 |x|) for |x| = M * 2^E >= 10, exact.
int64_t DecimalExponent(uint64_t M, int32_t E, long double Magnitude) {
  // The estimate from log10 is off by at most one either way.
  int64_t K = static_cast<int64_t>(std::floor(std::log10(Magnitude))) - 1;
  BigNat X = BigOf(M);
  ShiftLeft(X, E > 0 ? E : 0);
  BigNat Power = PowerOfTen(K + 1);  // 10^(K+1) * 2^max(-E, 0)
  ShiftLeft(Power, E < 0 ? -static_cast<int64_t>(E) : 0);
  while (Compare(Power, X) <= 0) {
    MultiplyAdd(Power, 10u);
    ++K;
  }
  return K;
}

void CheckValue(long double X, int32_t Width, int32_t Decimals) {
  const std::string Before = "<>";
  std::string Out = Before;
  WriteFixed(Out, X, Width, Decimals);
  const std::string Case = "WriteFixed(" + Described(X) + ", " + std::to_string(Width) + ", " +
                           std::to_string(Decimals) + ") = " + Shown(Out);
  FUZZ_CHECK(Out.compare(0, Before.size(), Before) == 0, Case);
  const std::string Field = Out.substr(Before.size());
  std::size_t Blanks = 0;
  while (Blanks < Field.size() && Field[Blanks] == ' ') ++Blanks;
  const std::string Text = Field.substr(Blanks);
  const std::size_t WantBlanks =
      static_cast<int64_t>(Width) > static_cast<int64_t>(Text.size()) ? Width - Text.size() : 0;
  FUZZ_CHECK(Blanks == WantBlanks, Case);

  if (IsInvalidEncoding(X) || std::isnan(X)) {
    FUZZ_CHECK(Text == "NAN", Case);
    return;
  }
  if (std::isinf(X)) {
    FUZZ_CHECK(Text == (X < 0.0L ? "-INF" : "INF"), Case);
    return;
  }

  // Layout: [-] digits . digits
  const std::size_t D = Decimals < 0 ? 0 : static_cast<std::size_t>(Decimals);
  const bool Minus = !Text.empty() && Text[0] == '-';
  FUZZ_CHECK(Minus == (X < 0.0L), Case);
  const std::string Digits = Text.substr(Minus ? 1 : 0);
  const std::size_t Point = Digits.find('.');
  FUZZ_CHECK(Point != std::string::npos && Point >= 1 && Digits.size() == Point + 1 + D, Case);
  FUZZ_CHECK(Point == 1 || Digits[0] != '0', Case);
  for (std::size_t I = 0; I < Digits.size(); ++I) {
    FUZZ_CHECK(I == Point || (Digits[I] >= '0' && Digits[I] <= '9'), Case);
  }

  // The first rounding place: 10^-Q1.
  const ExtendedParts P = PartsOf(X);
  const int32_t E = BinaryScaleOf(P);
  const long double Magnitude = std::fabs(X);
  const int64_t Q1 = Magnitude < 10.0L ? 17 : 17 - DecimalExponent(P.Significand, E, Magnitude);
  for (int64_t I = Q1 < 0 ? 0 : Q1; I < static_cast<int64_t>(D); ++I) {
    FUZZ_CHECK(Digits[Point + 1 + static_cast<std::size_t>(I)] == '0',
               Case + ": digit past the 18th");
  }

  // 2 |N 10^(L-D) 2^F - M 2^(E+F) 10^L| <= (10^(L-D) + 10^(L-Q1)) 2^F
  BigNat N;  // the digits, nine at a time
  uint32_t Group = 0, Scale = 1;
  for (const char C : Digits) {
    if (C == '.') continue;
    Group = Group * 10u + static_cast<uint32_t>(C - '0');
    Scale *= 10u;
    if (Scale == 1000000000u) {
      MultiplyAdd(N, Scale, Group);
      Group = 0;
      Scale = 1;
    }
  }
  if (Scale > 1) MultiplyAdd(N, Scale, Group);
  const int64_t L = static_cast<int64_t>(D) > Q1 ? static_cast<int64_t>(D) : Q1;
  const int64_t F = E < 0 ? -static_cast<int64_t>(E) : 0;
  BigNat Written = N;
  MultiplyPowerOfTen(Written, L - static_cast<int64_t>(D));
  ShiftLeft(Written, F);
  BigNat Exact = BigOf(P.Significand);
  ShiftLeft(Exact, E + F);
  MultiplyPowerOfTen(Exact, L);
  BigNat Error = Distance(Written, Exact);
  ShiftLeft(Error, 1);
  BigNat LastHalf = BigOf(1);  // a unit of the last decimal, scaled
  MultiplyPowerOfTen(LastHalf, L - static_cast<int64_t>(D));
  ShiftLeft(LastHalf, F);
  BigNat FirstHalf = PowerOfTen(L - Q1);  // a unit of the first rounding place, scaled
  ShiftLeft(FirstHalf, F);
  // With D >= Q1 the second rounding keeps the digits as they are.
  const bool Twice = static_cast<int64_t>(D) < Q1;
  const BigNat Bound = Twice ? Sum(LastHalf, FirstHalf) : FirstHalf;
  FUZZ_CHECK(Compare(Error, Bound) <= 0, Case + ": too far from the value");
  // An error of exactly half a unit of the last rounding place comes only
  // from a tie, which goes away from zero (in either step).
  if (Compare(Error, Twice ? LastHalf : FirstHalf) == 0) {
    FUZZ_CHECK(Compare(Written, Exact) > 0, Case + ": a tie rounded toward zero");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  FuzzReader In{Data, Size};
  const long double X = In.Extended();
  const int32_t Width = static_cast<int32_t>(In.Below(63)) - 2;
  const int32_t Decimals = static_cast<int32_t>(In.Below(44)) - 3;
  CheckValue(X, Width, Decimals);
  // The table's own fields.
  CheckValue(X, 6, 2);
  CheckValue(X, 12, 8);
  return 0;
}
