// Instants as ISO 8601 text in UT, durations and Julian Dates as text, and
// the exact nanosecond count of an instant.

#include "measurement/instant.h"

#include <cmath>

#include "common/number_text.h"
#include "sunpole/julian_date.h"

using sunpole::CalendarDate;
using sunpole::DateOfDayNumber;
using sunpole::DayNumberOf;
using sunpole::JulianDate;
using sunpole::JulianDateAt;

namespace {

const char* const MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// Both constants build on NanosecondsPerSecond. Instant.Nanoseconds holds seconds and their
// fraction together, and hours and minutes sit in their own fields.
constexpr int64_t NanosecondsPerMinute = 60 * NanosecondsPerSecond;
constexpr int64_t NanosecondsPerHour = 60 * NanosecondsPerMinute;

bool IsDigit(char C) { return C >= '0' && C <= '9'; }

// Reads exactly Count digits at Text[Pos]; false if they are not there.
bool ReadDigits(std::string_view Text, std::size_t& Pos, int32_t Count, int32_t& Value) {
  // Pos moves past each digit it reads, so on success it rests just after the field. On failure it
  // stops at the first byte that is not a digit, and every caller then returns false without using
  // Value.
  Value = 0;
  for (int32_t K = 0; K < Count; ++K, ++Pos) {
    if (Pos >= Text.size() || !IsDigit(Text[Pos])) return false;
    Value = Value * 10 + (Text[Pos] - '0');
  }
  return true;
}

// Floor of a / b for b > 0.
Nanoseconds FloorDiv(Nanoseconds A, Nanoseconds B) {
  // C++ division truncates toward zero, so a negative A with a remainder is moved down by one. For
  // example, -7 / 3 gives Q = -2, the remainder -1 is not zero and A < 0, so the result is -3.
  const Nanoseconds Q = A / B;
  return (A % B != 0 && A < 0) ? Q - 1 : Q;
}

// The sign is written first and the magnitude is passed to AppendUnsigned; only the error messages
// in this file use this.
std::string Decimal(int64_t Value) {
  std::string Out;
  if (Value < 0) Out.push_back('-');
  AppendUnsigned(Out, static_cast<uint64_t>(Value < 0 ? -Value : Value), 1);
  return Out;
}

// Shared text for every shape error, so a malformed instant always gets the same message whichever
// part failed.
const char* const InstantForms =
    "not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS[.fraction], "
    "with an optional Z or UTC offset such as +05:30";

// The end of an instant's text from Pos: nothing, Z (or z), or a UTC
// offset, a sign and HH, HHMM or HH:MM (hours 0..23, minutes 0..59).
// Returned: whether the text ends so; Offset in nanoseconds east of
// Greenwich, 0 for Z or nothing.
bool ReadOffset(std::string_view Text, std::size_t& Pos, int64_t& Offset, std::string& Problem) {
  Offset = 0;
  if (Pos == Text.size()) return true;
  if (Text[Pos] == 'Z' || Text[Pos] == 'z') {
    ++Pos;
  } else if (Text[Pos] == '+' || Text[Pos] == '-') {
    const bool West = Text[Pos] == '-';
    ++Pos;
    int32_t Hours = 0, Minutes = 0;
    bool Read = ReadDigits(Text, Pos, 2, Hours);
    // Minutes are read only when text remains after the hours, so "+05" alone means five hours.
    // The colon is optional, which accepts both "+0530" and "+05:30".
    if (Read && Pos < Text.size()) {
      if (Text[Pos] == ':') ++Pos;
      Read = ReadDigits(Text, Pos, 2, Minutes);
    }
    // A failed read sets Pos to npos. This skips the range check and makes the end check below
    // report the shape message.
    if (!Read) Pos = std::string_view::npos;
    // The range check applies only when the offset ends the text; anything left over is a shape
    // error instead.
    if (Pos == Text.size() && (Hours > 23 || Minutes > 59)) {
      Problem = "the UTC offset must lie within -23:59 and +23:59";
      return false;
    }
    // For +05:30 this is (5 * 60 + 30) * 60 = 19800 seconds' worth of nanoseconds, negated for a
    // minus sign.
    Offset = (static_cast<int64_t>(Hours) * 60 + Minutes) * 60 * NanosecondsPerSecond;
    if (West) Offset = -Offset;
  }
  if (Pos != Text.size()) {
    Problem = InstantForms;
    return false;
  }
  return true;
}

}  // namespace

// The shape of the text is checked fully before any range, so a malformed text always gets
// InstantForms. Then the year, month, day and time are checked in that order, and an offset is
// taken out last so that Result is in UT.
bool ParseInstant(std::string_view Text, Instant& Result, std::string& Problem) {
  std::size_t Pos = 0;
  bool Negative = false;
  if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) {
    Negative = Text[Pos] == '-';
    ++Pos;
  }
  // The year: 4 digits or more; beyond 7 significant digits it is out of
  // range whatever follows.
  const std::size_t YearStart = Pos;
  int64_t Year = 0;
  bool YearTooLarge = false;
  while (Pos < Text.size() && IsDigit(Text[Pos])) {
    // Year grows only while it is at most 99999999, so it stays well inside 64 bits however many
    // digits follow. Further digits only set YearTooLarge, which the range check refuses.
    if (Year > 99999999) YearTooLarge = true;
    else Year = Year * 10 + (Text[Pos] - '0');
    ++Pos;
  }
  int32_t Month = 0, Day = 0, Hours = 0, Minutes = 0, Seconds = 0;
  int64_t Fraction = 0;
  // At least four year digits are needed, leading zeros included: "0800-01-01" passes and
  // "800-01-01" does not.
  if (Pos - YearStart < 4 || Pos >= Text.size() || Text[Pos] != '-') {
    Problem = InstantForms;
    return false;
  }
  ++Pos;
  // Short-circuit order matters here: the second hyphen is checked first, and only then does ++Pos
  // step over it for the day.
  if (!ReadDigits(Text, Pos, 2, Month) || Pos >= Text.size() || Text[Pos] != '-' ||
      !ReadDigits(Text, ++Pos, 2, Day)) {
    Problem = InstantForms;
    return false;
  }
  bool WithTime = false;
  // A space is accepted as well as T, so a date and a time given as two fields and joined with a
  // space parse as one instant.
  if (Pos < Text.size() && (Text[Pos] == 'T' || Text[Pos] == 't' || Text[Pos] == ' ')) {
    WithTime = true;
    ++Pos;
    if (!ReadDigits(Text, Pos, 2, Hours) || Pos >= Text.size() || Text[Pos] != ':' ||
        !ReadDigits(Text, ++Pos, 2, Minutes)) {
      Problem = InstantForms;
      return false;
    }
    // Seconds are optional; "HH:MM" leaves Seconds and Fraction at 0.
    if (Pos < Text.size() && Text[Pos] == ':') {
      if (!ReadDigits(Text, ++Pos, 2, Seconds)) {
        Problem = InstantForms;
        return false;
      }
      if (Pos < Text.size() && (Text[Pos] == '.' || Text[Pos] == ',')) {
        ++Pos;
        int32_t Count = 0;
        while (Pos < Text.size() && IsDigit(Text[Pos])) {
          // Only the first 9 digits are accumulated, but Count keeps counting so that a longer
          // fraction is refused below.
          if (Count < 9) Fraction = Fraction * 10 + (Text[Pos] - '0');
          ++Count;
          ++Pos;
        }
        if (Count == 0) {
          Problem = InstantForms;
          return false;
        }
        if (Count > 9) {
          Problem = "more than 9 decimals of a second (the finest step is a nanosecond)";
          return false;
        }
        // This pads the fraction to nanoseconds. For ".5", Count is 1, and eight multiplications
        // by 10 give 500000000.
        for (; Count < 9; ++Count) Fraction *= 10;
      }
    }
  }
  int64_t Offset = 0;
  // A date without a time may end in Z but cannot carry an offset, and it means 0 h UT.
  if (!WithTime && Pos < Text.size() && (Text[Pos] == 'Z' || Text[Pos] == 'z')) ++Pos;
  if (!WithTime && Pos != Text.size()) {
    Problem = InstantForms;
    return false;
  }
  if (WithTime && !ReadOffset(Text, Pos, Offset, Problem)) return false;

  const int64_t SignedYear = Negative ? -Year : Year;
  if (YearTooLarge || SignedYear < EarliestYear || SignedYear > LatestYear) {
    Problem = "the year must lie within " + Decimal(EarliestYear) + " and +" + Decimal(LatestYear);
    return false;
  }
  const int32_t Y = static_cast<int32_t>(SignedYear);
  if (Month < 1 || Month > 12) {
    Problem = "there is no month " + Decimal(Month);
    return false;
  }
  // A date exists when its day number gives it back.
  const CalendarDate Date{Day, Month, Y};
  const CalendarDate Back = DateOfDayNumber(DayNumberOf(Date));
  if (Back.Day != Day || Back.Month != Month || Back.Year != Y) {
    // The Gregorian gap gets its own message; any other date that fails the round trip names its
    // month and year.
    if (sunpole::IsSkippedDate(Date))
      Problem = "1582-10-05 to 1582-10-14 do not exist: the Gregorian calendar follows "
                "1582-10-04 with 1582-10-15";
    else
      Problem = std::string(MonthNames[Month - 1]) + " " + Decimal(Y) + " has no day " + Decimal(Day);
    return false;
  }
  // Each field was read as exactly two digits, so it is already 0..99 and only the upper bound
  // needs a check.
  if (Hours > 23) {
    Problem = "there is no hour " + Decimal(Hours) + " (0 to 23)";
    return false;
  }
  if (Minutes > 59) {
    Problem = "there is no minute " + Decimal(Minutes) + " (0 to 59)";
    return false;
  }
  if (Seconds > 59) {
    Problem = "there is no second " + Decimal(Seconds) + " (0 to 59; UT has no leap seconds)";
    return false;
  }
  Instant Local;
  Local.Date = Date;
  Local.Hours = Hours;
  Local.Minutes = Minutes;
  // For "12:34:56.25" this is 56 seconds plus 250000000 ns.
  Local.Nanoseconds = static_cast<int64_t>(Seconds) * NanosecondsPerSecond + Fraction;
  // Without an offset the local fields already are UT, and they are returned without a round trip
  // through a nanosecond count.
  if (Offset == 0) {
    Result = Local;
    return true;
  }
  // UT is the local time minus its offset; the day may change, and with it
  // the year, which must still lie within the accepted years.
  const Instant Universal = InstantOfNanoseconds(NanosecondsOf(Local) - Offset);
  if (Universal.Date.Year < EarliestYear || Universal.Date.Year > LatestYear) {
    Problem = "the year must lie within " + Decimal(EarliestYear) + " and +" + Decimal(LatestYear);
    return false;
  }
  Result = Universal;
  return true;
}

Instant InstantOfUnixNanoseconds(int64_t SinceEpoch) {
  // 1970-01-01 is Julian Day Number 2440588; the clock is read to the
  // millisecond (floor, so also before 1970).
  constexpr Nanoseconds EpochDay = 2440588;
  constexpr int64_t PerMillisecond = 1000000;
  // This is a floor division to milliseconds. For -1500000 ns, truncation gives -1, the remainder
  // is negative and not zero, so the result is -2 ms.
  int64_t Milliseconds = SinceEpoch / PerMillisecond;
  if (SinceEpoch % PerMillisecond != 0 && SinceEpoch < 0) --Milliseconds;
  // Adding the epoch's day number puts the count on the day-number scale that NanosecondsOf and
  // InstantOfNanoseconds share.
  return InstantOfNanoseconds(EpochDay * NanosecondsPerDay +
                              static_cast<Nanoseconds>(Milliseconds) * PerMillisecond);
}

void AppendInstant(std::string& Out, const Instant& Value) {
  const int32_t Year = Value.Date.Year;
  // Years after 9999 get a '+' and years before 0 get a '-', so a year of five or more digits is
  // never read as a shorter one. The magnitude is written with at least four digits, the minimum
  // ParseInstant asks for.
  if (Year < 0) Out.push_back('-');
  if (Year > 9999) Out.push_back('+');
  // The magnitude is taken in 64 bits, so negating the year cannot overflow int32_t.
  AppendUnsigned(Out, static_cast<uint64_t>(Year < 0 ? -static_cast<int64_t>(Year) : Year), 4);
  Out.push_back('-');
  AppendUnsigned(Out, static_cast<uint64_t>(Value.Date.Month), 2);
  Out.push_back('-');
  AppendUnsigned(Out, static_cast<uint64_t>(Value.Date.Day), 2);
  Out.push_back('T');
  AppendUnsigned(Out, static_cast<uint64_t>(Value.Hours), 2);
  Out.push_back(':');
  AppendUnsigned(Out, static_cast<uint64_t>(Value.Minutes), 2);
  Out.push_back(':');
  AppendUnsigned(Out, static_cast<uint64_t>(Value.Nanoseconds / NanosecondsPerSecond), 2);
  // Trailing zeros are dropped from the fraction, and Digits keeps the leading ones. For
  // 250000000, seven divisions leave 25 with Digits 2, which gives ".25"; for 5000000 they leave 5
  // with Digits 3, which gives ".005".
  int64_t Fraction = Value.Nanoseconds % NanosecondsPerSecond;
  if (Fraction != 0) {
    int32_t Digits = 9;
    // This loop ends because Fraction is not zero here.
    while (Fraction % 10 == 0) {
      Fraction /= 10;
      --Digits;
    }
    Out.push_back('.');
    AppendUnsigned(Out, static_cast<uint64_t>(Fraction), Digits);
  }
  Out.push_back('Z');
}

JulianDate JulianDateOfInstant(const Instant& Value) {
  // The seconds and their fraction become one long double, and JulianDateAt does the rest of the
  // conversion.
  const long double Seconds =
      static_cast<long double>(Value.Nanoseconds) / static_cast<long double>(NanosecondsPerSecond);
  return JulianDateAt(Value.Date, Value.Hours, Value.Minutes, Seconds);
}

Nanoseconds NanosecondsOf(const Instant& Value) {
  // This is the inverse of InstantOfNanoseconds: day number times a day, plus the hours, minutes
  // and nanoseconds of the day.
  const Nanoseconds Days = DayNumberOf(Value.Date);
  return Days * NanosecondsPerDay + static_cast<Nanoseconds>(Value.Hours) * NanosecondsPerHour +
         static_cast<Nanoseconds>(Value.Minutes) * NanosecondsPerMinute + Value.Nanoseconds;
}

Instant InstantOfNanoseconds(Nanoseconds Count) {
  // Floor division keeps OfDay within [0, NanosecondsPerDay). A Count of -1 gives Days -1 and the
  // last nanosecond of the day before day number 0.
  const Nanoseconds Days = FloorDiv(Count, NanosecondsPerDay);
  const int64_t OfDay = static_cast<int64_t>(Count - Days * NanosecondsPerDay);
  Instant Result;
  Result.Date = DateOfDayNumber(static_cast<int64_t>(Days));
  Result.Hours = static_cast<int32_t>(OfDay / NanosecondsPerHour);
  Result.Minutes = static_cast<int32_t>(OfDay % NanosecondsPerHour / NanosecondsPerMinute);
  Result.Nanoseconds = OfDay % NanosecondsPerMinute;
  return Result;
}

bool ParseDuration(std::string_view Text, Nanoseconds& Result, std::string& Problem) {
  const char* const Forms =
      "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d";
  std::size_t Pos = 0;
  // A leading '-' is accepted for the shape only, so that a negative step gets the "greater than
  // zero" message after the rest checks out. A '+' is refused as a shape error.
  const bool Negative = !Text.empty() && Text[0] == '-';
  if (Negative) ++Pos;
  // Whole part: beyond 20 significant digits (the largest step has 14 in
  // seconds) it is too large; fraction: up to 18 digits.  Both stay far
  // inside 128 bits when multiplied by the unit.
  Nanoseconds Whole = 0, Fraction = 0, Scale = 1;
  int32_t WholeDigits = 0, Significant = 0, FractionDigits = 0;
  while (Pos < Text.size() && IsDigit(Text[Pos])) {
    Whole = Whole * 10 + (Text[Pos] - '0');
    // Leading zeros are not significant, so "000090s" passes the digit limit.
    if (Whole != 0) ++Significant;
    ++WholeDigits;
    ++Pos;
    if (Significant > 20) {
      Problem = "the step is too large (at most 800000000d)";
      return false;
    }
  }
  if (WholeDigits == 0) {
    Problem = Forms;
    return false;
  }
  if (Pos < Text.size() && Text[Pos] == '.') {
    ++Pos;
    while (Pos < Text.size() && IsDigit(Text[Pos])) {
      if (FractionDigits == 18) {
        Problem = "the step is not a whole number of nanoseconds";
        return false;
      }
      Fraction = Fraction * 10 + (Text[Pos] - '0');
      Scale *= 10;
      ++FractionDigits;
      ++Pos;
    }
    if (FractionDigits == 0) {
      Problem = Forms;
      return false;
    }
  }
  // Exactly one byte must remain: the unit. Both "90" and "90sec" fail here, and this check also
  // keeps Text[Pos] below in range.
  if (Pos + 1 != Text.size()) {
    Problem = Forms;
    return false;
  }
  Nanoseconds Unit = 0;
  switch (Text[Pos]) {
    case 's': Unit = NanosecondsPerSecond; break;
    case 'm': Unit = NanosecondsPerMinute; break;
    case 'h': Unit = NanosecondsPerHour; break;
    case 'd': Unit = NanosecondsPerDay; break;
    default: Problem = Forms; return false;
  }
  if (Whole == 0 && Fraction == 0) {
    Problem = "the step must be greater than zero";
    return false;
  }
  if (Negative) {
    Problem = "the step must be greater than zero";
    return false;
  }
  // A fraction is accepted only when Fraction * Unit divides exactly by Scale, that is, when it
  // comes to whole nanoseconds.
  if (Fraction * Unit % Scale != 0) {
    Problem = "the step is not a whole number of nanoseconds";
    return false;
  }
  // For "1.5h" this is Whole 1 times an hour plus 5 * Unit / 10, half an hour.
  const Nanoseconds Count = Whole * Unit + Fraction * Unit / Scale;
  if (Count > MaxStepNanoseconds) {
    Problem = "the step is too large (at most 800000000d)";
    return false;
  }
  Result = Count;
  return true;
}

namespace {

// The accepted Julian Dates: from 0 h of the earliest year's first day to
// the last whole second of the latest year, so that rounding to the
// millisecond stays in the accepted years.
JulianDate EarliestJulianDate() { return JulianDateAt({1, 1, EarliestYear}, 0, 0, 0.0L); }
JulianDate LatestJulianDate() { return JulianDateAt({31, 12, LatestYear}, 23, 59, 59.0L); }

}  // namespace

bool ParseJulianDate(std::string_view Text, JulianDate& Result, std::string& Problem) {
  const char* const Forms = "not a Julian Date: expected a decimal number such as 2458517.5";
  std::size_t Pos = 0;
  bool Negative = false;
  if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-')) {
    Negative = Text[Pos] == '-';
    ++Pos;
  }
  // The digits before and after the point go into one integer, and Decimals counts those after it.
  // For "2458517.5", Digits is 24585175 and Decimals is 1.
  uint64_t Digits = 0;
  int32_t Significant = 0, Decimals = 0, WholeDigits = 0;
  bool TooLong = false;
  while (Pos < Text.size() && IsDigit(Text[Pos])) {
    Digits = Digits * 10 + static_cast<uint64_t>(Text[Pos] - '0');
    if (Digits != 0) ++Significant;
    // Nineteen digits are at most 9999999999999999999, which is below 2^64. Reading stops at the
    // twentieth significant digit, and that text is refused.
    if (Significant > 19) TooLong = true;
    ++WholeDigits;
    ++Pos;
    if (TooLong) break;
  }
  if (!TooLong && Pos < Text.size() && Text[Pos] == '.') {
    ++Pos;
    while (Pos < Text.size() && IsDigit(Text[Pos])) {
      Digits = Digits * 10 + static_cast<uint64_t>(Text[Pos] - '0');
      if (Digits != 0) ++Significant;
      ++Decimals;
      ++Pos;
      // Zeros after the point do not count as significant while Digits is still 0, so Decimals has
      // its own bound on the power of ten.
      if (Significant > 19 || Decimals > 27) {
        TooLong = true;
        break;
      }
    }
    if (!TooLong && Decimals == 0) {
      Problem = Forms;
      return false;
    }
  }
  if (TooLong) {
    Problem = "more than 19 significant digits";
    return false;
  }
  // A text with no whole digits, such as ".5", or with bytes left over, is refused.
  if (WholeDigits == 0 || Pos != Text.size()) {
    Problem = Forms;
    return false;
  }
  long double Value = static_cast<long double>(Digits) / PowerOfTen(Decimals);
  if (Negative) Value = -Value;
  if (!(Value >= EarliestJulianDate() && Value <= LatestJulianDate())) {
    Problem = "the Julian Date must lie within the years " + Decimal(EarliestYear) + " and +" +
              Decimal(LatestYear);
    return false;
  }
  Result = Value;
  return true;
}

Instant InstantOfJulianDate(JulianDate JD) {
  // Milliseconds from -4712-01-01 0 h; below 3.2e16 in magnitude, so the
  // product keeps a resolution of 2^-8 ms and the floor fits 64 bits.
  const long double Milliseconds = std::floor((JD + 0.5L) * 86400000.0L + 0.5L);
  const Nanoseconds Count = static_cast<Nanoseconds>(static_cast<int64_t>(Milliseconds)) * 1000000;
  return InstantOfNanoseconds(Count);
}

bool ReadInstantText(const std::string& Text, bool JulianDates, int64_t (*SystemTime)(),
                     ReadInstantValue& Result, std::string& Problem) {
  // Result.Text is always the instant written by AppendInstant. In the Julian Date branch,
  // Result.JD keeps the parsed value exactly, while the text comes from its millisecond-rounded
  // instant.
  Result.Text.clear();
  Instant Value;
  // "now" is tested first, so it is accepted even when JulianDates is set. A null SystemTime is
  // reported rather than called.
  if (Text == "now") {
    if (SystemTime == nullptr) {
      Problem = "the system clock cannot be read";
      return false;
    }
    Value = InstantOfUnixNanoseconds(SystemTime());
  } else if (JulianDates) {
    if (!ParseJulianDate(Text, Result.JD, Problem)) return false;
    AppendInstant(Result.Text, InstantOfJulianDate(Result.JD));
    return true;
  } else if (!ParseInstant(Text, Value, Problem)) {
    return false;
  }
  AppendInstant(Result.Text, Value);
  Result.JD = JulianDateOfInstant(Value);
  return true;
}
