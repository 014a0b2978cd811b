// ParseInteger on arbitrary bytes and on texts built from the input.
//
// Checks:
// - any text: the error position is 0 or 1..length+1, and value and error
//   position are those of a separate reading of the syntax (blanks, one
//   sign, decimal or $/x/X/0x/0X hexadecimal, nothing after), with the
//   value on failure as the digits read before the failing byte;
// - a 32-bit V drawn from the input (and the value of the input itself when
//   it parses): V in decimal with leading blanks, zeros and a "+", and in
//   every hexadecimal form (each prefix, upper and lower digits, the
//   pattern of V or a minus sign before the pattern of -V) reads back as V
//   with error position 0; the same text with a byte appended that cannot
//   continue it fails at exactly that byte with the digits read so far;
// - a ninth significant hexadecimal digit fails at its position, a ninth
//   digit after a leading zero does not;
// - a 64-bit decimal outside the 32-bit range fails: at length + 1 with
//   the low 32 bits when it was read to its end, else at the digit that
//   arrives after a magnitude above 214748364.

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/number_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct IntegerResult {
  int32_t Value;
  int32_t ErrorPos;
};

IntegerResult Parsed(const std::string& Text) {
  IntegerResult R{-7777, -7777};
  ParseInteger(Text, R.Value, R.ErrorPos);
  return R;
}

int32_t PositionOf(std::size_t Index) { return static_cast<int32_t>(Index + 1); }

int DigitValue(char C, int Base) {
  if (C >= '0' && C <= '9') return C - '0';
  if (Base == 16 && C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (Base == 16 && C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// The syntax read once more, with 64-bit arithmetic and no shortcuts.
IntegerResult Expected(const std::string& T) {
  const std::size_t N = T.size();
  std::size_t I = 0;
  while (I < N && T[I] == ' ') ++I;
  bool Minus = false;
  if (I < N && (T[I] == '+' || T[I] == '-')) Minus = T[I++] == '-';
  int Base = 10;
  if (I < N && (T[I] == '$' || T[I] == 'x' || T[I] == 'X')) {
    Base = 16;
    I += 1;
  } else if (I + 1 < N && T[I] == '0' && (T[I + 1] == 'x' || T[I + 1] == 'X')) {
    Base = 16;
    I += 2;
  }
  if (I == N) return {0, PositionOf(N)};  // no digit
  const uint64_t Limit = Base == 16 ? 0x0FFFFFFFu : 214748364u;
  uint64_t Magnitude = 0;
  for (; I < N; ++I) {
    const int D = DigitValue(T[I], Base);
    if (D < 0 || Magnitude > Limit)
      return {SignedOf(static_cast<uint32_t>(Magnitude)), PositionOf(I)};
    Magnitude = Magnitude * static_cast<uint64_t>(Base) + static_cast<uint64_t>(D);
  }
  const uint32_t Low = static_cast<uint32_t>(Magnitude);
  const int32_t Value = SignedOf(Minus ? 0u - Low : Low);
  const uint64_t Largest = Minus ? 2147483648u : 2147483647u;
  if (Base == 10 && Magnitude > Largest) return {Value, PositionOf(N)};
  return {Value, 0};
}

void CheckAgainstExpected(const std::string& Text) {
  const IntegerResult Got = Parsed(Text);
  FUZZ_CHECK(Got.ErrorPos == 0 ||
                 (Got.ErrorPos >= 1 && static_cast<std::size_t>(Got.ErrorPos) <= Text.size() + 1),
             Shown(Text) + " error position " + std::to_string(Got.ErrorPos));
  const IntegerResult Want = Expected(Text);
  FUZZ_CHECK(Got.Value == Want.Value && Got.ErrorPos == Want.ErrorPos,
             Shown(Text) + " gives " + std::to_string(Got.Value) + " at " +
                 std::to_string(Got.ErrorPos) + ", want " + std::to_string(Want.Value) + " at " +
                 std::to_string(Want.ErrorPos));
}

void CheckIs(const std::string& Text, int32_t Value, int32_t ErrorPos) {
  const IntegerResult Got = Parsed(Text);
  FUZZ_CHECK(Got.Value == Value && Got.ErrorPos == ErrorPos,
             Shown(Text) + " gives " + std::to_string(Got.Value) + " at " +
                 std::to_string(Got.ErrorPos) + ", want " + std::to_string(Value) + " at " +
                 std::to_string(ErrorPos));
}

std::string HexDigits(uint32_t U, bool Upper) {
  const char* Digits = Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string S;
  do {
    S.insert(S.begin(), Digits[U % 16]);
    U /= 16;
  } while (U != 0);
  return S;
}

std::string DecimalDigits(uint64_t U) { return std::to_string(U); }

// A byte that cannot continue a number of the base: Candidate itself when
// it cannot, else a letter beyond f.  An x or X is no candidate either: after
// a lone 0 it would make the hexadecimal prefix 0x.
char Stopper(uint8_t Candidate, int Base) {
  const char C = static_cast<char>(Candidate);
  return DigitValue(C, Base) < 0 && C != 'x' && C != 'X' ? C : 'q';
}

// V in every written form, each read back, then with a byte appended.
void CheckForms(int32_t V, FuzzReader& In) {
  const uint32_t U = static_cast<uint32_t>(V);
  const uint32_t Magnitude = V < 0 ? 0u - U : U;
  const std::string Blanks(In.Below(4), ' ');
  const std::string Zeros(In.Below(4), '0');
  const uint8_t Extra = In.Byte();

  // Decimal: the digits of |V| after "-" (V < 0) or nothing or "+".
  std::string Signs[2] = {V < 0 ? "-" : "", V < 0 ? "-" : "+"};
  for (const std::string& Sign : Signs) {
    const std::string Text = Blanks + Sign + Zeros + DecimalDigits(Magnitude);
    CheckIs(Text, V, 0);
    const std::string Longer = Text + Stopper(Extra, 10);
    CheckIs(Longer, SignedOf(Magnitude), PositionOf(Text.size()));
  }

  // Hexadecimal: the pattern of V, or "-" and the pattern of -V.
  const char* Prefixes[] = {"$", "x", "X", "0x", "0X"};
  for (const char* Prefix : Prefixes) {
    for (const bool Upper : {false, true}) {
      const uint32_t Negated = 0u - U;
      const std::string Plain =
          Blanks + (Extra % 2 == 0 ? "" : "+") + Prefix + Zeros + HexDigits(U, Upper);
      const std::string Minus = Blanks + "-" + Prefix + Zeros + HexDigits(Negated, Upper);
      CheckIs(Plain, V, 0);
      CheckIs(Minus, V, 0);
      CheckIs(Plain + Stopper(Extra, 16), V, PositionOf(Plain.size()));
      CheckIs(Minus + Stopper(Extra, 16), SignedOf(Negated), PositionOf(Minus.size()));
      // One more hexadecimal digit: a ninth significant one fails there.
      const char Digit = HexDigits(Extra % 16u, Upper)[0];
      const std::string Nine = Plain + Digit;
      if (U > 0x0FFFFFFFu) {
        CheckIs(Nine, V, PositionOf(Plain.size()));
      } else {
        CheckIs(Nine, SignedOf(U * 16u + static_cast<uint32_t>(Extra % 16u)), 0);
      }
    }
  }
}

// A 64-bit decimal outside the 32-bit range.
void CheckOutOfRange(int64_t W, FuzzReader& In) {
  if (W >= -2147483648LL && W <= 2147483647LL) return;
  const bool Minus = W < 0;
  const uint64_t Magnitude = Minus ? 0u - static_cast<uint64_t>(W) : static_cast<uint64_t>(W);
  const std::string Head = std::string(In.Below(3), ' ') + (Minus ? "-" : "");
  const std::string Digits = DecimalDigits(Magnitude);
  const std::string Text = Head + Digits;
  uint64_t Sofar = 0;
  for (std::size_t I = 0; I < Digits.size(); ++I) {
    if (Sofar > 214748364u) {
      CheckIs(Text, SignedOf(static_cast<uint32_t>(Sofar)), PositionOf(Head.size() + I));
      return;
    }
    Sofar = Sofar * 10u + static_cast<uint64_t>(Digits[I] - '0');
  }
  const uint32_t Low = static_cast<uint32_t>(Magnitude);
  CheckIs(Text, SignedOf(Minus ? 0u - Low : Low), PositionOf(Text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  CheckAgainstExpected(Text);

  FuzzReader In{Data, Size};
  const int32_t V = SignedOf(In.U32());
  CheckForms(V, In);
  const IntegerResult Own = Parsed(Text);
  if (Own.ErrorPos == 0) CheckForms(Own.Value, In);
  const uint64_t Raw = In.U64();
  // Mostly just outside the range, sometimes anywhere in 64 bits.
  const int64_t Near = static_cast<int64_t>(Raw % 8192u) - 4096;
  const int64_t W = (Raw >> 62) == 0 ? static_cast<int64_t>(Raw) - (int64_t{1} << 61)
                                     : (Near < 0 ? -2147483648LL + Near : 2147483647LL + Near);
  CheckOutOfRange(W, In);
  return 0;
}
