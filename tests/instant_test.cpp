/*
 * Checks how instants and durations are read from text and turned into numbers. ParseInstant reads
 * date and time text in UT into an Instant, applying the Julian leap rule before 1582-10-15 and
 * the Gregorian rule from that day on, and subtracts any UTC offset. AppendInstant prints the
 * canonical form, and NanosecondsOf and InstantOfNanoseconds convert between an Instant and a
 * count that is zero at -4712-01-01 0 h. Other suites cover Julian Dates, clock readings,
 * ParseDuration and ParseJulianDate. Each table feeds a parameterized suite, and its label column
 * names the test through LabelOf.
 */
#include "measurement/instant.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

using namespace sunpole;

namespace {

// ---------------------------------------------------------------- parsing

struct AcceptedCase {
  // Used by LabelOf as the test name, so each label must be unique and made only of letters and
  // digits.
  const char* label;
  const char* text;
  // Initialized as {{day, month, year}, hours, minutes, nanoseconds within the minute}, so
  // 10:30:15 has 15 s held as 15000000000.
  Instant want;
  // The canonical text always has T, seconds and Z. Trailing zeros of the fraction are dropped,
  // years beyond four digits carry a +, and negative years are padded to four digits.
  const char* canonical;
};

// clang-format off
const AcceptedCase AcceptedCases[] = {
  {"DateAlone",          "2019-02-03",                   {{3, 2, 2019}, 0, 0, 0},             "2019-02-03T00:00:00Z"},
  {"HoursAndMinutes",    "2019-02-03T10:30",             {{3, 2, 2019}, 10, 30, 0},           "2019-02-03T10:30:00Z"},
  {"SpaceForT",          "2019-02-03 10:30",             {{3, 2, 2019}, 10, 30, 0},           "2019-02-03T10:30:00Z"},
  {"Seconds",            "2019-02-03T10:30:15",          {{3, 2, 2019}, 10, 30, 15000000000}, "2019-02-03T10:30:15Z"},
  {"TrailingZ",          "2019-02-03T10:30:15Z",         {{3, 2, 2019}, 10, 30, 15000000000}, "2019-02-03T10:30:15Z"},
  {"DateWithZ",          "2019-02-03Z",                  {{3, 2, 2019}, 0, 0, 0},             "2019-02-03T00:00:00Z"},
  {"OneDecimal",         "2019-02-03T10:30:15.5",        {{3, 2, 2019}, 10, 30, 15500000000}, "2019-02-03T10:30:15.5Z"},
  {"NineDecimals",       "2019-02-03T23:59:59.999999999",{{3, 2, 2019}, 23, 59, 59999999999}, "2019-02-03T23:59:59.999999999Z"},
  {"TrailingZerosDrop",  "2019-02-03T10:30:15.120000",   {{3, 2, 2019}, 10, 30, 15120000000}, "2019-02-03T10:30:15.12Z"},
  {"ZeroFraction",       "2019-02-03T10:30:15.000",      {{3, 2, 2019}, 10, 30, 15000000000}, "2019-02-03T10:30:15Z"},
  {"OneNanosecond",      "2019-02-03T00:00:00.000000001",{{3, 2, 2019}, 0, 0, 1},             "2019-02-03T00:00:00.000000001Z"},
  {"PlusSign",           "+2019-02-03",                  {{3, 2, 2019}, 0, 0, 0},             "2019-02-03T00:00:00Z"},
  {"NegativeYear",       "-0044-03-15T12:00",            {{15, 3, -44}, 12, 0, 0},            "-0044-03-15T12:00:00Z"},
  {"YearZero",           "0000-02-29",                   {{29, 2, 0}, 0, 0, 0},               "0000-02-29T00:00:00Z"},
  {"MinusZeroIsZero",    "-0000-01-01",                  {{1, 1, 0}, 0, 0, 0},                "0000-01-01T00:00:00Z"},
  {"FiveDigitYear",      "12019-01-01",                  {{1, 1, 12019}, 0, 0, 0},            "+12019-01-01T00:00:00Z"},
  {"LeadingZerosOfYear", "000002019-01-01",              {{1, 1, 2019}, 0, 0, 0},             "2019-01-01T00:00:00Z"},
  {"EarliestYear",       "-1000000-01-01",               {{1, 1, -1000000}, 0, 0, 0},         "-1000000-01-01T00:00:00Z"},
  {"LatestYear",         "+1000000-12-31T23:59:59.999999999", {{31, 12, 1000000}, 23, 59, 59999999999}, "+1000000-12-31T23:59:59.999999999Z"},
  // Julian leap rule before 1582-10-15 (1500 and 1100 are leap years),
  // Gregorian from it (2000 is, 2100 is not).
  {"JulianLeapDay",      "1500-02-29",                   {{29, 2, 1500}, 0, 0, 0},            "1500-02-29T00:00:00Z"},
  {"JulianLeapDayNegative", "-0100-02-29",               {{29, 2, -100}, 0, 0, 0},            "-0100-02-29T00:00:00Z"},
  {"GregorianLeapDay",   "2000-02-29",                   {{29, 2, 2000}, 0, 0, 0},            "2000-02-29T00:00:00Z"},
  {"LastJulianDay",      "1582-10-04T23:59:59",          {{4, 10, 1582}, 23, 59, 59000000000}, "1582-10-04T23:59:59Z"},
  {"FirstGregorianDay",  "1582-10-15",                   {{15, 10, 1582}, 0, 0, 0},           "1582-10-15T00:00:00Z"},
  {"October1582Has31",   "1582-10-31",                   {{31, 10, 1582}, 0, 0, 0},           "1582-10-31T00:00:00Z"},
  // As scripts write them: a lowercase t and z, a comma before the
  // fraction.
  {"LowerCaseTAndZ",     "2019-02-03t10:30z",            {{3, 2, 2019}, 10, 30, 0},           "2019-02-03T10:30:00Z"},
  {"CommaFraction",      "2019-02-03T10:30:15,25",       {{3, 2, 2019}, 10, 30, 15250000000}, "2019-02-03T10:30:15.25Z"},
  // UTC offsets, taken off the local time: 05:30 at -05:00 is 10:30 UT,
  // 16:00 at +05:30 is 10:30 UT.
  {"OffsetWest",         "2019-02-03T05:30:00-05:00",    {{3, 2, 2019}, 10, 30, 0},           "2019-02-03T10:30:00Z"},
  {"OffsetEast",         "2019-02-03T16:00+05:30",       {{3, 2, 2019}, 10, 30, 0},           "2019-02-03T10:30:00Z"},
  {"OffsetWithoutColon", "2019-02-03T16:00+0530",        {{3, 2, 2019}, 10, 30, 0},           "2019-02-03T10:30:00Z"},
  {"OffsetHoursAlone",   "2019-02-03T22:00-05",          {{4, 2, 2019}, 3, 0, 0},             "2019-02-04T03:00:00Z"},
  // date -u -Iseconds, and Python's isoformat() of an aware time.
  {"DateIseconds",       "2019-02-03T10:30:00+00:00",    {{3, 2, 2019}, 10, 30, 0},           "2019-02-03T10:30:00Z"},
  {"PythonIsoformat",    "2019-02-03T10:30:00.123456+05:30", {{3, 2, 2019}, 5, 0, 123456000}, "2019-02-03T05:00:00.123456Z"},
  // The offset moves the date across a year and across the calendar
  // switch (the day before 1582-10-15 is 1582-10-04).
  {"OffsetAcrossTheYear", "2019-01-01T01:00+02:00",      {{31, 12, 2018}, 23, 0, 0},          "2018-12-31T23:00:00Z"},
  {"OffsetAcrossTheSwitch", "1582-10-15T01:00+02:00",    {{4, 10, 1582}, 23, 0, 0},           "1582-10-04T23:00:00Z"},
  {"OffsetAtTheEarliestYear", "-1000000-01-01T00:00-01:00", {{1, 1, -1000000}, 1, 0, 0},     "-1000000-01-01T01:00:00Z"},
};
// clang-format on

class AcceptedInstantTest : public testing::TestWithParam<AcceptedCase> {};

// Each accepted text is checked three ways: its fields, its canonical printing, and that the
// printed text parses back to the same count.
TEST_P(AcceptedInstantTest, ReadsTheFieldsAndPrintsTheCanonicalText) {
  const AcceptedCase& c = GetParam();
  Instant Got{};
  std::string Problem;
  // ASSERT stops the case here so that fields of a failed parse are never compared. Problem is
  // shown only on failure.
  ASSERT_TRUE(ParseInstant(c.text, Got, Problem)) << Problem;
  EXPECT_EQ(Got.Date.Year, c.want.Date.Year);
  EXPECT_EQ(Got.Date.Month, c.want.Date.Month);
  EXPECT_EQ(Got.Date.Day, c.want.Date.Day);
  EXPECT_EQ(Got.Hours, c.want.Hours);
  EXPECT_EQ(Got.Minutes, c.want.Minutes);
  EXPECT_EQ(Got.Nanoseconds, c.want.Nanoseconds);
  std::string Text;
  AppendInstant(Text, Got);
  EXPECT_EQ(Text, c.canonical);
  // The canonical text reads back to the same fields.
  Instant Again{};
  ASSERT_TRUE(ParseInstant(Text, Again, Problem)) << Problem;
  EXPECT_EQ(NanosecondsOf(Again), NanosecondsOf(Got));
}

// LabelOf<AcceptedCase> is gtest's name generator, so a failure names the case by its label.
INSTANTIATE_TEST_SUITE_P(Texts, AcceptedInstantTest, testing::ValuesIn(AcceptedCases), LabelOf<AcceptedCase>);

// Separates texts of the wrong shape, which all get one shared message, from well-shaped texts
// whose values are out of range, which each get a specific message.
struct RejectedCase {
  const char* label;
  const char* text;
  // Compared by pointer against Malformed, never by content.
  const char* problem;  // nullptr: the malformed-text message
};

// Gives a readable name to the null marker in the table below.
constexpr const char* Malformed = nullptr;

// clang-format off
const RejectedCase RejectedCases[] = {
  {"Empty",              "",                        Malformed},
  {"ThreeDigitYear",     "201-02-03",               Malformed},
  {"OneDigitMonth",      "2019-2-03",               Malformed},
  {"OneDigitDay",        "2019-02-3",               Malformed},
  {"SlashSeparators",    "2019/02/03",              Malformed},
  {"TWithoutTime",       "2019-02-03T",             Malformed},
  {"HoursAlone",         "2019-02-03T10",           Malformed},
  {"OneDigitMinute",     "2019-02-03T10:3",         Malformed},
  {"PointWithoutDigits", "2019-02-03T10:30:00.",    Malformed},
  {"FractionOfMinutes",  "2019-02-03T10:30.5",      Malformed},
  {"TwoSigns",           "+-2019-02-03",            Malformed},
  {"TwoZ",               "2019-02-03ZZ",            Malformed},
  {"TrailingBlank",      "2019-02-03 ",             Malformed},
  {"OffsetOfADate",      "2019-02-03+01:00",        Malformed},
  {"OffsetOneDigitHour", "2019-02-03T10:30+1:00",   Malformed},
  {"OffsetOneDigitMinute", "2019-02-03T10:30+01:0", Malformed},
  {"OffsetColonAlone",   "2019-02-03T10:30+01:",    Malformed},
  {"OffsetWithSeconds",  "2019-02-03T10:30+01:00:00", Malformed},
  {"OffsetDigitsAfterMinutes", "2019-02-03T10:30+23:2659", Malformed},
  {"OffsetAndZ",         "2019-02-03T10:30+01:00Z", Malformed},
  {"ZAndOffset",         "2019-02-03T10:30Z+01:00", Malformed},
  {"PointAndComma",      "2019-02-03T10:30:00.,5",  Malformed},
  {"OffsetHour24",       "2019-02-03T10:30+24:00",  "the UTC offset must lie within -23:59 and +23:59"},
  {"OffsetMinute60",     "2019-02-03T10:30-05:60",  "the UTC offset must lie within -23:59 and +23:59"},
  {"OffsetBeyondTheEarliestYear", "-1000000-01-01T00:00+01:00", "the year must lie within -1000000 and +1000000"},
  {"OffsetBeyondTheLatestYear", "+1000000-12-31T23:00-05:00", "the year must lie within -1000000 and +1000000"},
  {"TenDecimals",        "2019-02-03T10:30:00.0000000000", "more than 9 decimals of a second (the finest step is a nanosecond)"},
  {"MonthZero",          "2019-00-10",              "there is no month 0"},
  {"Month13",            "2019-13-01",              "there is no month 13"},
  {"February30",         "2019-02-30",              "February 2019 has no day 30"},
  {"February29Common",   "2019-02-29",              "February 2019 has no day 29"},
  {"February29Of1900",   "1900-02-29",              "February 1900 has no day 29"},
  {"February29Of1583",   "1700-02-29",              "February 1700 has no day 29"},
  {"April31",            "2019-04-31",              "April 2019 has no day 31"},
  {"DayZero",            "2019-01-00",              "January 2019 has no day 0"},
  {"NegativeYearDay",    "-0043-02-29",             "February -43 has no day 29"},
  {"GapFirstDay",        "1582-10-05",              "1582-10-05 to 1582-10-14 do not exist: the Gregorian calendar follows 1582-10-04 with 1582-10-15"},
  {"GapLastDay",         "1582-10-14T12:00",        "1582-10-05 to 1582-10-14 do not exist: the Gregorian calendar follows 1582-10-04 with 1582-10-15"},
  {"Hour24",             "2019-02-03T24:00",        "there is no hour 24 (0 to 23)"},
  {"Minute60",           "2019-02-03T23:60",        "there is no minute 60 (0 to 59)"},
  {"Second60",           "2019-02-03T23:59:60",     "there is no second 60 (0 to 59; UT has no leap seconds)"},
  {"YearAboveRange",     "+1000001-01-01",          "the year must lie within -1000000 and +1000000"},
  {"YearBelowRange",     "-1000001-12-31",          "the year must lie within -1000000 and +1000000"},
  {"HugeYear",           "99999999999999999999999-01-01", "the year must lie within -1000000 and +1000000"},
};
// clang-format on

class RejectedInstantTest : public testing::TestWithParam<RejectedCase> {};

// A wrong shape must produce exactly the shared message. A range error, such as offset +24:00 or a
// day in the 1582 gap, must produce its own message word for word.
TEST_P(RejectedInstantTest, SaysWhatIsWrong) {
  const RejectedCase& c = GetParam();
  Instant Got{};
  std::string Problem;
  // EXPECT rather than ASSERT, so the message is still compared when the parse result is wrong.
  EXPECT_FALSE(ParseInstant(c.text, Got, Problem));
  if (c.problem == Malformed) {
    // The one message shared by every Malformed case.
    EXPECT_EQ(Problem, "not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
                       "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30");
  } else {
    EXPECT_EQ(Problem, c.problem);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, RejectedInstantTest, testing::ValuesIn(RejectedCases), LabelOf<RejectedCase>);

// ---------------------------------------------------------------- Julian Date

struct JulianDateCase {
  const char* label;
  const char* text;
  // For example, 2019-02-03T10:30 is 2458517.5 + 10.5/24 = 2458517.5 + 0.4375 = 2458517.9375.
  long double want;  // by hand: the day number at 0 h minus one half plus the day fraction
};

// clang-format off
const JulianDateCase InstantJulianDates[] = {
  {"J2000",          "2000-01-01T12:00",      2451545.0L},
  {"DefaultDate",    "2019-02-03",            2458517.5L},
  {"HalfPastTen",    "2019-02-03T10:30",      2458517.9375L},
  {"LastJulianDay",  "1582-10-04",            2299159.5L},
  {"FirstGregorian", "1582-10-15",            2299160.5L},
  {"JulianDayZero",  "-4712-01-01T12:00",     0.0L},
  // 0.25 s is 1/345600 day: the quotient rounds once, the sum once.
  {"QuarterSecond",  "2019-02-03T00:00:00.25", 2458517.5L + 0.25L / 86400.0L},
};
// clang-format on

class InstantJulianDateTest : public testing::TestWithParam<JulianDateCase> {};

TEST_P(InstantJulianDateTest, IsJulianDateAt) {
  const JulianDateCase& c = GetParam();
  Instant I{};
  std::string Problem;
  ASSERT_TRUE(ParseInstant(c.text, I, Problem)) << Problem;
  // A tolerance of 0 demands the exact long double, so the QuarterSecond case pins down the order
  // of rounding: one rounding in the quotient and one in the sum.
  EXPECT_TRUE(NearL(JulianDateOfInstant(I), c.want, 0.0L));
}

INSTANTIATE_TEST_SUITE_P(Worked, InstantJulianDateTest, testing::ValuesIn(InstantJulianDates),
                         LabelOf<JulianDateCase>);

// ---------------------------------------------------------------- counts

// The nanosecond count goes up by exactly one day from each day to the
// next, across the calendar switch, year 0 and the ends of the range, and
// reads back to the same fields.
TEST(NanosecondCount, ConsecutiveDaysDifferByOneDay) {
  // Each pair is two days that follow one another. 1582-10-04 is followed by 1582-10-15,
  // -0001-12-31 by year 0, and -4713-12-31 by the count's origin day; the last two pairs sit at
  // the ends of the year range.
  const char* const Days[][2] = {
      {"1582-10-04", "1582-10-15"}, {"-0001-12-31", "0000-01-01"}, {"2019-02-28", "2019-03-01"},
      {"2000-02-28", "2000-02-29"}, {"1900-02-28", "1900-03-01"},  {"-4713-12-31", "-4712-01-01"},
      {"-1000000-01-01", "-1000000-01-02"}, {"+1000000-12-30", "+1000000-12-31"},
  };
  for (const auto& Pair : Days) {
    // Tags any failure inside the loop with the first day of the pair.
    SCOPED_TRACE(Pair[0]);
    Instant A{}, B{};
    std::string Problem;
    ASSERT_TRUE(ParseInstant(Pair[0], A, Problem));
    ASSERT_TRUE(ParseInstant(Pair[1], B, Problem));
    EXPECT_TRUE(NanosecondsOf(B) - NanosecondsOf(A) == NanosecondsPerDay);
  }
  Instant Origin{};
  std::string Problem;
  // The count is zero at 0 h of -4712-01-01, half a day before Julian Date 0, which falls at 12:00
  // of that day.
  ASSERT_TRUE(ParseInstant("-4712-01-01", Origin, Problem));
  EXPECT_TRUE(NanosecondsOf(Origin) == 0);
}

// Every 997th day (with a time of day moving by 13 h 7 min 11.000000123 s)
// from the earliest year to the latest: the count reads back to the same
// canonical text and the same count.
TEST(NanosecondCount, RoundTripOverTheWholeRange) {
  Instant First{}, Last{};
  std::string Problem;
  ASSERT_TRUE(ParseInstant("-1000000-01-01", First, Problem));
  ASSERT_TRUE(ParseInstant("+1000000-12-31T23:59:59.999999999", Last, Problem));
  // 47231000000123 ns is 13 h 7 min 11.000000123 s. This shifts the time of day and the last
  // fraction digits at every step, so many clock readings are covered, not just midnight. The cast
  // makes the product be formed in Nanoseconds.
  const Nanoseconds Step = 997 * static_cast<Nanoseconds>(NanosecondsPerDay) + 47231000000123LL;
  int Checked = 0;
  // The counts here reach about ±3e22 ns, beyond the range of long long. This is why they are
  // compared with == inside EXPECT_TRUE rather than printed by EXPECT_EQ.
  for (Nanoseconds T = NanosecondsOf(First); T <= NanosecondsOf(Last); T += Step, ++Checked) {
    // The count goes to an Instant, then to text, then back to a count, so InstantOfNanoseconds,
    // AppendInstant, ParseInstant and NanosecondsOf must agree at every step.
    const Instant I = InstantOfNanoseconds(T);
    std::string Text;
    AppendInstant(Text, I);
    Instant Back{};
    ASSERT_TRUE(ParseInstant(Text, Back, Problem)) << Text << ": " << Problem;
    ASSERT_TRUE(NanosecondsOf(Back) == T) << Text;
  }
  // About 2000001 years of roughly 365.24 days, taken in steps of about 997.5 days, gives about
  // 732 thousand steps. This check catches a loop that ended early.
  EXPECT_GT(Checked, 700000);
}

// ---------------------------------------------------------------- clock

struct ClockCase {
  const char* label;
  // Negative values are readings before the epoch.
  long long sinceEpoch;  // nanoseconds since 1970-01-01 0 h UT
  // The expected text after the reading has been cut to the millisecond below.
  const char* canonical;
};

// Readings as `date -u -d @SECONDS` gives them; the clock is cut to the
// millisecond below, before 1970 too.
// clang-format off
const ClockCase ClockCases[] = {
  {"Epoch",            0LL,                    "1970-01-01T00:00:00Z"},
  {"DefaultDate",      1549189800123456789LL,  "2019-02-03T10:30:00.123Z"},
  {"JustBeforeEpoch",  -1LL,                   "1969-12-31T23:59:59.999Z"},
  {"DayBeforeEpoch",   -86400000000000LL,      "1969-12-31T00:00:00Z"},
};
// clang-format on

class ClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P(ClockTest, ReadsTheSystemClockAsAnInstant) {
  const ClockCase& c = GetParam();
  std::string Text;
  // The cut rounds down, not toward zero: -1 ns becomes 1969-12-31T23:59:59.999, and
  // 1549189800123456789 ns keeps only .123.
  AppendInstant(Text, InstantOfUnixNanoseconds(c.sinceEpoch));
  EXPECT_EQ(Text, c.canonical);
}

INSTANTIATE_TEST_SUITE_P(Readings, ClockTest, testing::ValuesIn(ClockCases), LabelOf<ClockCase>);

// ---------------------------------------------------------------- durations

struct DurationCase {
  const char* label;
  const char* text;
  // Fits in long long up to 9e18, which is enough for every row. Larger steps are checked
  // separately below.
  long long want;  // nanoseconds; 0 when rejected
  // nullptr marks an accepted text. Otherwise this is the exact message expected.
  const char* problem;
};

// clang-format off
const DurationCase DurationCases[] = {
  {"Seconds",        "90s",     90000000000LL,       nullptr},
  {"Minutes",        "30m",     1800000000000LL,     nullptr},
  {"Hours",          "1h",      3600000000000LL,     nullptr},
  {"DecimalDays",    "2.5d",    216000000000000LL,   nullptr},
  {"Nanosecond",     "0.000000001s", 1LL,           nullptr},
  // 1e-14 day is 0.864 ns, but 5e-14 day is 4.32 ns: not whole; 1.25e-12
  // day is 108 ns.
  {"SmallDayStep",   "0.00000000000125d", 108LL,    nullptr},
  {"LeadingZeros",   "007m",    420000000000LL,      nullptr},
  // Thirteen digits of seconds, 9e18 ns.
  {"ManySeconds",    "9000000000s", 9000000000000000000LL, nullptr},
  {"Zero",           "0s",      0, "the step must be greater than zero"},
  {"ZeroDecimal",    "0.000h",  0, "the step must be greater than zero"},
  {"Negative",       "-1h",     0, "the step must be greater than zero"},
  {"BelowNanosecond","0.0000000001s", 0, "the step is not a whole number of nanoseconds"},
  {"NotWholeNs",     "0.00000000000005d", 0, "the step is not a whole number of nanoseconds"},
  {"TooLarge",       "800000000.5d", 0, "the step is too large (at most 800000000d)"},
  {"FarTooLarge",    "99999999999999999999s", 0, "the step is too large (at most 800000000d)"},
  {"NoUnit",         "90",      0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
  {"UnitAlone",      "h",       0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
  {"UnknownUnit",    "2w",      0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
  {"TwoUnits",       "1h30m",   0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
  {"PointFirst",     ".5h",     0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
  {"PointLast",      "5.h",     0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
  {"Exponent",       "1e3s",    0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
  {"Blank",          "1 h",     0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
  {"Empty",          "",        0, "not a duration: expected a number and a unit s, m, h or d, as 90s, 30m, 1h or 2.5d"},
};
// clang-format on

class DurationTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationTest, ReadsNanosecondsOrSaysWhatIsWrong) {
  const DurationCase& c = GetParam();
  // Starts at -1 so that a parse which never writes Got cannot pass as the Zero case.
  Nanoseconds Got = -1;
  std::string Problem;
  const bool Accepted = ParseDuration(c.text, Got, Problem);
  if (c.problem == nullptr) {
    ASSERT_TRUE(Accepted) << Problem;
    // 1.25e-12 day times 86400e9 ns per day is exactly 108 ns, whereas 5e-14 day is 4.32 ns and is
    // rejected as not a whole number.
    EXPECT_TRUE(Got == static_cast<Nanoseconds>(c.want)) << static_cast<long long>(Got);
  } else {
    EXPECT_FALSE(Accepted);
    EXPECT_EQ(Problem, c.problem);
  }
}

// 800000000 days is 6.912e22 ns, more than the long long want column can hold, so the upper limit
// has its own test.
TEST(Duration, LargestStepIsAccepted) {
  Nanoseconds Got = 0;
  std::string Problem;
  ASSERT_TRUE(ParseDuration("800000000d", Got, Problem)) << Problem;
  // Casting the first factor makes every product be formed in Nanoseconds, so the 6.912e22 result
  // does not overflow as int arithmetic would.
  EXPECT_TRUE(Got == static_cast<Nanoseconds>(800000000) * 86400 * 1000000000);
}

// Labels repeat across suites, such as Empty and PointFirst. This is allowed because each suite
// has its own name.
INSTANTIATE_TEST_SUITE_P(Texts, DurationTest, testing::ValuesIn(DurationCases), LabelOf<DurationCase>);

// ---------------------------------------------------------------- --jd

struct JulianTextCase {
  const char* label;
  const char* text;
  // Written as a quotient of exact long double operands, so one correctly rounded division gives
  // the value nearest the decimal text. ParseJulianDate must return exactly that value.
  long double want;
  // The instant is rounded to the nearest millisecond.
  const char* instant;  // InstantOfJulianDate, canonical; nullptr when rejected
};

// clang-format off
const JulianTextCase JulianTextCases[] = {
  {"Whole",          "2451545",            2451545.0L,         "2000-01-01T12:00:00Z"},
  {"Half",           "2458517.5",          2458517.5L,         "2019-02-03T00:00:00Z"},
  {"PlusSign",       "+2458517.5",         2458517.5L,         "2019-02-03T00:00:00Z"},
  {"Zero",           "0",                  0.0L,               "-4712-01-01T12:00:00Z"},
  {"Negative",       "-0.5",               -0.5L,              "-4712-01-01T00:00:00Z"},
  {"BeforeDayZero",  "-1",                 -1.0L,              "-4713-12-31T12:00:00Z"},
  // 0.1 is not exact: the nearest extended value to 2458517.6 lies within
  // 2^-42 day of it, and the instant rounds to 2019-02-03 02:24:00.000.
  {"Tenth",          "2458517.6",          24585176.0L / 10.0L, "2019-02-03T02:24:00Z"},
  // 1.5e-8 day is 1.296 ms, rounded to 1 ms; 1.8e-8 day, 1.5552 ms, to 2 ms.
  {"MillisecondDown","2451545.000000015",  2451545000000015.0L / 1000000000.0L, "2000-01-01T12:00:00.001Z"},
  {"MillisecondUp",  "2451545.000000018",  2451545000000018.0L / 1000000000.0L, "2000-01-01T12:00:00.002Z"},
  // Just below midnight rounds up to the next day.
  {"RoundsIntoNextDay", "2458518.4999999999", 24585184999999999.0L / 10000000000.0L, "2019-02-04T00:00:00Z"},
  {"Comma",          "2458517,5",          0.0L, nullptr},
  {"Exponent",       "2.4e6",              0.0L, nullptr},
  {"PointLast",      "2458517.",           0.0L, nullptr},
  {"PointFirst",     ".5",                 0.0L, nullptr},
  {"Empty",          "",                   0.0L, nullptr},
  {"TooManyDigits",  "2458517.50000000000001", 0.0L, nullptr},
  {"BeyondTheYears", "500000000",          0.0L, nullptr},
};
// clang-format on

class JulianTextTest : public testing::TestWithParam<JulianTextCase> {};

// Accepted texts must read to the exact nearest value and print the expected instant. Rejected
// texts only need to be refused with some message.
TEST_P(JulianTextTest, ReadsTheNearestValueAndRoundsTheInstant) {
  const JulianTextCase& c = GetParam();
  JulianDate Got = 0.0L;
  std::string Problem;
  const bool Accepted = ParseJulianDate(c.text, Got, Problem);
  if (c.instant == nullptr) {
    EXPECT_FALSE(Accepted);
    // The wording of the rejection message is not checked here, only that it is not empty.
    EXPECT_FALSE(Problem.empty());
    return;
  }
  ASSERT_TRUE(Accepted) << Problem;
  // A tolerance of 0 means the parser's decimal conversion must round correctly, not merely land
  // close.
  EXPECT_TRUE(NearL(Got, c.want, 0.0L));
  std::string Text;
  // 2458518.4999999999 is 1e-10 day, or 8.64 µs, before midnight. It rounds to the nearest
  // millisecond and so lands on 2019-02-04T00:00:00.
  AppendInstant(Text, InstantOfJulianDate(Got));
  EXPECT_EQ(Text, c.instant);
}

// Uses the same suite prefix as the other text tables; the fixture names keep the suites apart.
INSTANTIATE_TEST_SUITE_P(Texts, JulianTextTest, testing::ValuesIn(JulianTextCases), LabelOf<JulianTextCase>);

}  // namespace
