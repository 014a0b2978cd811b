// ParseClockTime and DecimalHoursToClock.
//
// Checks:
// - any text: the result is DecimalHoursToClock of ((h * 3600 + m * 60) + s)
//   / 3600 with h, m the values ParseInteger delivers for the text before the
//   first colon and between the first two colons and s the value ParseReal
//   delivers for the rest (fields split here; a missing colon leaves the
//   field empty), bit for bit;
// - built texts "h:m:s" with small integer h, m and seconds with up to
//   three decimals: the result is sign * (whole + fraction * 0.6) of the
//   total formed here from the known numbers, bit for bit; with h >= 0 and
//   m, s below 60 it is within 2^-60 * max(1, h) of h + m/100 + s/6000 (a
//   handful of roundings of at most 2^-64 relative each, on both sides);
// - DecimalHoursToClock of any extended value (raw bytes, so NaN, infinity,
//   denormals and invalid encodings): NaN and invalid encodings give NaN;
//   -0 and +0 give +0; a magnitude of 2^63 or more comes back unchanged;
//   a finite smaller value gives a finite one with the same whole hours, a
//   fraction of at most 0.6, the value of the rule bit for bit, and the
//   negated value for the negated input.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dialogue/clock_time.h"
#include "common/number_text.h"
#include "tests/fuzz/fuzz_support.h"

using namespace sunpole;

namespace {

constexpr long double TwoTo63 = 9223372036854775808.0L;

// ((h * 3600 + m * 60) + s) / 3600 in extended: the fields in decimal hours.
long double DecimalHours(int32_t H, int32_t M, long double S) {
  return ((static_cast<long double>(H) * 3600.0L + static_cast<long double>(M) * 60.0L) + S) /
         3600.0L;
}

// The rule of the clock form, for magnitudes below 2^63.
long double ClockOf(long double Hours) {
  const long double Sign = Hours < 0.0L ? -1.0L : 1.0L;
  const long double A = std::fabs(Hours);
  const long double Whole = std::trunc(A);
  return Sign * (Whole + (A - Whole) * 0.6L);
}

void CheckComposition(const std::string& Text) {
  std::string Fields[3];  // hours, minutes, the rest
  std::string Rest = Text;
  for (int F = 0; F < 2; ++F) {
    const std::size_t Colon = Rest.find(':');
    if (Colon == std::string::npos) break;
    Fields[F] = Rest.substr(0, Colon);
    Rest.erase(0, Colon + 1);
  }
  Fields[2] = Rest;
  int32_t H = 0, M = 0, Pos = 0;
  long double S = 0.0L;
  ParseInteger(Fields[0], H, Pos);
  ParseInteger(Fields[1], M, Pos);
  ParseReal(Fields[2], S, Pos);
  const long double Hours = DecimalHours(H, M, S);
  const long double Want = DecimalHoursToClock(Hours);
  const long double Got = ParseClockTime(Text);
  FUZZ_CHECK(SameExtended(Got, Want),
             Shown(Text) + " gives " + Described(Got) + ", want " + Described(Want));
}

void CheckBuilt(FuzzReader& In) {
  const int32_t H = static_cast<int32_t>(In.Below(200001)) - 100000;
  const int32_t M = static_cast<int32_t>(In.Below(10000));
  const uint32_t Thousandths = In.Below(100000000);  // seconds below 100000
  const uint32_t Decimals = In.Below(4);
  uint32_t Scale = 1;
  for (uint32_t K = 0; K < Decimals; ++K) Scale *= 10u;
  const uint32_t Scaled = Thousandths / (1000u / Scale);  // seconds * 10^Decimals
  std::string Seconds = std::to_string(Scaled);
  if (Decimals > 0) {
    if (Seconds.size() <= Decimals) Seconds.insert(0, Decimals + 1 - Seconds.size(), '0');
    Seconds.insert(Seconds.size() - Decimals, ".");
  }
  const std::string Text = std::to_string(H) + ":" + std::to_string(M) + ":" + Seconds;
  const long double S = static_cast<long double>(Scaled) / static_cast<long double>(Scale);
  const long double Hours = DecimalHours(H, M, S);
  const long double Want = ClockOf(Hours);
  const long double Got = ParseClockTime(Text);
  FUZZ_CHECK(SameExtended(Got, Want),
             Shown(Text) + " gives " + Described(Got) + ", want " + Described(Want));
  if (H >= 0 && M < 60 && S < 60.0L) {
    const long double Form =
        static_cast<long double>(H) + static_cast<long double>(M) / 100.0L + S / 6000.0L;
    const long double Tolerance = std::ldexp(Form > 1.0L ? Form : 1.0L, -60);
    FUZZ_CHECK(std::fabs(Got - Form) <= Tolerance,
               Shown(Text) + " gives " + Described(Got) + ", hours and minutes " + Described(Form));
  }
}

void CheckDecimalHours(long double X) {
  const long double Got = DecimalHoursToClock(X);
  const std::string Case = "DecimalHoursToClock(" + Described(X) + ") = " + Described(Got);
  if (IsInvalidEncoding(X) || std::isnan(X)) {
    FUZZ_CHECK(std::isnan(Got), Case);
    return;
  }
  if (X == 0.0L) {
    FUZZ_CHECK(Got == 0.0L && !std::signbit(Got), Case);
    return;
  }
  if (!(std::fabs(X) < TwoTo63)) {
    FUZZ_CHECK(SameExtended(Got, X), Case);
    return;
  }
  FUZZ_CHECK(std::isfinite(Got), Case);
  FUZZ_CHECK(SameExtended(Got, ClockOf(X)), Case + ", want " + Described(ClockOf(X)));
  FUZZ_CHECK(std::trunc(Got) == std::trunc(X), Case);
  FUZZ_CHECK(std::fabs(Got - std::trunc(Got)) <= 0.6L, Case);
  const long double Negated = DecimalHoursToClock(-X);
  FUZZ_CHECK(SameExtended(Negated, -Got), Case + ", of the negated " + Described(Negated));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  CheckComposition(std::string(reinterpret_cast<const char*>(Data), Size));
  FuzzReader In{Data, Size};
  CheckDecimalHours(In.Extended());
  CheckBuilt(In);
  return 0;
}
