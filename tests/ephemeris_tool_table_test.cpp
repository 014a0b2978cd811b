// sunpole-ephemeris's tables of instants given as arguments and of
// ranges: every byte of standard output and standard error and the exit
// code, against rows assembled here from the library (SolarOrientationAt,
// CarringtonRotation) and the project's WriteFixed, so that the tests check
// what the command adds: the reading of instants and ranges, the columns
// and the formats.  The default date's row is also given literally from
// values known independently.  Also the progress line, and the real
// dialogue sunpole against the command, row for row.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/memory_streams.h"
#include "tests/support/process.h"
#include "tests/support/random.h"

#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"
#include "ephemeris_tool/tool.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- tables

struct TableCase {
  const char* label;
  std::vector<std::string> args;
  std::string want;
};

std::vector<TableCase> TableCases() {
  const std::string HalfPastTen = RowOf("2019-02-03T10:30:00Z", February3 + 10.5L / 24.0L);
  return {
      {"DefaultDate", {"2019-02-03"}, TsvHeader + February3Row},
      // Each accepted form of the same instant gives the same canonical row.
      {"FormsOfOneInstant",
       {"2019-02-03T10:30", "2019-02-03T10:30Z", "2019-02-03 10:30:00", "2019-02-03T10:30:00.000Z",
        "+2019-02-03T10:30:00Z"},
       TsvHeader + HalfPastTen + HalfPastTen + HalfPastTen + HalfPastTen + HalfPastTen},
      {"RowsInTheOrderGiven",
       {"2019-02-03T10:30", "2019-02-03"},
       TsvHeader + HalfPastTen + February3Row},
      // The fraction keeps its digits, trailing zeros dropped.
      {"FractionOfASecond",
       {"2019-02-03T00:00:00.250", "2019-02-03T00:00:59.999999999"},
       TsvHeader + RowOf("2019-02-03T00:00:00.25Z", February3 + 0.25L / 86400.0L) +
           RowOf("2019-02-03T00:00:59.999999999Z", February3 + 59.999999999L / 86400.0L)},
      // Years: 4 digits with a sign for negative years, + above 9999;
      // 1500 is a Julian leap year, 2000 a Gregorian one.  Day numbers by
      // hand: 1500-02-29 is JD 2268991.5 (1500-03-01 is 2268992.5).
      {"Years",
       {"-0044-03-15T12:00", "0000-01-01", "10000-01-01", "1500-02-29", "2000-02-29T12:00"},
       TsvHeader + RowOf("-0044-03-15T12:00:00Z", 1705061.0L) +
           RowOf("0000-01-01T00:00:00Z", 1721057.5L) + RowOf("+10000-01-01T00:00:00Z", 5373484.5L) +
           RowOf("1500-02-29T00:00:00Z", 2268991.5L) + RowOf("2000-02-29T12:00:00Z", 2451604.0L)},
      {"CalendarSwitch",
       {"1582-10-04", "1582-10-15"},
       TsvHeader + RowOf("1582-10-04T00:00:00Z", 2299159.5L) +
           RowOf("1582-10-15T00:00:00Z", 2299160.5L)},
      {"Csv", {"--format", "csv", "2019-02-03"}, CsvHeader + RowOf("2019-02-03T00:00:00Z", February3, 4, ',')},
      // The literal values as above; P to 8 decimals is the dialogue's.
      {"JsonOneObjectPerLineNoHeader",
       {"--format", "json", "--decimals", "8", "2019-02-03", "2019-02-03T10:30"},
       JsonRowOf("2019-02-03T00:00:00Z", February3, 8) +
           JsonRowOf("2019-02-03T10:30:00Z", February3 + 10.5L / 24.0L, 8)},
      // No lone point with 0 decimals; the rotation has 2, cut: 2213.62796.
      {"NoDecimals", {"--decimals", "0", "2019-02-03"},
       TsvHeader + "2019-02-03T00:00:00Z\t2458517.500000\t-13\t-6\t134\t2213.62\n"},
      {"NoHeader", {"--no-header", "2019-02-03"}, February3Row},
      {"NoHeaderCsv", {"--format", "csv", "--no-header", "2019-02-03"}, RowOf("2019-02-03T00:00:00Z", February3, 4, ',')},
      // UTC offsets, a lowercase t and z, and the output of date -u
      // -Iseconds: all 10:30 UT.
      {"UtcOffsets",
       {"2019-02-03T05:30:00-05:00", "2019-02-03T16:00+05:30", "2019-02-03T16:00+0530",
        "2019-02-03T10:30:00+00:00", "2019-02-03t10:30z"},
       TsvHeader + HalfPastTen + HalfPastTen + HalfPastTen + HalfPastTen + HalfPastTen},
      // Python's isoformat() of an aware time: 05:00:00.123456 UT.
      {"PythonIsoformat", {"2019-02-03T10:30:00.123456+05:30"},
       TsvHeader + RowOf("2019-02-03T05:00:00.123456Z", February3 + (18000.0L + 0.123456L) / 86400.0L)},
      {"CommaBeforeTheFraction", {"2019-02-03T00:00:00,25"},
       TsvHeader + RowOf("2019-02-03T00:00:00.25Z", February3 + 0.25L / 86400.0L)},
      {"TwelveDecimals", {"--decimals", "12", "2019-02-03"},
       TsvHeader + RowOf("2019-02-03T00:00:00Z", February3, 12)},
      // A Julian Date; the instant column rounded to the millisecond:
      // 1e-7 day is 8.64 ms.
      {"JulianDates", {"--jd", "2458517.5", "2451545.0000001"},
       TsvHeader + February3Row +
           RowOf("2000-01-01T12:00:00.009Z", 2451545.0L + 1.0L / 10000000.0L)},
      // The end of options lets an instant start with a minus sign.
      {"AfterTheEndOfOptions", {"--", "-0044-03-15T12:00"},
       TsvHeader + RowOf("-0044-03-15T12:00:00Z", 1705061.0L)},
  };
}

class TableTest : public testing::TestWithParam<TableCase> {};

TEST_P(TableTest, WritesTheRowsAndExitsWithZero) {
  const TableCase& c = GetParam();
  const RunResult R = Execute(c.args);
  EXPECT_EQ(R.Out, c.want);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Instants, TableTest, testing::ValuesIn(TableCases()),
                         [](const auto& i) { return std::string(i.param.label); });

// A value that rounds to zero has no sign.  B0 at 2000-06-06 03:57 UT and
// P at 2000-01-06 06:00 UT lie just below zero (checked here), where the
// table wrote -0.0000 and "P":-0.
TEST(Signs, ZeroHasNoSign) {
  const auto Degrees = [](double R) { return static_cast<long double>(R) / TablePi * 180.0L; };
  const long double June = JulianDateAt({6, 6, 2000}, 3, 57, 0.0L);
  const long double B0 = Degrees(SolarOrientationAt(June).B0);
  ASSERT_TRUE(B0 < 0.0L && B0 > -0.00005L) << static_cast<double>(B0);
  const long double January = JulianDateAt({6, 1, 2000}, 6, 0, 0.0L);
  const long double P = Degrees(SolarOrientationAt(January).P);
  ASSERT_TRUE(P < 0.0L && P > -0.5L) << static_cast<double>(P);

  const RunResult Row = Execute({"--no-header", "2000-06-06T03:57"});
  const std::string B0Column = "\t" + Fixed(Degrees(SolarOrientationAt(June).P), 4) + "\t0.0000\t";
  EXPECT_NE(Row.Out.find(B0Column), std::string::npos) << Row.Out;
  EXPECT_EQ(Row.Out.find("-0.0000"), std::string::npos) << Row.Out;
  const RunResult Json = Execute({"--decimals", "0", "--format", "json", "2000-01-06T06:00"});
  EXPECT_NE(Json.Out.find(",\"P\":0,"), std::string::npos) << Json.Out;
  EXPECT_EQ(Json.Out.find("-0,"), std::string::npos) << Json.Out;
}

// The rotation never names a rotation not yet begun: just before rotation
// 2200 (2199.9999998 at 06:40:46, with L0 just above 0) and 3.2 hours
// before it at 0 decimals (2199.99515).
TEST(Rotation, CutNotRounded) {
  const long double Late = JulianDateAt({27, 1, 2018}, 6, 40, 46.0L);
  const long double Early = JulianDateAt({27, 1, 2018}, 3, 30, 0.0L);
  ASSERT_TRUE(CarringtonRotation(Late) < 2200.0L && CarringtonRotation(Late) > 2199.9999995L);
  // At or above 2199.995, which rounds to 2200.00.
  ASSERT_TRUE(CarringtonRotation(Early) < 2200.0L && CarringtonRotation(Early) >= 2199.995L);
  const RunResult R = Execute({"--no-header", "2018-01-27T06:40:46"});
  EXPECT_EQ(R.Out.substr(R.Out.rfind('\t') + 1), "2199.999999\n");
  const RunResult D = Execute({"--no-header", "--decimals", "0", "2018-01-27T03:30"});
  EXPECT_EQ(D.Out.substr(D.Out.rfind('\t') + 1), "2199.99\n");
}

// "now" reads the clock handed in.
TEST(Now, ReadsTheClockOfTheStreams) {
  const std::string Instant = "2019-02-03T10:30:00.123Z";
  const long double JD = February3 + (37800.0L + 0.123L) / 86400.0L;
  EXPECT_EQ(RunInMemory({"now"}).Out, TsvHeader + RowOf(Instant, JD));
  EXPECT_EQ(RunInMemory({"-"}, "now\n").Out, TsvHeader + RowOf(Instant, JD));
  EXPECT_EQ(RunInMemory({"--from", "now", "--to", "now", "--step", "1h"}).Out, TsvHeader + RowOf(Instant, JD));
  const MemoryResult Disk = RunInMemory({"--disk", "now"});
  EXPECT_EQ(Disk.ExitCode, 0);
  EXPECT_NE(Disk.Out.find(Instant), std::string::npos);
  // Without a clock: refused.
  MemorySource None;
  MemorySink Err;
  const ToolStreams NoClock{SourceOf(None), SinkOf(Err), SinkOf(Err), false, false, nullptr,
                            nullptr};
  EXPECT_EQ(RunTool({"now"}, NoClock), 2);
  EXPECT_EQ(Err.Data, "sunpole-ephemeris: now: the system clock cannot be read\n");
}

// The real clock: the instant of "now" lies between two readings of it.
TEST(Now, ReadsTheSystemClock) {
  const auto Seconds = [] { return static_cast<long long>(std::time(nullptr)); };
  const long long Before = Seconds();
  const RunResult R = Execute({"--no-header", "--format", "csv", "now"});
  const long long After = Seconds();
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  const long double JD = std::strtold(R.Out.substr(R.Out.find(',') + 1).c_str(), nullptr);
  const long double Unix = (JD - 2440587.5L) * 86400.0L;
  EXPECT_GE(Unix, static_cast<long double>(Before) - 0.1L);
  EXPECT_LE(Unix, static_cast<long double>(After + 1) + 0.1L);
}

// ---------------------------------------------------------------- ranges

struct RangeCase {
  const char* label;
  std::vector<std::string> args;
  std::vector<std::string> instants;  // the rows, as explicit instants
};

const RangeCase RangeCases[] = {
    // The end is included when a step lands on it, and only then.
    {"EndIncluded", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "6h"},
     {"2019-02-03T00:00:00Z", "2019-02-03T06:00:00Z", "2019-02-03T12:00:00Z",
      "2019-02-03T18:00:00Z", "2019-02-04T00:00:00Z"}},
    {"EndNotLanded", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "7h"},
     {"2019-02-03T00:00:00Z", "2019-02-03T07:00:00Z", "2019-02-03T14:00:00Z",
      "2019-02-03T21:00:00Z"}},
    {"OneRowWhenFromIsTo", {"--from", "2019-02-03T10:30", "--to", "2019-02-03T10:30", "--step", "1d"},
     {"2019-02-03T10:30:00Z"}},
    // Tenths of a second carry into the minute.
    {"TenthsOfASecond",
     {"--from", "2019-02-03T00:00:59.9", "--to", "2019-02-03T00:01:00.2", "--step", "0.1s"},
     {"2019-02-03T00:00:59.9Z", "2019-02-03T00:01:00Z", "2019-02-03T00:01:00.1Z",
      "2019-02-03T00:01:00.2Z"}},
    // Ten days do not exist: 1582-10-04 is followed by 1582-10-15.
    {"AcrossTheCalendarSwitch",
     {"--from", "1582-10-04T12:00", "--to", "1582-10-15T12:00", "--step", "12h"},
     {"1582-10-04T12:00:00Z", "1582-10-15T00:00:00Z", "1582-10-15T12:00:00Z"}},
    {"AcrossYearZero", {"--from", "-0001-12-31T12:00", "--to", "0000-01-01T12:00", "--step", "90m"},
     {"-0001-12-31T12:00:00Z", "-0001-12-31T13:30:00Z", "-0001-12-31T15:00:00Z",
      "-0001-12-31T16:30:00Z", "-0001-12-31T18:00:00Z", "-0001-12-31T19:30:00Z",
      "-0001-12-31T21:00:00Z", "-0001-12-31T22:30:00Z", "0000-01-01T00:00:00Z",
      "0000-01-01T01:30:00Z", "0000-01-01T03:00:00Z", "0000-01-01T04:30:00Z",
      "0000-01-01T06:00:00Z", "0000-01-01T07:30:00Z", "0000-01-01T09:00:00Z",
      "0000-01-01T10:30:00Z", "0000-01-01T12:00:00Z"}},
    {"FebruaryOfALeapYear", {"--from", "2024-02-28", "--to", "2024-03-01", "--step", "1d"},
     {"2024-02-28T00:00:00Z", "2024-02-29T00:00:00Z", "2024-03-01T00:00:00Z"}},
    {"DecimalDays", {"--from", "2019-02-03", "--to", "2019-02-08", "--step", "2.5d"},
     {"2019-02-03T00:00:00Z", "2019-02-05T12:00:00Z", "2019-02-08T00:00:00Z"}},
};

class RangeTest : public testing::TestWithParam<RangeCase> {};

// The rows of a range are those of its instants given one by one, byte for
// byte.
TEST_P(RangeTest, GivesTheRowsOfItsInstants) {
  const RangeCase& c = GetParam();
  const RunResult R = Execute(c.args);
  const RunResult Listed = Execute(c.instants);
  ASSERT_EQ(Listed.ExitCode, 0) << Listed.Err;
  EXPECT_EQ(R.Out, Listed.Out);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(std::count(R.Out.begin(), R.Out.end(), '\n'),
            static_cast<std::ptrdiff_t>(c.instants.size() + 1));
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeTest, testing::ValuesIn(RangeCases),
                         [](const auto& i) { return std::string(i.param.label); });

// 200 years in steps of 0.7 day: 1900-01-01 to 2100-01-01 is 73049 days
// (JD 2415020.5 to 2488069.5), so rows 0 to 104355, the last at
// 73048.5 days, 2099-12-31 12:00 UT.  A sum of 104355 steps of 0.7 in
// floating point would be off by far more than the jd column's 10^-6 day.
TEST(LongRange, HasNoDrift) {
  const RunResult R = Execute({"--from", "1900-01-01", "--to", "2100-01-01", "--step", "0.7d"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  const std::vector<std::string> L = Lines(R.Out);
  ASSERT_EQ(L.size(), 1u + 104356u);
  EXPECT_EQ(L[1] + "\n", RowOf("1900-01-01T00:00:00Z", 2415020.5L));
  // Row 10: 7 days.  Row 50000: 35000 days, JD 2450020.5, 1995-10-30.
  EXPECT_EQ(L[11] + "\n", RowOf("1900-01-08T00:00:00Z", 2415027.5L));
  EXPECT_EQ(L[50001] + "\n", RowOf("1995-10-30T00:00:00Z", 2450020.5L));
  // Row 3: 2.1 days, 1900-01-03 02:24 UT.
  EXPECT_EQ(L[4] + "\n", RowOf("1900-01-03T02:24:00Z", 2415020.5L + 2.1L));
  EXPECT_EQ(L.back() + "\n", RowOf("2099-12-31T12:00:00Z", 2488069.0L));
}

// ---------------------------------------------------------------- progress

// More than a million rows with standard error on a terminal and standard
// output in a pipe: the progress line is drawn with carriage returns and
// erased at the end; the rows are the same as without it.
TEST(Progress, DrawnOnATerminalAndErased) {
  if (Launched()) GTEST_SKIP() << "no pseudo-terminal through the launcher";
  const std::vector<std::string> Args = {"--from", "2019-01-01", "--to", "2019-01-12T13:46:40",
                                         "--step", "1s"};  // 1000001 rows
  const RunResult R = Execute(Args, "", Output::Pty);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(std::count(R.Out.begin(), R.Out.end(), '\n'), 1000002);
  // At least one drawing, each a carriage return and "N/1000001 rows".
  EXPECT_NE(R.Err.find("/1000001 rows, "), std::string::npos) << R.Err.substr(0, 200);
  EXPECT_NE(R.Err.find(" rows/s, "), std::string::npos);
  EXPECT_EQ(R.Err.front(), '\r');
  EXPECT_EQ(R.Err.find('\n'), std::string::npos);
  // Erased: a carriage return, blanks, a carriage return.
  const std::size_t LastDraw = R.Err.rfind('\r', R.Err.size() - 2);
  ASSERT_NE(LastDraw, std::string::npos);
  const std::string Tail = R.Err.substr(LastDraw);
  EXPECT_EQ(Tail.back(), '\r');
  EXPECT_EQ(Tail.find_first_not_of(" \r"), std::string::npos) << Tail;
  EXPECT_EQ(R.Out.substr(R.Out.size() - 90), Execute(Args).Out.substr(R.Out.size() - 90));
}

// No progress line when standard error is not a terminal.
TEST(Progress, NotDrawnIntoAPipe) {
  const RunResult R = Execute({"--from", "2019-01-01", "--to", "2019-01-01T00:01", "--step", "1s"});
  EXPECT_EQ(R.Err, "");
}

// ---------------------------------------------------------------- dialogue

// Fields of an instant in whole minutes.
struct MinuteInstant {
  int32_t Year, Month, Day, Hours, Minutes;
};

int32_t DaysIn(int32_t Year, int32_t Month) {
  static const int32_t Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
  return Month == 2 && Leap ? 29 : Days[Month - 1];
}

// P with --decimals 8 is the dialogue's, digit for digit: 1200 dates of
// the years 1600 to 2400 with a start time in whole minutes before 19 h,
// typed into the real dialogue in one session, each of its table rows (the
// time entered and every following hour before 19 h) read back, and the
// same instants given to the command through standard input.
TEST(Dialogue, SameAngleAsTheDialogueTable) {
  if (Launched()) GTEST_SKIP() << "compared on Linux";
  uint64_t State = 20261217;
  const auto Next = [&State](uint64_t Range) {
    return static_cast<int32_t>(RandomBelow(State, Range));
  };
  std::string Typed, Lines;
  std::vector<MinuteInstant> Rows;
  const int Dates = 1200;
  for (int K = 0; K < Dates; ++K) {
    MinuteInstant I;
    I.Year = 1600 + Next(801);
    I.Month = 1 + Next(12);
    I.Day = 1 + Next(static_cast<uint64_t>(DaysIn(I.Year, I.Month)));
    I.Hours = Next(19);
    I.Minutes = Next(60);
    Typed += std::to_string(I.Day) + "\n" + std::to_string(I.Month) + "\n" + std::to_string(I.Year) +
             "\n" + std::to_string(I.Hours) + ":" + std::to_string(I.Minutes) + ":00\n" +
             (K + 1 < Dates ? "y\n" : "n\n");
    for (int32_t H = I.Hours; H <= 18; ++H) {
      MinuteInstant Row = I;
      Row.Hours = H;
      Rows.push_back(Row);
      char Text[40];
      std::snprintf(Text, sizeof Text, "%04d-%02d-%02dT%02d:%02d\n", Row.Year, Row.Month, Row.Day,
                    Row.Hours, Row.Minutes);
      Lines += Text;
    }
  }
  const RunResult Dialogue = Execute({}, Typed, Output::Captured, ProgramUnderTest{{SUNPOLE_BINARY}, {}});
  ASSERT_EQ(Dialogue.ExitCode, 0);
  const RunResult Tool = Execute({"--decimals", "8", "-"}, Lines);
  ASSERT_EQ(Tool.ExitCode, 0) << Tool.Err;

  // The dialogue's rows: "HH.MM: " and P in twelve characters, byte 248.
  std::vector<std::string> Table;
  std::size_t Pos = 0;
  const std::string Heading = "Position angle of the solar north pole:\r\n";
  while ((Pos = Dialogue.Out.find(Heading, Pos)) != std::string::npos) {
    Pos += Heading.size();
    while (Dialogue.Out.compare(Pos, 2, "\r\n") != 0) {
      const std::size_t End = Dialogue.Out.find("\xF8\r\n", Pos);
      ASSERT_NE(End, std::string::npos);
      const std::string Field = Dialogue.Out.substr(Pos + 8, End - Pos - 8);
      Table.push_back(Field.substr(Field.find_first_not_of(' ')));
      Pos = End + 3;
    }
  }
  const std::vector<std::string> ToolLines = sunpole::tests::Lines(Tool.Out);
  ASSERT_EQ(Table.size(), Rows.size());
  ASSERT_EQ(ToolLines.size(), Rows.size() + 1);
  int Differ = 0;
  for (std::size_t K = 0; K < Rows.size(); ++K) {
    // The third column of the row.
    const std::string& L = ToolLines[K + 1];
    const std::size_t A = L.find('\t', L.find('\t') + 1) + 1;
    const std::string P = L.substr(A, L.find('\t', A) - A);
    if (P != Table[K] && ++Differ <= 10)
      ADD_FAILURE() << L.substr(0, L.find('\t')) << ": command " << P << ", dialogue " << Table[K];
  }
  EXPECT_EQ(Differ, 0) << "of " << Rows.size() << " rows";
  EXPECT_GE(Rows.size(), 1000u);
}

}  // namespace
