#include "ephemeris/julian_date.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

using namespace sunpole;

namespace {

constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();

struct CenturyCase {
  const char* label;
  long double JD, want;
};

// clang-format off
constexpr CenturyCase CenturyCases[] = {
  {"AtEpoch",     2451545.0L, 0.0L},
  // 6972.5 / 36525 to 22 digits (0.19089664613278576 to 17): the difference
  // is exact, so only the quotient rounds.
  {"DefaultDate", 2458517.5L, 0.1908966461327857631759L},
  {"OneCentury",  2488070.0L, 1.0L},
};
// clang-format on

class CenturiesTest : public testing::TestWithParam<CenturyCase> {};

TEST_P(CenturiesTest, MatchesReference) {
  const CenturyCase& c = GetParam();
  EXPECT_TRUE(NearL(CenturiesSinceJ2000(c.JD), c.want, 0.0L));
}

INSTANTIATE_TEST_SUITE_P(Exact, CenturiesTest, testing::ValuesIn(CenturyCases),
                         [](const auto& i) { return std::string(i.param.label); });

// ---------------------------------------------------------------- JulianDateAt

struct DateTimeCase {
  const char* label;
  CalendarDate Date;  // Day, Month, Year
  int32_t Hours, Minutes;
  long double Seconds;
  long double want;
};

// The wanted values are hand computations of the Julian Day Number (the
// usual algorithm with floors, Julian before 1582-10-15) plus the time of
// day; every one is a whole or half-integer multiple exact in extended.
// clang-format off
constexpr DateTimeCase DateTimeCases[] = {
  {"J2000Noon",              { 1,  1,  2000}, 12,  0,  0.0L, 2451545.0L},
  {"DefaultDateMidnight",    { 3,  2,  2019},  0,  0,  0.0L, 2458517.5L},
  {"DefaultDateHalfPastTen", { 3,  2,  2019}, 10, 30,  0.0L, 2458517.9375L},
  {"LastJulianDate",         { 4, 10,  1582},  0,  0,  0.0L, 2299159.5L},
  {"FirstGregorianDate",     {15, 10,  1582},  0,  0,  0.0L, 2299160.5L},
  // Continuous where JulianDateOf is not: it gives 1.0 and 60 - 3.5e-18.
  {"JulianDayZero",          { 1,  1, -4712}, 12,  0,  0.0L, 0.0L},
  {"March1OfMinus4712",      { 1,  3, -4712}, 12,  0,  0.0L, 60.0L},
  {"DayBeforeDayZero",       {31, 12, -4713}, 12,  0,  0.0L, -1.0L},
  // -1000 is a Julian leap year: February 29 lies between these two.
  {"Minus1000February28",    {28,  2, -1000},  0,  0,  0.0L, 1355865.5L},
  {"Minus1000March1",        { 1,  3, -1000},  0,  0,  0.0L, 1355867.5L},
  {"Minus100000",            { 1,  1, -100000}, 0,  0,  0.0L, -34803942.5L},
  {"Minus1000000",           { 1,  1, -1000000}, 0, 0,  0.0L, -363528942.5L},
  {"Plus1000000",            {31, 12, 1000000}, 0,  0,  0.0L, 366963924.5L},
  // Fields carry over: month 13 is January of the next year, 36 hours are
  // a day and a half, 630 minutes 10 h 30 min, 5400 s an hour and a half.
  {"MonthThirteen",          { 1, 13,  2019},  0,  0,  0.0L, 2458849.5L},
  {"ThirtySixHours",         { 3,  2,  2019}, 36,  0,  0.0L, 2458519.0L},
  {"SixHundredThirtyMinutes",{ 3,  2,  2019},  0, 630, 0.0L, 2458517.9375L},
  {"SecondsOfAnHourAndAHalf",{ 3,  2,  2019},  9,  0,  5400.0L, 2458517.9375L},
  // 6 h 45 min: 0.28125 day, exact.
  {"QuarterToSeven",         { 3,  2,  2019},  6, 45,  0.0L, 2458517.78125L},
};
// clang-format on

class JulianDateAtTest : public testing::TestWithParam<DateTimeCase> {};

TEST_P(JulianDateAtTest, MatchesHandComputation) {
  const DateTimeCase& c = GetParam();
  EXPECT_TRUE(NearL(JulianDateAt(c.Date, c.Hours, c.Minutes, c.Seconds), c.want, 0.0L));
}

INSTANTIATE_TEST_SUITE_P(Worked, JulianDateAtTest, testing::ValuesIn(DateTimeCases),
                         LabelOf<DateTimeCase>);

// ---------------------------------------------------------------- CalendarInstantOf

// Days of a month in the proleptic calendars of JulianDateAt: Julian before
// 1582-10-15 (every fourth year leap), Gregorian from it.
int32_t DaysOfMonth(int32_t Year, int32_t Month, bool Gregorian) {
  static const int32_t Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Leap =
      Gregorian ? (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0 : Year % 4 == 0;
  return Month == 2 && Leap ? 29 : Days[Month - 1];
}

// The next day of the calendar, with the ten days of 1582 left out.
CalendarDate NextDay(CalendarDate D) {
  if (D.Year == 1582 && D.Month == 10 && D.Day == 4) return {15, 10, 1582};
  const bool Gregorian = D.Year > 1582 || (D.Year == 1582 && D.Month >= 10);
  if (D.Day < DaysOfMonth(D.Year, D.Month, Gregorian)) return {D.Day + 1, D.Month, D.Year};
  if (D.Month < 12) return {1, D.Month + 1, D.Year};
  return {1, 1, D.Year + 1};
}

// Day by day through stretches that hold the calendar switch, the year 0,
// negative leap years and Gregorian century years: each day is exactly one
// after the one before, and 6 h 00 min 00 s of it reads back to its date
// and time.
TEST(CalendarInstantOf, DayByDayAcrossTheSwitchAndYearZero) {
  const CalendarDate Starts[] = {{1, 1, 1580}, {1, 1, -3}, {1, 1, -4713}, {1, 1, 1899},
                                 {1, 1, 1999}, {1, 1, 2099}, {1, 1, -100001}};
  for (const CalendarDate Start : Starts) {
    CalendarDate D = Start;
    long double Previous = JulianDateAt(D, 0, 0, 0.0L) - 1.0L;
    for (int K = 0; K < 4 * 366; ++K, D = NextDay(D)) {
      const long double JD = JulianDateAt(D, 0, 0, 0.0L);
      ASSERT_TRUE(NearL(JD, Previous + 1.0L, 0.0L)) << D.Year << "-" << D.Month << "-" << D.Day;
      Previous = JD;
      const CalendarInstant I = CalendarInstantOf(JD + 0.25L);
      ASSERT_EQ(I.Date.Year, D.Year);
      ASSERT_EQ(I.Date.Month, D.Month);
      ASSERT_EQ(I.Date.Day, D.Day) << D.Year << "-" << D.Month;
      ASSERT_EQ(I.Hours, 6);
      ASSERT_EQ(I.Minutes, 0);
      ASSERT_TRUE(NearL(I.Seconds, 0.0L, 0.0L));
    }
  }
}

// Every 1001st day from the year -1000000 to 1000000, at a time of day
// that moves by 7 h 13 min 17.25 s: the instant read back gives the same
// Julian Date.  Whole days and quarters of a second are exact, so the day
// must come back exactly and the time within the rounding of the Julian
// Date (some 6e-8 day at 3.7e8, taken times 86400 s).
TEST(CalendarInstantOf, RoundTripOverTwoMillionYears) {
  const long double First = -363528942.5L;
  int32_t Seconds = 0;
  for (long double Day = First; Day < 366963924.5L; Day += 1001.0L) {
    Seconds = (Seconds + 26000) % 86400;
    const int32_t H = Seconds / 3600, M = Seconds / 60 % 60;
    const long double S = static_cast<long double>(Seconds % 60) + 0.25L;
    const CalendarInstant Start = CalendarInstantOf(Day);
    ASSERT_EQ(Start.Hours, 0);
    ASSERT_TRUE(NearL(Start.Seconds, 0.0L, 0.0L));
    ASSERT_TRUE(NearL(JulianDateAt(Start.Date, 0, 0, 0.0L), Day, 0.0L))
        << Start.Date.Year << "-" << Start.Date.Month << "-" << Start.Date.Day;
    const long double JD = JulianDateAt(Start.Date, H, M, S);
    const CalendarInstant Back = CalendarInstantOf(JD);
    ASSERT_EQ(Back.Date.Year, Start.Date.Year);
    ASSERT_EQ(Back.Date.Month, Start.Date.Month);
    ASSERT_EQ(Back.Date.Day, Start.Date.Day);
    const long double Got = (static_cast<long double>(Back.Hours) * 60.0L + Back.Minutes) * 60.0L + Back.Seconds;
    const long double Want = (static_cast<long double>(H) * 60.0L + M) * 60.0L + S;
    ASSERT_TRUE(NearL(Got, Want, 0.01L)) << Day;
  }
}

struct InstantOfCase {
  const char* label;
  long double JD;
  CalendarDate Date;
  int32_t Hours, Minutes;
  long double Seconds;
};

// clang-format off
constexpr InstantOfCase InstantOfCases[] = {
  {"J2000",            2451545.0L,    { 1,  1,  2000}, 12,  0, 0.0L},
  {"DefaultDate",      2458517.5L,    { 3,  2,  2019},  0,  0, 0.0L},
  {"HalfPastTen",      2458517.9375L, { 3,  2,  2019}, 10, 30, 0.0L},
  {"LastJulianDay",    2299160.25L,   { 4, 10,  1582}, 18,  0, 0.0L},
  {"FirstGregorian",   2299160.5L,    {15, 10,  1582},  0,  0, 0.0L},
  {"DayZero",          0.0L,          { 1,  1, -4712}, 12,  0, 0.0L},
  {"BeforeDayZero",    -0.75L,        {31, 12, -4713}, 18,  0, 0.0L},
  {"YearZero",         1721057.5L,    { 1,  1,     0},  0,  0, 0.0L},
  // 2^-20 day below midnight: 0.082 s before 0 h of February 4.
  {"JustBeforeMidnight", 2458518.5L - 1.0L / 1048576.0L, { 3,  2,  2019}, 23, 59, 60.0L - 86400.0L / 1048576.0L},
};
// clang-format on

class CalendarInstantOfTest : public testing::TestWithParam<InstantOfCase> {};

TEST_P(CalendarInstantOfTest, GivesDateAndTime) {
  const InstantOfCase& c = GetParam();
  const CalendarInstant I = CalendarInstantOf(c.JD);
  EXPECT_EQ(I.Date.Year, c.Date.Year);
  EXPECT_EQ(I.Date.Month, c.Date.Month);
  EXPECT_EQ(I.Date.Day, c.Date.Day);
  EXPECT_EQ(I.Hours, c.Hours);
  EXPECT_EQ(I.Minutes, c.Minutes);
  EXPECT_TRUE(NearL(I.Seconds, c.Seconds, 1e-9L));
}

INSTANTIATE_TEST_SUITE_P(Worked, CalendarInstantOfTest, testing::ValuesIn(InstantOfCases),
                         LabelOf<InstantOfCase>);

TEST(CalendarInstantOf, OutsideTheRangeGivesYearZero) {
  for (const long double JD : {std::numeric_limits<long double>::quiet_NaN(),
                               std::numeric_limits<long double>::infinity(), 1e16L, -1e16L}) {
    const CalendarInstant I = CalendarInstantOf(JD);
    EXPECT_EQ(I.Date.Year, 0);
    EXPECT_EQ(I.Date.Month, 1);
    EXPECT_EQ(I.Date.Day, 1);
    EXPECT_EQ(I.Hours, 0);
  }
}

// ---------------------------------------------------------------- day numbers

struct DayNumberCase {
  const char* label;
  CalendarDate Date;  // as given to DayNumberOf
  int64_t want;
  CalendarDate Back;  // DateOfDayNumber(want): the date normalised
};

// Hand values: J2000.0 falls on day 2451545; the Julian calendar ends on
// 1582-10-04 (day 2299160) and the Gregorian begins on 1582-10-15; day 0
// is -4712-01-01 of the Julian calendar, and 3712 Julian years later are
// 928 cycles of 1461 days; the Modified Julian Date 0 is day 2400001.
// clang-format off
constexpr DayNumberCase DayNumberCases[] = {
  {"J2000",             {1, 1, 2000},     2451545, {1, 1, 2000}},
  {"LastJulianDay",     {4, 10, 1582},    2299160, {4, 10, 1582}},
  {"FirstGregorianDay", {15, 10, 1582},   2299161, {15, 10, 1582}},
  {"DayZero",           {1, 1, -4712},    0,       {1, 1, -4712}},
  {"YearMinus1000",     {1, 1, -1000},    1355808, {1, 1, -1000}},
  {"ModifiedJulianZero",{17, 11, 1858},   2400001, {17, 11, 1858}},
  {"MonthThirteen",     {1, 13, 1999},    2451545, {1, 1, 2000}},
  {"MonthZero",         {1, 0, 2000},     2451514, {1, 12, 1999}},
};
// clang-format on

class DayNumberTest : public testing::TestWithParam<DayNumberCase> {};

TEST_P(DayNumberTest, CountsAndReadsBack) {
  const DayNumberCase& c = GetParam();
  EXPECT_EQ(DayNumberOf(c.Date), c.want);
  const CalendarDate Back = DateOfDayNumber(c.want);
  EXPECT_EQ(Back.Year, c.Back.Year);
  EXPECT_EQ(Back.Month, c.Back.Month);
  EXPECT_EQ(Back.Day, c.Back.Day);
  // JulianDateAt's day begins half a day before the day number.
  EXPECT_TRUE(NearL(JulianDateAt(c.Date, 0, 0, 0.0L), static_cast<long double>(c.want) - 0.5L, 0.0L));
}

INSTANTIATE_TEST_SUITE_P(Hand, DayNumberTest, testing::ValuesIn(DayNumberCases),
                         [](const auto& i) { return std::string(i.param.label); });

struct GregorianCase {
  const char* label;
  CalendarDate Date;
  bool want;
};

constexpr GregorianCase GregorianCases[] = {
    {"LastJulianDay", {4, 10, 1582}, false},   {"DroppedDay", {14, 10, 1582}, false},
    {"FirstGregorianDay", {15, 10, 1582}, true}, {"NextYear", {1, 1, 1583}, true},
    {"FarPast", {31, 12, -5000}, false},       {"DayFieldCarries", {115, 9, 1582}, true},
};

class GregorianDateTest : public testing::TestWithParam<GregorianCase> {};

// The switch is read from the fields as given: day 115 of September 1582
// reads as 15821015 and counts as Gregorian.
TEST_P(GregorianDateTest, SwitchAtOctoberFifteenth1582) {
  EXPECT_EQ(IsGregorianDate(GetParam().Date), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Switch, GregorianDateTest, testing::ValuesIn(GregorianCases),
                         [](const auto& i) { return std::string(i.param.label); });

struct SkippedCase {
  const char* label;
  CalendarDate Date;
  bool want;
};

// The ten dates between 1582 October 4 (Julian) and October 15
// (Gregorian), and their neighbours.  Day 35 of September 1582 is written
// before the switch and falls on the Julian October 5; day 115 of September
// is read as Gregorian (15821015 and later), so is no skipped date.
constexpr SkippedCase SkippedCases[] = {
    {"LastJulianDay", {4, 10, 1582}, false},    {"FirstSkipped", {5, 10, 1582}, true},
    {"MiddleSkipped", {10, 10, 1582}, true},    {"LastSkipped", {14, 10, 1582}, true},
    {"FirstGregorianDay", {15, 10, 1582}, false}, {"YearBefore", {5, 10, 1581}, false},
    {"YearAfter", {5, 10, 1583}, false},        {"SeptemberEnd", {30, 9, 1582}, false},
    {"SeptemberDay35", {35, 9, 1582}, true},    {"SeptemberDay115", {115, 9, 1582}, false},
    {"FarPast", {10, 10, -4712}, false},
};

class SkippedDateTest : public testing::TestWithParam<SkippedCase> {};

TEST_P(SkippedDateTest, OnlyTheTenDatesBetweenTheCalendars) {
  EXPECT_EQ(IsSkippedDate(GetParam().Date), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Gap, SkippedDateTest, testing::ValuesIn(SkippedCases),
                         [](const auto& i) { return std::string(i.param.label); });

// Every valid date of October 1582 either is skipped or gives its own day
// number back, never both: the gap is what the round trip of a day number
// does not give back.
TEST(SkippedDateTest, ExactlyTheDatesWithoutADayNumberOfTheirOwn) {
  for (int32_t Day = 1; Day <= 31; ++Day) {
    const CalendarDate Date{Day, 10, 1582};
    const CalendarDate Back = DateOfDayNumber(DayNumberOf(Date));
    const bool GivenBack = Back.Day == Day && Back.Month == 10 && Back.Year == 1582;
    EXPECT_NE(IsSkippedDate(Date), GivenBack) << Day;
  }
}

TEST(FloorDivTest, RoundsTowardMinusInfinity) {
  EXPECT_EQ(FloorDiv(7, 2), 3);
  EXPECT_EQ(FloorDiv(-7, 2), -4);
  EXPECT_EQ(FloorDiv(-6, 2), -3);
  EXPECT_EQ(FloorDiv(0, 5), 0);
  EXPECT_EQ(FloorDiv(-1, 146097), -1);
}

}  // namespace
