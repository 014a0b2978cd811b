// The instant, duration and Julian Date texts of sunpole-ephemeris.
//
// Checks, on the input as text:
// - ParseInstant: an accepted text has fields in their ranges (the year
//   within the accepted years, a day of its month, hours 0..23, minutes
//   0..59, nanoseconds below 60 s); its canonical text reads back to the
//   same fields, prints the same again, and gives the same Julian Date bit
//   for bit; the nanosecond count reads back to the same fields; a text
//   with a UTC offset is the text before the offset, read as UT, minus the
//   offset written out here, to the nanosecond.  A
//   rejected text gives a problem of one line (no control byte), and the
//   error line written for it is exactly one line;
// - ParseDuration: an accepted text gives more than 0 and at most the
//   largest step, and that count written back as seconds with 9 decimals
//   reads back to it; a rejected one gives one line;
// - ParseJulianDate: an accepted text gives a Julian Date of the accepted
//   years whose instant, rounded to the millisecond, parses and lies within
//   half a millisecond (and the rounding of the count) of it; a rejected
//   one gives one line.
// And on instants built from the input's bytes as fields (first byte 0xF1),
// written with a T, t or space, a fraction after a point or a comma, and
// no zone, Z, z or a UTC offset in its three forms:
// - the text is accepted exactly when the date exists by a calendar rule
//   written out here, the time and the offset are in range and UT stays
//   within the accepted years, and then the local time's Julian Date is
//   JulianDateAt of the fields bit for bit and the instant is the local
//   one less the offset, to the nanosecond.
// And on "now" (first byte 0xF2, then 8 bytes of the system clock): only
// that word is read as the clock, to the millisecond below ("-" being
// standard input, and any other word an instant or refused).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "measurement/instant.h"
#include "ephemeris_tool/tool.h"
#include "tests/fuzz/error_line.h"
#include "tests/fuzz/fuzz_support.h"

using namespace sunpole;

namespace {

std::string Decimal(Nanoseconds Value) {
  std::string Digits;
  do {
    Digits.insert(Digits.begin(), static_cast<char>('0' + static_cast<int>(Value % 10)));
    Value /= 10;
  } while (Value != 0);
  return Digits;
}

int64_t Pow10(uint64_t Exponent) {
  int64_t P = 1;
  for (uint64_t K = 0; K < Exponent; ++K) P *= 10;
  return P;
}

std::string FieldsOf(const Instant& I) {
  char Text[96];
  std::snprintf(Text, sizeof Text, "%d-%d-%d %d:%d %lld ns", I.Date.Year, I.Date.Month, I.Date.Day,
                I.Hours, I.Minutes, static_cast<long long>(I.Nanoseconds));
  return Text;
}

bool SameFields(const Instant& A, const Instant& B) {
  return A.Date.Year == B.Date.Year && A.Date.Month == B.Date.Month && A.Date.Day == B.Date.Day &&
         A.Hours == B.Hours && A.Minutes == B.Minutes && A.Nanoseconds == B.Nanoseconds;
}

// The calendar written out: Julian month lengths up to 1582, Gregorian from
// 1583, October 1582 without its days 5 to 14.
bool DateExists(int64_t Year, int64_t Month, int64_t Day) {
  if (Year < EarliestYear || Year > LatestYear || Month < 1 || Month > 12 || Day < 1) return false;
  static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Leap = Year < 1583 ? Year % 4 == 0 : (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
  const int64_t Length = Month == 2 && Leap ? 29 : Days[Month - 1];
  if (Day > Length) return false;
  return !(Year == 1582 && Month == 10 && Day >= 5 && Day <= 14);
}

// An accepted text that ends in a UTC offset (a sign after the T):
// the instant is the local time before it less the offset.
void CheckOffset(const std::string& Text, const Instant& I) {
  const std::size_t T = Text.find_first_of("Tt ", 1);
  const std::size_t Sign = Text.find_last_of("+-");
  if (T == std::string::npos || Sign == std::string::npos || Sign < T) return;
  Instant Local{};
  std::string Problem;
  FUZZ_CHECK(ParseInstant(Text.substr(0, Sign), Local, Problem), Shown(Text) + ": " + Problem);
  std::string Digits;
  for (const char C : Text.substr(Sign + 1))
    if (C != ':') Digits.push_back(C);
  FUZZ_CHECK(Digits.size() == 2 || Digits.size() == 4, Shown(Text));
  const int64_t Hours = (Digits[0] - '0') * 10 + (Digits[1] - '0');
  const int64_t Minutes = Digits.size() == 4 ? (Digits[2] - '0') * 10 + (Digits[3] - '0') : 0;
  Nanoseconds Offset = static_cast<Nanoseconds>((Hours * 60 + Minutes) * 60) * NanosecondsPerSecond;
  if (Text[Sign] == '-') Offset = -Offset;
  FUZZ_CHECK(NanosecondsOf(I) == NanosecondsOf(Local) - Offset, Shown(Text) + " gave " + FieldsOf(I));
}

void CheckInstant(const std::string& Text) {
  Instant I{};
  std::string Problem;
  if (!ParseInstant(Text, I, Problem)) {
    CheckErrorLine(Text, Text, Problem);
    return;
  }
  FUZZ_CHECK(DateExists(I.Date.Year, I.Date.Month, I.Date.Day) && I.Hours >= 0 && I.Hours <= 23 &&
                 I.Minutes >= 0 && I.Minutes <= 59 && I.Nanoseconds >= 0 &&
                 I.Nanoseconds < 60 * NanosecondsPerSecond,
             Shown(Text) + " gave " + FieldsOf(I));
  std::string Canonical;
  AppendInstant(Canonical, I);
  Instant Back{};
  FUZZ_CHECK(ParseInstant(Canonical, Back, Problem), Shown(Canonical) + ": " + Problem);
  FUZZ_CHECK(SameFields(I, Back), Shown(Text) + " and " + Shown(Canonical));
  std::string Again;
  AppendInstant(Again, Back);
  FUZZ_CHECK(Again == Canonical, Shown(Again) + " after " + Shown(Canonical));
  const long double JD = JulianDateOfInstant(I), JDBack = JulianDateOfInstant(Back);
  FUZZ_CHECK(std::memcmp(&JD, &JDBack, 10) == 0, Shown(Canonical) + ": another Julian Date");
  FUZZ_CHECK(SameFields(InstantOfNanoseconds(NanosecondsOf(I)), I), FieldsOf(I));
  CheckOffset(Text, I);
}

void CheckDuration(const std::string& Text) {
  Nanoseconds Step = 0;
  std::string Problem;
  if (!ParseDuration(Text, Step, Problem)) {
    CheckErrorLine(Text, Text, Problem);
    return;
  }
  FUZZ_CHECK(Step > 0 && Step <= MaxStepNanoseconds, Shown(Text));
  std::string Fraction = Decimal(Step % NanosecondsPerSecond);
  Fraction.insert(0, 9 - Fraction.size(), '0');
  const std::string Seconds = Decimal(Step / NanosecondsPerSecond) + "." + Fraction + "s";
  Nanoseconds Back = 0;
  FUZZ_CHECK(ParseDuration(Seconds, Back, Problem) && Back == Step,
             Shown(Text) + " as " + Shown(Seconds) + ": " + Problem);
}

void CheckJulianDate(const std::string& Text) {
  JulianDate JD = 0.0L;
  std::string Problem;
  if (!ParseJulianDate(Text, JD, Problem)) {
    CheckErrorLine(Text, Text, Problem);
    return;
  }
  const Instant I = InstantOfJulianDate(JD);
  std::string Canonical;
  AppendInstant(Canonical, I);
  Instant Back{};
  FUZZ_CHECK(ParseInstant(Canonical, Back, Problem), Shown(Text) + " as " + Shown(Canonical));
  FUZZ_CHECK(I.Nanoseconds % 1000000 == 0, Shown(Canonical));
  // Half a millisecond, and the rounding of (JD + 0.5) * 86400000 at up to
  // 3.7e8 days (2^-8 ms) and of the JD taken back (2^-35 day).
  const long double Apart = (JulianDateOfInstant(Back) - JD) * 86400000.0L;
  FUZZ_CHECK(Apart <= 0.5L + 0.01L && Apart >= -0.5L - 0.01L,
             Shown(Text) + " as " + Shown(Canonical));
}

// Fields from bytes, written as text with two-digit fields, a T, t or
// space before the time, the fraction after a point or a comma (or none),
// and no zone, Z, z or a UTC offset (+HH, +HHMM, +HH:MM or with -).
void CheckBuiltInstant(const uint8_t* Data, std::size_t Size) {
  if (Size < 16) return;
  const auto Take = [&Data](int Bytes) {
    uint64_t V = 0;
    for (int K = 0; K < Bytes; ++K) V = V << 8 | *Data++;
    return V;
  };
  // Years around the switch, the present, year 0 and the ends of the range.
  const uint64_t Kind = Take(1) % 4;
  const int64_t Raw = static_cast<int64_t>(Take(3) % 2000004) - 1000002;
  const int64_t Year = Kind == 0 ? 1582 + Raw % 3 : Kind == 1 ? Raw % 3000 : Raw;
  const int64_t Month = static_cast<int64_t>(Take(1) % 14);
  const int64_t Day = static_cast<int64_t>(Take(1) % 33);
  const int64_t Hours = static_cast<int64_t>(Take(1) % 26);
  const int64_t Minutes = static_cast<int64_t>(Take(1) % 62);
  const int64_t Seconds = static_cast<int64_t>(Take(1) % 62);
  const int64_t Nanos = static_cast<int64_t>(Take(3) % 1000000000);
  const uint64_t Form = Take(1);
  const int64_t OffsetHours = static_cast<int64_t>(Take(1) % 26);
  const int64_t OffsetMinutes = static_cast<int64_t>(Take(1) % 62);
  const uint64_t Digits = 1 + Take(1) % 9;  // of the fraction

  const char Separator = "TtT "[Form & 3];
  const uint64_t FractionForm = (Form >> 2) % 3;  // none, point, comma
  const uint64_t Zone = (Form >> 4) % 9;  // none, Z, z, +HH, +HHMM, +HH:MM, -HH, -HHMM, -HH:MM
  char Text[96];
  std::snprintf(Text, sizeof Text, "%s%04lld-%02lld-%02lld%c%02lld:%02lld:%02lld",
                Year < 0 ? "-" : "", static_cast<long long>(Year < 0 ? -Year : Year),
                static_cast<long long>(Month), static_cast<long long>(Day), Separator,
                static_cast<long long>(Hours), static_cast<long long>(Minutes),
                static_cast<long long>(Seconds));
  std::string Written = Text;
  // The fraction's first Digits digits of the nine; the rest are zero.
  int64_t Fraction = Nanos;
  if (FractionForm == 0) {
    Fraction = 0;
  } else {
    char Nine[16];
    std::snprintf(Nine, sizeof Nine, "%09lld", static_cast<long long>(Nanos));
    Written += FractionForm == 1 ? '.' : ',';
    Written.append(Nine, Digits);
    Fraction = Nanos / Pow10(9 - Digits) * Pow10(9 - Digits);
  }
  int64_t OffsetSeconds = 0;
  if (Zone == 1) Written += 'Z';
  if (Zone == 2) Written += 'z';
  if (Zone >= 3) {
    char Offset[16];
    const char Sign = Zone <= 5 ? '+' : '-';
    const uint64_t Shape = (Zone - 3) % 3;
    if (Shape == 0)
      std::snprintf(Offset, sizeof Offset, "%c%02lld", Sign, static_cast<long long>(OffsetHours));
    else
      std::snprintf(Offset, sizeof Offset, Shape == 1 ? "%c%02lld%02lld" : "%c%02lld:%02lld", Sign,
                    static_cast<long long>(OffsetHours), static_cast<long long>(OffsetMinutes));
    Written += Offset;
    OffsetSeconds = (OffsetHours * 60 + (Shape == 0 ? 0 : OffsetMinutes)) * 60;
    if (Sign == '-') OffsetSeconds = -OffsetSeconds;
  }
  const bool OffsetValid = Zone < 3 || (OffsetHours < 24 && ((Zone - 3) % 3 == 0 || OffsetMinutes < 60));
  bool Valid = DateExists(Year, Month, Day) && Hours < 24 && Minutes < 60 && Seconds < 60 && OffsetValid;
  // UT is the local time less the offset; it may fall on the day before or
  // after, which must still lie within the accepted years.
  const int64_t LocalSecond = (Hours * 60 + Minutes) * 60 + Seconds;
  const int64_t UniversalSecond = LocalSecond - OffsetSeconds;
  if (Valid && Year == LatestYear && Month == 12 && Day == 31 && UniversalSecond >= 86400) Valid = false;
  if (Valid && Year == EarliestYear && Month == 1 && Day == 1 && UniversalSecond < 0) Valid = false;

  Instant I{};
  std::string Problem;
  const bool Accepted = ParseInstant(Written, I, Problem);
  FUZZ_CHECK(Accepted == Valid, Shown(Written) + (Accepted ? " accepted" : " rejected: " + Problem));
  if (!Accepted) return;
  // The local time's Julian Date is JulianDateAt of the fields bit for bit;
  // the offset moves the instant by exactly its nanoseconds.
  const long double Want = JulianDateAt(
      CalendarDate{static_cast<int32_t>(Day), static_cast<int32_t>(Month), static_cast<int32_t>(Year)},
      static_cast<int32_t>(Hours), static_cast<int32_t>(Minutes),
      static_cast<long double>(Seconds * NanosecondsPerSecond + Fraction) / 1000000000.0L);
  if (OffsetSeconds == 0) {
    const long double Got = JulianDateOfInstant(I);
    FUZZ_CHECK(std::memcmp(&Got, &Want, 10) == 0, Shown(Written) + ": another Julian Date");
    return;
  }
  Instant Local{};
  Local.Date = CalendarDate{static_cast<int32_t>(Day), static_cast<int32_t>(Month), static_cast<int32_t>(Year)};
  Local.Hours = static_cast<int32_t>(Hours);
  Local.Minutes = static_cast<int32_t>(Minutes);
  Local.Nanoseconds = Seconds * NanosecondsPerSecond + Fraction;
  const long double LocalJD = JulianDateOfInstant(Local);
  FUZZ_CHECK(std::memcmp(&LocalJD, &Want, 10) == 0, Shown(Written) + ": another local Julian Date");
  FUZZ_CHECK(NanosecondsOf(I) ==
                 NanosecondsOf(Local) - static_cast<Nanoseconds>(OffsetSeconds) * NanosecondsPerSecond,
             Shown(Written) + " gave " + FieldsOf(I));
}

// "now" read by the option reader from a system clock of the input's
// bytes: exactly that word is accepted, any other spelling refused; the
// instant is the clock's count cut to the millisecond below, counted from
// 1970-01-01 0 h UT, which is day 2440588 of NanosecondsOf's count.
int64_t ClockValue = 0;
int64_t FuzzClock() { return ClockValue; }

std::ptrdiff_t Discard(void*, const char*, std::size_t Size, int&) {
  return static_cast<std::ptrdiff_t>(Size);
}

void CheckNow(const uint8_t* Data, std::size_t Size) {
  if (Size < 8) return;
  uint64_t Raw = 0;
  for (int K = 0; K < 8; ++K) Raw = Raw << 8 | Data[K];
  ClockValue = static_cast<int64_t>(Raw >> 1) * ((Raw & 1) != 0 ? -1 : 1);
  const std::string Word(reinterpret_cast<const char*>(Data) + 8, Size - 8);
  const ToolStreams Streams{ByteSource{nullptr, nullptr}, ByteSink{Discard, nullptr},
                            ByteSink{Discard, nullptr}, false, false, nullptr, FuzzClock};
  ToolRequest Request;
  const int Code = ReadToolRequest({"--", Word}, Streams, Request);
  Instant Parsed{};
  std::string Problem;
  const bool AnInstant = ParseInstant(Word, Parsed, Problem);
  // "-" alone is standard input, also after "--".
  FUZZ_CHECK((Code == ExitSuccess) == (Word == "now" || Word == "-" || AnInstant), Shown(Word));
  if (Word != "now") return;
  Instant Back{};
  FUZZ_CHECK(Request.Instants.size() == 1 && ParseInstant(Request.Instants[0].Text, Back, Problem),
             Shown(Word));
  int64_t Milliseconds = ClockValue / 1000000;
  if (ClockValue % 1000000 != 0 && ClockValue < 0) --Milliseconds;
  const Nanoseconds Want = static_cast<Nanoseconds>(2440588) * NanosecondsPerDay +
                           static_cast<Nanoseconds>(Milliseconds) * 1000000;
  FUZZ_CHECK(NanosecondsOf(Back) == Want, Request.Instants[0].Text + " for the clock " +
                                              std::to_string(ClockValue));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  if (Size > 0 && Data[0] == 0xF1) {
    CheckBuiltInstant(Data + 1, Size - 1);
    return 0;
  }
  if (Size > 0 && Data[0] == 0xF2) {
    CheckNow(Data + 1, Size - 1);
    return 0;
  }
  const std::string Text(reinterpret_cast<const char*>(Data), Size);
  CheckInstant(Text);
  CheckDuration(Text);
  CheckJulianDate(Text);
  return 0;
}
