#include "dialogue/clock_time.h"

#include <cmath>
#include <cstdint>

#include "dialogue/number_text.h"

namespace {

// Takes the field before the first colon of Text[Start..] (empty when there
// is none, Start then unchanged) and moves Start past that colon.
std::string TakeField(const std::string& Text, std::string::size_type& Start) {
  const std::string::size_type Colon = Text.find(':', Start);
  if (Colon == std::string::npos) return std::string();
  std::string Field = Text.substr(Start, Colon - Start);
  Start = Colon + 1;
  return Field;
}

}  // namespace

ClockValue ParseClockTime(const std::string& Text) {
  std::string::size_type Start = 0;
  const std::string HoursText = TakeField(Text, Start);
  const std::string MinutesText = TakeField(Text, Start);
  const std::string SecondsText = Text.substr(Start);
  int32_t H = 0;
  int32_t M = 0;
  int32_t ErrorPos = 0;
  long double S = 0.0L;
  // A field that is no valid number adds what its conversion delivers.
  ParseInteger(HoursText, H, ErrorPos);
  ParseInteger(MinutesText, M, ErrorPos);
  ParseReal(SecondsText, S, ErrorPos);
  // The first sum is exact: both products are integers below 2^43.
  const long double Hours =
      ((static_cast<long double>(H) * 3600.0L + static_cast<long double>(M) * 60.0L) + S) /
      3600.0L;
  return DecimalHoursToClock(Hours);
}

ClockValue DecimalHoursToClock(long double Hours) {
  const long double Sign = Hours < 0.0L ? -1.0L : 1.0L;  // -0.0 counts as positive
  const long double Magnitude = std::fabs(Hours);
  // Truncation toward zero; a magnitude of 2^63 or more has no fraction bits
  // in extended and is its own whole part, an infinity included.
  const long double Whole = std::trunc(Magnitude);
  if (std::isinf(Magnitude)) return Sign * Magnitude;
  return Sign * (Whole + (Magnitude - Whole) * 0.6L);
}
