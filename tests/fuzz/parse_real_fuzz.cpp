// ParseReal on arbitrary bytes and on decimal texts built from the input.
//
// Checks:
// - any text: the error position is 0 or 1..length+1 and is that of a
//   separate reading of the syntax (blanks, sign, digits with one point,
//   exponent with sign and digits, nothing after); on failure the value is
//   the digits accumulated before the failing byte as number * 10 + digit,
//   unscaled and unsigned; on success it is that number multiplied or
//   divided once by the extended value nearest to 10^|p| (formed here from
//   the exact 5^|p| rounded to 64 bits), p the wrapped 32-bit exponent less
//   the decimals, then signed - bit for bit, NaN for NaN;
// - built texts of up to 19 significant digits with |p| <= 27: the value is
//   the exact integer of the digits times or divided by 10^|p|, which is
//   exact in extended up to 10^27, so one rounding; "-" before the text
//   gives the negated value, zero included; a byte appended that cannot
//   continue the text fails there with the unscaled digits.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "tests/fuzz/big_natural.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct RealResult {
  long double Value;
  int32_t ErrorPos;
};

RealResult Parsed(const std::string& Text) {
  RealResult R{-7777.0L, -7777};
  ParseReal(Text, R.Value, R.ErrorPos);
  return R;
}

// The extended value nearest to 10^N (ties cannot occur: 5^N is odd), or
// infinity above the extended range.  Cached, as large exponents recur.
long double NearestPowerOfTen(int64_t N) {
  constexpr int64_t Largest = 4932;  // 10^4933 is above the extended range
  if (N > Largest) return std::numeric_limits<long double>::infinity();
  static std::vector<long double> Cache(Largest + 1, -1.0L);
  long double& Slot = Cache[static_cast<std::size_t>(N)];
  if (Slot >= 0.0L) return Slot;
  BigNat Five = BigOf(1);
  MultiplyPowerOfFive(Five, N);
  const int64_t Bits = BitLength(Five);
  uint64_t Significand = 0;
  int64_t Shift = 0;
  if (Bits <= 64) {
    Significand = BitsFrom(Five, 0);
  } else {
    Shift = Bits - 64;
    Significand = BitsFrom(Five, Shift);
    const bool Half = BitAt(Five, Shift - 1);
    const bool Rest = AnyBitBelow(Five, Shift - 1);
    if (Half && (Rest || (Significand & 1u) != 0)) {
      if (++Significand == 0) {
        Significand = uint64_t{1} << 63;
        ++Shift;
      }
    }
  }
  Slot = std::ldexp(static_cast<long double>(Significand), static_cast<int>(Shift + N));
  return Slot;
}

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// The syntax and value read once more.
RealResult Expected(const std::string& T) {
  const std::size_t N = T.size();
  std::size_t I = 0;
  long double Number = 0.0L;
  auto Failure = [&](std::size_t At) { return RealResult{Number, static_cast<int32_t>(At + 1)}; };
  while (I < N && T[I] == ' ') ++I;
  bool Minus = false;
  if (I < N && (T[I] == '+' || T[I] == '-')) Minus = T[I++] == '-';
  if (I == N) return Failure(N);
  int64_t Decimals = 0;
  while (I < N && IsDigit(T[I])) Number = Number * 10.0L + static_cast<long double>(T[I++] - '0');
  if (I < N && T[I] == '.') {
    ++I;
    while (I < N && IsDigit(T[I])) {
      Number = Number * 10.0L + static_cast<long double>(T[I++] - '0');
      ++Decimals;
    }
  }
  uint32_t Exponent = 0;
  if (I < N && (T[I] == 'e' || T[I] == 'E')) {
    ++I;
    bool Negative = false;
    if (I < N && (T[I] == '+' || T[I] == '-')) Negative = T[I++] == '-';
    if (I == N || !IsDigit(T[I])) return Failure(I);
    while (I < N && IsDigit(T[I])) Exponent = Exponent * 10u + static_cast<uint32_t>(T[I++] - '0');
    if (Negative) Exponent = 0u - Exponent;
  }
  if (I < N) return Failure(I);
  const int64_t P = static_cast<int64_t>(SignedOf(Exponent)) - Decimals;
  long double Value = Number;
  if (P > 0) Value = Number * NearestPowerOfTen(P);
  if (P < 0) Value = Number / NearestPowerOfTen(-P);
  return {Minus ? -Value : Value, 0};
}

std::string Report(const std::string& Text, const RealResult& Got, const RealResult& Want) {
  return Shown(Text) + " gives " + Described(Got.Value) + " at " + std::to_string(Got.ErrorPos) +
         ", want " + Described(Want.Value) + " at " + std::to_string(Want.ErrorPos);
}

void CheckIs(const std::string& Text, const RealResult& Want) {
  const RealResult Got = Parsed(Text);
  FUZZ_CHECK(Got.ErrorPos == Want.ErrorPos && SameExtended(Got.Value, Want.Value),
             Report(Text, Got, Want));
}

void CheckArbitrary(const std::string& Text) {
  const RealResult Got = Parsed(Text);
  FUZZ_CHECK(Got.ErrorPos == 0 ||
                 (Got.ErrorPos >= 1 && static_cast<std::size_t>(Got.ErrorPos) <= Text.size() + 1),
             Shown(Text) + " error position " + std::to_string(Got.ErrorPos));
  CheckIs(Text, Expected(Text));
}

// A decimal text of at most 19 significant digits and |p| <= 27.
void CheckBuilt(FuzzReader& In) {
  const uint32_t Significant = In.Below(20);
  std::string Digits(In.Below(3), '0');
  uint64_t Mantissa = 0;
  for (uint32_t K = 0; K < Significant; ++K) {
    const uint8_t D = static_cast<uint8_t>(In.Byte() % 10u);
    Digits += static_cast<char>('0' + D);
    Mantissa = Mantissa * 10u + D;
  }
  if (Digits.empty()) Digits = "0";
  // The point before digit Cut (none when Cut is past the end + 1).
  const uint32_t Cut = In.Below(static_cast<uint32_t>(Digits.size()) + 2);
  int64_t Decimals = 0;
  std::string Body = Digits;
  if (Cut <= Digits.size()) {
    Body.insert(Cut, ".");
    Decimals = static_cast<int64_t>(Digits.size() - Cut);
  }
  const int64_t P = static_cast<int64_t>(In.Below(55)) - 27;
  const int64_t Exponent = P + Decimals;
  const uint8_t Form = In.Byte();
  if (Exponent != 0 || Form % 3 != 0) {
    const int64_t Magnitude = Exponent < 0 ? -Exponent : Exponent;
    const char* Sign = Exponent < 0 ? "-" : (Form & 4u ? "+" : "");
    Body += (Form & 8u ? "E" : "e") + std::string(Sign) + std::string(Form % 3, '0') +
            std::to_string(Magnitude);
  }
  const std::string Blanks(In.Below(3), ' ');
  const std::string Plus = Form & 16u ? "+" : "";

  long double Power = 1.0L;  // 10^|P| exactly
  for (int64_t K = 0; K < (P < 0 ? -P : P); ++K) Power *= 10.0L;
  const long double Number = static_cast<long double>(Mantissa);  // exact, below 10^19 < 2^64
  const long double Want = P >= 0 ? Number * Power : Number / Power;

  const std::string Text = Blanks + Plus + Body;
  CheckIs(Text, {Want, 0});
  CheckIs(Blanks + "-" + Body, {-Want, 0});
  // A byte that cannot continue the text: not a digit, point, sign or e.
  char Stop = static_cast<char>(In.Byte());
  if (IsDigit(Stop) || Stop == '.' || Stop == 'e' || Stop == 'E' || Stop == '+' || Stop == '-') {
    Stop = ' ';
  }
  CheckIs(Text + Stop, {Number, static_cast<int32_t>(Text.size() + 1)});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  CheckArbitrary(std::string(reinterpret_cast<const char*>(Data), Size));
  FuzzReader In{Data, Size};
  CheckBuilt(In);
  CheckBuilt(In);
  return 0;
}
