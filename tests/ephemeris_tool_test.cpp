// The real command sunpole-ephemeris, run with arguments and standard
// input: every byte of standard output and standard error, and the exit
// code.  Also the real dialogue sunpole against it, row for row.  Argument
// and input errors run in memory through RunTool, with the same bytes; a
// process is started where main, a terminal, a real pipe or a file is the
// point.
//
// Expected rows are assembled here from the library (SolarOrientationAt,
// CarringtonRotation) and the project's WriteFixed, so that the tests check
// what the command adds: the reading of instants, ranges and lines, the
// columns, the formats and the errors.  The default date's row is also
// given literally from values known independently.

#include <signal.h>
#include <unistd.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/memory_streams.h"
#include "tests/support/process.h"
#include "tests/support/random.h"
#include "tests/support/test_support.h"

#include "common/number_text.h"
#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"
#include "disc/disc.h"
#include "ephemeris_tool/tool.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- running

// How standard output and error are given to the command: pipes, standard
// output on /dev/full or on a pipe without a reader, or standard error on a
// pseudo-terminal.
enum class Output { Captured, DevFull, ClosedPipe, Pty };

// The command built here, and the command under test: this build, or the
// one SUNPOLE_EPHEMERIS_PROGRAM names (the .exe under Wine).
const BuildsUnderTest& Builds() {
  static const BuildsUnderTest B = FindBuilds(SUNPOLE_EPHEMERIS_BINARY, "SUNPOLE_EPHEMERIS_PROGRAM");
  return B;
}
const ProgramUnderTest& ThisBuild() { return Builds().ThisBuild; }
const ProgramUnderTest& TheProgram() { return Builds().UnderTest; }
bool Launched() { return Builds().Launched; }

// The plan of Kind; a program counts as hanging after two minutes without
// a byte.
OutputPlan PlanOf(Output Kind) {
  OutputPlan Plan;
  Plan.Kind = Kind == Output::DevFull      ? OutputKind::DevFull
              : Kind == Output::ClosedPipe ? OutputKind::ClosedPipe
                                           : OutputKind::Captured;
  Plan.ErrorOnTerminal = Kind == Output::Pty;
  Plan.QuietSeconds = 120;
  return Plan;
}

StartedProgram Start(const std::vector<std::string>& Args, Output Kind,
                     const ProgramUnderTest& Program = TheProgram()) {
  return StartProgram(WithArguments(Program, Args), InputKind::Typed, PlanOf(Kind));
}

RunResult Execute(const std::vector<std::string>& Args, std::string_view Input = {},
                  Output Kind = Output::Captured, const ProgramUnderTest& Program = TheProgram()) {
  return RunProgram(WithArguments(Program, Args), Input, InputKind::Typed, PlanOf(Kind));
}

// A shell command line with the command under test as $0 (bash, for
// PIPESTATUS and ulimit); only for a Linux build, run without a launcher.
RunResult Shell(const std::string& Script, std::string_view Input = {}) {
  const std::vector<std::string> Args = {"-c", Script, TheProgram().Command.back()};
  return Execute(Args, Input, Output::Captured, ProgramUnderTest{{"/bin/bash"}, {}});
}

// ---------------------------------------------------------------- memory

// The system clock of the in-memory runs: 2019-02-03 10:30:00.123456789 UT
// (date -u -d @1549189800).
int64_t FixedClock() { return 1549189800123456789LL; }

struct MemoryResult {
  std::string Out, Err;
  int ExitCode = -1;
  std::size_t InputRead = 0;
};

// Runs the command in memory with Input on standard input; with
// OutputClosed standard output is a pipe whose reader has gone (every write
// fails with EPIPE).
MemoryResult RunInMemory(const std::vector<std::string>& Args, MemorySource Input = {},
                         bool OutputClosed = false) {
  MemoryResult R;
  MemorySink Out, Err;
  if (OutputClosed) {
    Out.Capacity = 0;
    Out.FailErrno = EPIPE;
  }
  const ToolStreams Streams{SourceOf(Input), SinkOf(Out), SinkOf(Err), false, false, nullptr,
                            FixedClock};
  R.ExitCode = RunTool(Args, Streams);
  R.Out = Out.Data;
  R.Err = Err.Data;
  R.InputRead = Input.Delivered;
  return R;
}

MemoryResult RunInMemory(const std::vector<std::string>& Args, const std::string& Text) {
  MemorySource Input;
  Input.Data = Text;
  return RunInMemory(Args, Input);
}

// ---------------------------------------------------------------- rows

// pi to 17 digits, as the dialogue converts radians to degrees.
constexpr long double TablePi = 3.1415926535897932L;

std::string Fixed(long double X, int32_t Decimals) {
  std::string Text;
  WriteFixed(Text, X, 0, Decimals);
  if (Decimals == 0) Text.pop_back();  // the command writes no lone point
  // and no sign on a value that rounds to zero
  if (Text[0] == '-' && Text.find_first_not_of("0.", 1) == std::string::npos) Text.erase(0, 1);
  return Text;
}

// The rotation cut (toward minus infinity) at Decimals: the floor of the
// value times 10^Decimals in extended, which is off only within some 1e-19
// of a cut, not met by the instants here.
std::string Cut(long double X, int32_t Decimals) {
  long double Scale = 1.0L;
  for (int32_t K = 0; K < Decimals; ++K) Scale *= 10.0L;
  const long double Units = std::floor(X * Scale);
  const long long Whole = static_cast<long long>(std::fabs(Units));
  const long long Unit = static_cast<long long>(Scale);
  std::string Text = Units < 0.0L ? "-" : "";
  Text += std::to_string(Whole / Unit);
  if (Decimals > 0) {
    std::string Fraction = std::to_string(Whole % Unit);
    Text += "." + std::string(static_cast<std::size_t>(Decimals) - Fraction.size(), '0') + Fraction;
  }
  return Text;
}

const std::string TsvHeader = "instant\tjd\tP\tB0\tL0\trotation\n";
const std::string CsvHeader = "instant,jd,P,B0,L0,rotation\n";

// The row of Instant (canonical text) at JD: jd to 6 decimals, the angles
// to Decimals, the rotation cut at Decimals + 2.
std::string RowOf(std::string_view Instant, JulianDate JD, int32_t Decimals = 4,
                  char Separator = '\t') {
  const AxisOrientation A = SolarOrientationAt(JD);
  const auto Deg = [](double R) { return static_cast<long double>(R) / TablePi * 180.0L; };
  std::string S(1, Separator);
  return std::string(Instant) + S + Fixed(JD, 6) + S + Fixed(Deg(A.P), Decimals) + S +
         Fixed(Deg(A.B0), Decimals) + S + Fixed(Deg(A.L0), Decimals) + S +
         Cut(CarringtonRotation(JD), Decimals + 2) + "\n";
}

std::string JsonRowOf(std::string_view Instant, JulianDate JD, int32_t Decimals = 4) {
  const AxisOrientation A = SolarOrientationAt(JD);
  const auto Deg = [](double R) { return static_cast<long double>(R) / TablePi * 180.0L; };
  return "{\"instant\":\"" + std::string(Instant) + "\",\"jd\":" + Fixed(JD, 6) +
         ",\"P\":" + Fixed(Deg(A.P), Decimals) + ",\"B0\":" + Fixed(Deg(A.B0), Decimals) +
         ",\"L0\":" + Fixed(Deg(A.L0), Decimals) +
         ",\"rotation\":" + Cut(CarringtonRotation(JD), Decimals + 2) + "}\n";
}

// Julian Dates of 0 h UT, by hand: 2019-02-03 as in the dialogue's default.
constexpr long double February3 = 2458517.5L;

// 2019-02-03 0 h: P to 8 decimals from the dialogue's table, B0 and L0 to 4
// decimals from the model's worked values, the rotation from
// (360 - 133.9344) / 360 = 0.627960 (the uncertainty of L0 moves it by
// 1.4e-7) in rotation 2213, which began on 2019-01-23.
const std::string February3Row =
    "2019-02-03T00:00:00Z\t2458517.500000\t-12.8418\t-6.1323\t133.9344\t2213.627960\n";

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

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  while (Start < Text.size()) {
    const std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos) {
      Result.push_back(Text.substr(Start));
      break;
    }
    Result.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Result;
}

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

// ---------------------------------------------------------------- input

TEST(StandardInput, SkipsCommentsAndBlankLinesAndToleratesCarriageReturns) {
  const RunResult R =
      Execute({"-"}, "# observation log\n\n2019-02-03\r\n   \n  2019-02-03T10:30  \n#2000-01-01\n2019-02-03");
  EXPECT_EQ(R.Out, TsvHeader + February3Row + RowOf("2019-02-03T10:30:00Z", February3 + 10.5L / 24.0L) +
                       February3Row);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
}

TEST(StandardInput, JulianDatesAndJson) {
  const RunResult R = Execute({"--jd", "--format", "json", "-"}, "2458517.5\n");
  EXPECT_EQ(R.Out, JsonRowOf("2019-02-03T00:00:00Z", February3));
  EXPECT_EQ(R.ExitCode, 0);
}

TEST(StandardInput, EmptyInputGivesTheHeaderAlone) {
  const RunResult R = Execute({"-"}, "");
  EXPECT_EQ(R.Out, TsvHeader);
  EXPECT_EQ(R.ExitCode, 0);
}

// Bad lines run in memory.  A bad line ends the run after the rows before
// it; the line number counts every line, comments and blank ones too.  The
// header goes out with the first row, so a bad line before it leaves
// standard output empty.
struct InputErrorCase {
  const char* label;
  std::string input;
  std::string wantOut;
  const char* wantErr;
};

std::vector<InputErrorCase> InputErrorCases() {
  const std::string Long4096(4096, '1');
  return {
      {"AfterTheRowsBeforeIt", "2019-02-03\n# next\n\n2019-02-30\n2019-02-03\n", TsvHeader + February3Row,
       "sunpole-ephemeris: line 4: February 2019 has no day 30\n"},
      {"FirstLineLeavesNoHeader", "2019-02-30\n", "",
       "sunpole-ephemeris: line 1: February 2019 has no day 30\n"},
      {"AfterCommentsLeavesNoHeader", "# log\n\ninstant\n2019-13-01\n", "",
       "sunpole-ephemeris: line 4: there is no month 13\n"},
      {"Overlong", "2019-02-03\n" + std::string(5000, '1') + "\n", TsvHeader + February3Row,
       "sunpole-ephemeris: line 2: longer than 4096 bytes\n"},
      // 4096 bytes are a line (not an instant); 4097 are too long, with or
      // without a line feed after them, and a carriage return counts.
      {"At4096BytesALine", Long4096 + "\n", "",
       "sunpole-ephemeris: line 1: not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
       "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
      {"At4097Bytes", Long4096 + "1\n", "", "sunpole-ephemeris: line 1: longer than 4096 bytes\n"},
      {"At4097BytesWithoutLineFeed", Long4096 + "1", "", "sunpole-ephemeris: line 1: longer than 4096 bytes\n"},
      {"CarriageReturnCounts", Long4096 + "\r\n", "", "sunpole-ephemeris: line 1: longer than 4096 bytes\n"},
      // A byte-order mark only at the start of the input.
      {"ByteOrderMarkOnALaterLine", "2019-02-03\n\xEF\xBB\xBF" "2019-02-03\n", TsvHeader + February3Row,
       "sunpole-ephemeris: line 2: not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
       "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
  };
}

class InputErrorTest : public testing::TestWithParam<InputErrorCase> {};

TEST_P(InputErrorTest, EndsWithTwoAfterTheRowsBeforeIt) {
  const InputErrorCase& c = GetParam();
  const MemoryResult R = RunInMemory({"-"}, c.input);
  EXPECT_EQ(R.Out, c.wantOut);
  EXPECT_EQ(R.Err, c.wantErr);
  EXPECT_EQ(R.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, InputErrorTest, testing::ValuesIn(InputErrorCases()),
                         [](const auto& i) { return std::string(i.param.label); });

// An endless line (standard input from /dev/zero) is refused as soon as its
// byte 4097 has arrived: at most one read block more is taken.
TEST(StandardInput, EndlessLineIsRefusedAsItArrives) {
  MemorySource Zeros;
  Zeros.Endless = true;
  const MemoryResult R = RunInMemory({"-"}, Zeros);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: line 1: longer than 4096 bytes\n");
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_GT(R.InputRead, 4096u);
  EXPECT_LE(R.InputRead, 2u * 4096u);
}

// The same through the real program and a real /dev/zero.
TEST(StandardInput, DevZeroEndsWithTwo) {
  if (Launched()) GTEST_SKIP() << "run on Linux";
  // timeout ends a run that reads on (exit 124).
  const RunResult R = Shell("timeout 60 \"$0\" - < /dev/zero");
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: line 1: longer than 4096 bytes\n");
  EXPECT_EQ(R.ExitCode, 2);
}

// What a script hands on: the command's own header line (alone, as cut
// leaves it, or whole) and a byte-order mark at the start are skipped.
TEST(StandardInput, SkipsTheHeaderAndAByteOrderMark) {
  const RunResult R = Execute({"-"}, "\xEF\xBB\xBFinstant\n2019-02-03\ninstant\tjd\tP\tB0\tL0\trotation\n"
                                     "instant,jd\n2019-02-03T10:30\n");
  EXPECT_EQ(R.Out, TsvHeader + February3Row + RowOf("2019-02-03T10:30:00Z", February3 + 10.5L / 24.0L));
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
}

// A bad first line: nothing at all on standard output, not even the
// header.
TEST(StandardInput, BadFirstLineLeavesStandardOutputEmpty) {
  const RunResult R = Execute({"-"}, "2019-02-30\n");
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: line 1: February 2019 has no day 30\n");
  EXPECT_EQ(R.ExitCode, 2);
}

TEST(StandardInput, OnlyCommentsGiveTheHeaderAlone) {
  const RunResult R = Execute({"-"}, "# nothing yet\n\ninstant\n");
  EXPECT_EQ(R.Out, TsvHeader);
  EXPECT_EQ(R.ExitCode, 0);
}

// A table's instant column read back: the same table.
TEST(Pipeline, InstantColumnReadsBackToTheSameTable) {
  if (Launched()) GTEST_SKIP() << "run on Linux";
  const std::string Range = "--from 2019-02-03 --to 2019-02-05T12:00 --step 7h";
  const RunResult Direct = Execute({"--from", "2019-02-03", "--to", "2019-02-05T12:00", "--step", "7h"});
  const RunResult Back = Shell("\"$0\" " + Range + " | cut -f1 | \"$0\" -");
  ASSERT_EQ(Direct.ExitCode, 0);
  EXPECT_EQ(Back.Out, Direct.Out);
  EXPECT_EQ(Back.Err, "");
  EXPECT_EQ(Back.ExitCode, 0);
}

// A reader that stops early: no message, and the status of a program
// killed by SIGPIPE (141 in the shell), as sort and jq give.
TEST(Pipeline, ReaderThatStopsEarlyEndsItQuietly) {
  if (Launched()) GTEST_SKIP() << "run on Linux";
  const RunResult R =
      Shell("\"$0\" --from 2000-01-01 --to 2001-01-01 --step 1m | head -1; echo \"status ${PIPESTATUS[0]}\"");
  EXPECT_EQ(R.Out, TsvHeader + "status 141\n");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
}

// Each row comes out while standard input stays open, before the next line
// is typed: the header with the first row, then the row of each line.
TEST(StandardInput, WritesEachRowBeforeTheNextLine) {
  StartedProgram S = Start({"-"}, Output::Captured);
  ASSERT_GE(S.Pid, 0);
  std::string Out;
  const std::string Second = RowOf("2019-02-03T10:30:00Z", February3 + 10.5L / 24.0L);
  ASSERT_EQ(write(S.In, "2019-02-03\n", 11), 11);
  EXPECT_TRUE(ReadUntil(S.Out, Out, TsvHeader.size() + February3Row.size())) << "first row held back";
  ASSERT_EQ(write(S.In, "2019-02-03T10:30\n", 17), 17);
  EXPECT_TRUE(ReadUntil(S.Out, Out, TsvHeader.size() + February3Row.size() + Second.size()))
      << "second row held back";
  EXPECT_EQ(Out, TsvHeader + February3Row + Second);
  const RunResult R = FinishProgram(S, "");
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.ExitCode, 0);
}

// ---------------------------------------------------------------- errors

struct ErrorCase {
  const char* label;
  std::vector<std::string> args;
  const char* wantErr;
};

const ErrorCase ErrorCases[] = {
    {"NoSuchDay", {"2019-02-30"}, "sunpole-ephemeris: 2019-02-30: February 2019 has no day 30\n"},
    {"NoLeapDayInGregorian1900", {"1900-02-29"},
     "sunpole-ephemeris: 1900-02-29: February 1900 has no day 29\n"},
    {"DayZero", {"2019-03-00"}, "sunpole-ephemeris: 2019-03-00: March 2019 has no day 0\n"},
    {"MonthThirteen", {"2019-13-01"}, "sunpole-ephemeris: 2019-13-01: there is no month 13\n"},
    {"GapStart", {"1582-10-05"},
     "sunpole-ephemeris: 1582-10-05: 1582-10-05 to 1582-10-14 do not exist: the Gregorian "
     "calendar follows 1582-10-04 with 1582-10-15\n"},
    {"GapEnd", {"1582-10-14T23:59"},
     "sunpole-ephemeris: 1582-10-14T23:59: 1582-10-05 to 1582-10-14 do not exist: the Gregorian "
     "calendar follows 1582-10-04 with 1582-10-15\n"},
    {"Hour24", {"2019-02-03T24:00"}, "sunpole-ephemeris: 2019-02-03T24:00: there is no hour 24 (0 to 23)\n"},
    {"Minute60", {"2019-02-03T10:60"},
     "sunpole-ephemeris: 2019-02-03T10:60: there is no minute 60 (0 to 59)\n"},
    {"LeapSecond", {"2016-12-31T23:59:60"},
     "sunpole-ephemeris: 2016-12-31T23:59:60: there is no second 60 (0 to 59; UT has no leap "
     "seconds)\n"},
    {"OneDigitMonth", {"2019-2-03"},
     "sunpole-ephemeris: 2019-2-03: not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
     "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
    {"TrailingText", {"2019-02-03T10:30:00Zx"},
     "sunpole-ephemeris: 2019-02-03T10:30:00Zx: not an instant: expected YYYY-MM-DD, "
     "YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
    {"TenDecimals", {"2019-02-03T10:30:00.1234567890"},
     "sunpole-ephemeris: 2019-02-03T10:30:00.1234567890: more than 9 decimals of a second (the "
     "finest step is a nanosecond)\n"},
    {"YearOutOfRange", {"+1000001-01-01"},
     "sunpole-ephemeris: +1000001-01-01: the year must lie within -1000000 and +1000000\n"},
    // A bad instant among good ones: no row at all.
    {"BadAmongGood", {"2019-02-03", "2019-02-30"},
     "sunpole-ephemeris: 2019-02-30: February 2019 has no day 30\n"},
    // A control byte of an argument is not written, so the line stays one.
    {"ControlBytesInTheArgument", {"2019\n02"},
     "sunpole-ephemeris: 2019?02: not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
     "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
    {"BadJulianDate", {"--jd", "2458517,5"},
     "sunpole-ephemeris: 2458517,5: not a Julian Date: expected a decimal number such as "
     "2458517.5\n"},
    {"StepZero", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "0.0h"},
     "sunpole-ephemeris: --step 0.0h: the step must be greater than zero\n"},
    {"StepNegative", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "-1h"},
     "sunpole-ephemeris: --step -1h: the step must be greater than zero\n"},
    {"StepWithoutUnit", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "3"},
     "sunpole-ephemeris: --step 3: not a duration: expected a number and a unit s, m, h or d, as "
     "90s, 30m, 1h or 2.5d\n"},
    {"StepUnknownUnit", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1w"},
     "sunpole-ephemeris: --step 1w: not a duration: expected a number and a unit s, m, h or d, as "
     "90s, 30m, 1h or 2.5d\n"},
    {"StepBelowANanosecond", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "0.0000000001s"},
     "sunpole-ephemeris: --step 0.0000000001s: the step is not a whole number of nanoseconds\n"},
    {"BadFrom", {"--from", "2019-13-01", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --from 2019-13-01: there is no month 13\n"},
    {"ToBeforeFrom", {"--from", "2019-02-05", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --to 2019-02-04: before --from 2019-02-05\n"},
    {"RangeWithoutStep", {"--from", "2019-02-03", "--to", "2019-02-04"},
     "sunpole-ephemeris: --step: missing: a range needs --from, --to and --step\n"},
    {"RangeAndInstants", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h", "2019-02-03"},
     "sunpole-ephemeris: 2019-02-03: instants cannot be given with --from, --to and --step\n"},
    {"RangeOfJulianDates", {"--jd", "--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --jd: is not for ranges: --from and --to are calendar instants\n"},
    {"InputAndInstants", {"-", "2019-02-03"},
     "sunpole-ephemeris: -: reads the instants from standard input and takes no other instant\n"},
    {"UnknownOption", {"--frobnicate", "2019-02-03"},
     "sunpole-ephemeris: --frobnicate: unknown option (see --help)\n"},
    {"UnknownShortOption", {"-x", "2019-02-03"},
     "sunpole-ephemeris: -x: unknown option (see --help)\n"},
    {"NoInstant", {},
     "sunpole-ephemeris: no instant: give instants, - for standard input, or --from, --to and "
     "--step (see --help)\n"},
    {"DecimalsTooMany", {"--decimals", "13", "2019-02-03"},
     "sunpole-ephemeris: --decimals 13: must be a whole number from 0 to 12\n"},
    {"DecimalsNotANumber", {"--decimals", "four", "2019-02-03"},
     "sunpole-ephemeris: --decimals four: must be a whole number from 0 to 12\n"},
    {"UnknownFormat", {"--format", "xml", "2019-02-03"},
     "sunpole-ephemeris: --format xml: must be tsv, csv or json\n"},
    {"DiskWithoutInstant", {"--disk"}, "sunpole-ephemeris: --disk: needs exactly one instant (not -)\n"},
    {"DiskWithTwoInstants", {"--disk", "2019-02-03", "2019-02-04"},
     "sunpole-ephemeris: --disk: needs exactly one instant (not -)\n"},
    {"DiskFromInput", {"--disk", "-"}, "sunpole-ephemeris: --disk: needs exactly one instant (not -)\n"},
    {"DiskWithRange", {"--disk", "2019-02-03", "--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --disk: takes one instant, not --from, --to or --step\n"},
    {"DiskBadInstant", {"--disk", "2019-02-30"},
     "sunpole-ephemeris: 2019-02-30: February 2019 has no day 30\n"},
    {"DiameterTooSmall", {"--disk", "2019-02-03", "--diameter", "49.9"},
     "sunpole-ephemeris: --diameter 49.9: must be a number of millimetres from 50 to 170\n"},
    // 170 mm is the largest disc whose compass letters keep 10 mm inside
    // the page.
    {"DiameterTooLarge", {"--disk", "2019-02-03", "--diameter", "170.1"},
     "sunpole-ephemeris: --diameter 170.1: must be a number of millimetres from 50 to 170\n"},
    {"GridNotOffered", {"--disk", "2019-02-03", "--grid", "20"},
     "sunpole-ephemeris: --grid 20: must be 5, 10, 15 or 30 degrees, or 0 for none\n"},
    {"MeridiansUnknown", {"--disk", "2019-02-03", "--meridians", "stonyhurst"},
     "sunpole-ephemeris: --meridians stonyhurst: must be central or carrington\n"},
    {"MeridiansWithoutDisk", {"--meridians", "central", "2019-02-03"},
     "sunpole-ephemeris: --meridians: is only for --disk\n"},
    {"OverlayWithoutDisk", {"--overlay", "2019-02-03"}, "sunpole-ephemeris: --overlay: is only for --disk\n"},
    {"ObserverWithoutDisk", {"--observer", "A. Observer", "2019-02-03"},
     "sunpole-ephemeris: --observer: is only for --disk\n"},
    {"FormOnOverlay", {"--disk", "2019-02-03", "--overlay", "--site", "Kew"},
     "sunpole-ephemeris: --site: does not apply to --overlay\n"},
    {"FormTextTwoLines", {"--disk", "2019-02-03", "--notes", "spots\nfaculae"},
     "sunpole-ephemeris: --notes: holds a control character\n"},
    {"FormTextNotUtf8", {"--disk", "2019-02-03", "--observer", "\xff"},
     "sunpole-ephemeris: --observer: is not UTF-8\n"},
    {"FormTextTooWide", {"--disk", "2019-02-03", "--seeing", std::string(60, 'W')},
     "sunpole-ephemeris: --seeing: is wider than its line on the form (71 mm)\n"},
    {"EmptyObserver", {"--disk", "2019-02-03", "--observer="},
     "sunpole-ephemeris: --observer: the value is empty\n"},
    {"DiameterWithoutDisk", {"--diameter", "100", "2019-02-03"},
     "sunpole-ephemeris: --diameter: is only for --disk\n"},
    {"GridWithoutDisk", {"--grid", "10", "2019-02-03"}, "sunpole-ephemeris: --grid: is only for --disk\n"},
    {"MirrorWithoutDisk", {"-", "--mirror"}, "sunpole-ephemeris: --mirror: is only for --disk, --locate and --where\n"},
    {"DiskOptionWithRange", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h", "--diameter=100"},
     "sunpole-ephemeris: --diameter: is only for --disk\n"},
    // The table's options do not apply to the disc.
    {"FormatWithDisk", {"--disk", "2019-02-03", "--format", "csv"},
     "sunpole-ephemeris: --format: does not apply to --disk\n"},
    {"DecimalsWithDisk", {"--decimals", "2", "--disk", "2019-02-03"},
     "sunpole-ephemeris: --decimals: does not apply to --disk\n"},
    {"JulianDatesWithDisk", {"--jd", "--disk", "2458517.5"}, "sunpole-ephemeris: --jd: does not apply to --disk\n"},
    {"NoHeaderWithDisk", {"--disk", "2019-02-03", "--no-header"},
     "sunpole-ephemeris: --no-header: does not apply to --disk\n"},
    {"StepWithDisk", {"--disk=2019-02-03", "--step", "1h"},
     "sunpole-ephemeris: --disk: takes one instant, not --from, --to or --step\n"},
    // Empty values are refused, not taken as the defaults.
    {"EmptyGrid", {"--disk", "2019-02-03", "--grid", ""}, "sunpole-ephemeris: --grid: the value is empty\n"},
    {"EmptyDiameter", {"--disk", "2019-02-03", "--diameter="}, "sunpole-ephemeris: --diameter: the value is empty\n"},
    {"EmptyOutput", {"-o", "", "2019-02-03"}, "sunpole-ephemeris: -o: the value is empty\n"},
    {"EmptyFormat", {"--format", "", "2019-02-03"}, "sunpole-ephemeris: --format: the value is empty\n"},
    {"EmptyDisk", {"--disk="}, "sunpole-ephemeris: --disk: the value is empty\n"},
    // Missing values and repeated options: the command's own line, the
    // option as typed.
    {"MissingFrom", {"2019-02-03", "--from"}, "sunpole-ephemeris: --from: needs a value: INSTANT\n"},
    {"MissingDecimals", {"2019-02-03", "--decimals"}, "sunpole-ephemeris: --decimals: needs a value: N\n"},
    {"MissingFormat", {"2019-02-03", "--format"}, "sunpole-ephemeris: --format: needs a value: FORMAT\n"},
    {"MissingOutputShort", {"2019-02-03", "-o"}, "sunpole-ephemeris: -o: needs a value: FILE\n"},
    {"MissingOutputLong", {"--output", "--format", "csv", "2019-02-03"},
     "sunpole-ephemeris: --output: needs a value: FILE\n"},
    {"RepeatedFrom", {"--from", "2019-02-03", "--from", "2019-02-04"},
     "sunpole-ephemeris: --from: is given more than once\n"},
    {"RepeatedOutputInTwoSpellings", {"-o", "a.tsv", "--output=b.tsv", "2019-02-03"},
     "sunpole-ephemeris: --output: is given more than once\n"},
    {"FlagWithValue", {"--mirror=yes", "--disk", "2019-02-03"}, "sunpole-ephemeris: --mirror: takes no value\n"},
    // A value as the user typed it, in either spelling.
    {"JoinedValue", {"--decimals=13", "2019-02-03"},
     "sunpole-ephemeris: --decimals=13: must be a whole number from 0 to 12\n"},
    {"JoinedGrid", {"--disk=2019-02-03", "--grid=7"},
     "sunpole-ephemeris: --grid=7: must be 5, 10, 15 or 30 degrees, or 0 for none\n"},
    {"BadDiskInstantJoined", {"--disk=2019-13-01"}, "sunpole-ephemeris: 2019-13-01: there is no month 13\n"},
    {"BadOffset", {"2019-02-03T10:30+24:00"},
     "sunpole-ephemeris: 2019-02-03T10:30+24:00: the UTC offset must lie within -23:59 and +23:59\n"},
    // Marks: only on the disc; each --mark as typed with what is wrong.
    {"MarkWithoutDisk", {"--mark", "10,20", "2019-02-03"}, "sunpole-ephemeris: --mark: is only for --disk\n"},
    {"MarksWithoutDisk", {"2019-02-03", "--marks", "spots.txt"},
     "sunpole-ephemeris: --marks: is only for --disk\n"},
    {"MarkLatitudeBeyond90", {"--disk", "2019-02-03", "--mark", "90.5,20"},
     "sunpole-ephemeris: --mark 90.5,20: the latitude must lie between -90 and 90 degrees\n"},
    {"SecondMarkBad", {"--disk", "2019-02-03", "--mark", "10,20", "--mark=-91,0,x"},
     "sunpole-ephemeris: --mark=-91,0,x: the latitude must lie between -90 and 90 degrees\n"},
    {"MarkOverflows", {"--disk", "2019-02-03", "--mark", "1e9999,20"},
     "sunpole-ephemeris: --mark 1e9999,20: the latitude is not a finite number\n"},
    {"MarkLongitudeNaN", {"--disk", "2019-02-03", "--mark", "10,nan"},
     "sunpole-ephemeris: --mark 10,nan: the longitude is not a number\n"},
    {"MarkLongitudeInfinite", {"--disk", "2019-02-03", "--mark", "10,-inf,x"},
     "sunpole-ephemeris: --mark 10,-inf,x: the longitude is not a number\n"},
    {"MarkLongitudeMissing", {"--disk", "2019-02-03", "--mark", "10,"},
     "sunpole-ephemeris: --mark 10,: the longitude is not a number\n"},
    {"MarkExponentTooLong", {"--disk", "2019-02-03", "--mark", "1e00001,5"},
     "sunpole-ephemeris: --mark 1e00001,5: the latitude is not a number\n"},
    {"MarkBlankSeparated", {"--disk", "2019-02-03", "--mark", "10 20"},
     "sunpole-ephemeris: --mark 10 20: must be LAT,LON or LAT,LON,LABEL, in degrees\n"},
    {"MarkLabelControl", {"--disk", "2019-02-03", "--mark", "1,2,a\tb"},
     "sunpole-ephemeris: --mark 1,2,a?b: the label holds a control character\n"},
    {"MarkLabelTooWide", {"--disk", "2019-02-03", "--mark", "1,2,Active region group number 13664"},
     "sunpole-ephemeris: --mark 1,2,Active region group number 13664: the label is wider than 40 mm on "
     "the page\n"},
    {"MarkEmpty", {"--disk", "2019-02-03", "--mark="}, "sunpole-ephemeris: --mark: the value is empty\n"},
    {"MarksUnreadable", {"--disk", "2019-02-03", "--marks", "/nonexistent-folder/spots.txt"},
     "sunpole-ephemeris: /nonexistent-folder/spots.txt: cannot read: No such file or directory\n"},
    {"MarksRepeated", {"--disk", "2019-02-03", "--marks", "a", "--marks", "b"},
     "sunpole-ephemeris: --marks: is given more than once\n"},
};

class ErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTest, ExitsWithTwoAndOneLineAndNoRow) {
  const ErrorCase& c = GetParam();
  const MemoryResult R = RunInMemory(c.args);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, c.wantErr);
  EXPECT_EQ(R.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Usage, ErrorTest, testing::ValuesIn(ErrorCases),
                         [](const auto& i) { return std::string(i.param.label); });

// The same bytes through the real program: main hands its arguments on.
TEST(ErrorThroughMain, SameLineAndExitCode) {
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"2019-02-30"}, {"--frobnicate"}, {"--disk", "2019-02-03", "--grid", ""}}) {
    SCOPED_TRACE(Args[0]);
    const RunResult Real = Execute(Args);
    const MemoryResult Memory = RunInMemory(Args);
    EXPECT_EQ(Real.Out, "");
    EXPECT_EQ(Real.Err, Memory.Err);
    EXPECT_EQ(Real.ExitCode, 2);
  }
}

// ---------------------------------------------------------------- help

TEST(Information, VersionExitsWithZero) {
  const RunResult R = Execute({"--version"});
  EXPECT_EQ(R.Out, "sunpole-ephemeris " SUNPOLE_VERSION "\n");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
}

// --help reads on an 80-column terminal: no line is wider.
TEST(Information, HelpFitsEightyColumns) {
  const MemoryResult R = RunInMemory({"--help"});
  ASSERT_EQ(R.ExitCode, 0);
  for (const std::string& Line : Lines(R.Out)) EXPECT_LE(Line.size(), 80u) << Line;
}

TEST(Information, HelpNamesEveryOption) {
  const RunResult R = Execute({"--help"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.Out.rfind("P, B0, L0 and the Carrington rotation", 0), 0u) << R.Out;
  EXPECT_NE(R.Out.find("Usage: sunpole-ephemeris"), std::string::npos);
  for (const char* Option : {"--jd", "--from", "--to", "--step", "--format", "--decimals", "--disk",
                             "--output", "--diameter", "--grid", "--mirror", "--version", "--no-header",
                             "-o, --output", "-h, --help"})
    EXPECT_NE(R.Out.find(Option), std::string::npos) << Option;
  EXPECT_EQ(R.Out.find('\r'), std::string::npos);
}

// The options of the help, each the first word of one of its lines, are
// the options of the manual page (roff writes - as \-), and no more.
TEST(Information, HelpAndManualPageListTheSameOptions) {
  const RunResult R = Execute({"--help"});
  std::vector<std::string> Help;
  for (const std::string& Line : Lines(R.Out)) {
    std::size_t Pos = Line.find_first_not_of(' ');
    while (Pos != std::string::npos && Line.compare(Pos, 1, "-") == 0) {
      const std::size_t End = Line.find_first_of(" ,", Pos);
      Help.push_back(Line.substr(Pos, End - Pos));
      Pos = End == std::string::npos || Line[End] != ',' ? std::string::npos : End + 2;
    }
  }
  std::string Page;
  if (FILE* F = std::fopen(SUNPOLE_SOURCE_DIR "/docs/sunpole-ephemeris.1", "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Page.append(Buffer, N);
    std::fclose(F);
  }
  ASSERT_FALSE(Page.empty());
  const std::size_t Options = Page.find(".SH OPTIONS"), End = Page.find(".SH", Options + 3);
  ASSERT_NE(Options, std::string::npos);
  std::vector<std::string> Manual;
  const std::vector<std::string> PageLines = Lines(Page.substr(Options, End - Options));
  for (std::size_t K = 1; K < PageLines.size(); ++K) {
    // Option words on the heading line after each .TP: ".B \-\-jd",
    // ".BI \-\-from ...", ".BR \-h \", \" \-\-help".
    const std::string& Line = PageLines[K];
    if (PageLines[K - 1] != ".TP" || Line.rfind(".B", 0) != 0) continue;
    std::size_t Pos = 0;
    while ((Pos = Line.find("\\-", Pos)) != std::string::npos) {
      std::string Word;
      while (Pos < Line.size() && (Line.compare(Pos, 2, "\\-") == 0 || std::isalpha(static_cast<unsigned char>(Line[Pos])))) {
        if (Line[Pos] == '\\') Word += '-', Pos += 2;
        else Word += Line[Pos++];
      }
      if (Word.size() > 1) Manual.push_back(Word);
    }
  }
  std::sort(Help.begin(), Help.end());
  std::sort(Manual.begin(), Manual.end());
  Manual.erase(std::unique(Manual.begin(), Manual.end()), Manual.end());
  EXPECT_EQ(Help, Manual);
  EXPECT_GE(Help.size(), 15u);

  // The README's list of the options, from "- tables:" to "`--version`.":
  // every option word in backquotes, "-o, --output" as two.
  std::string Readme;
  if (FILE* F = std::fopen(SUNPOLE_SOURCE_DIR "/README.md", "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Readme.append(Buffer, N);
    std::fclose(F);
  }
  const std::size_t ListStart = Readme.find("\n- tables: ");
  const std::size_t ListEnd = Readme.find("`--version`.", ListStart);
  ASSERT_NE(ListStart, std::string::npos);
  ASSERT_NE(ListEnd, std::string::npos);
  const std::string List = Readme.substr(ListStart, ListEnd + 12 - ListStart);
  std::vector<std::string> Listed;
  for (std::size_t Open = List.find('`'); Open != std::string::npos;) {
    const std::size_t Close = List.find('`', Open + 1);
    std::string Span = List.substr(Open + 1, Close - Open - 1);
    for (std::size_t Comma; (Comma = Span.find(", ")) != std::string::npos; Span.erase(0, Comma + 2))
      Listed.push_back(Span.substr(0, Comma));
    Listed.push_back(Span);
    Open = List.find('`', Close + 1);
  }
  std::sort(Listed.begin(), Listed.end());
  EXPECT_EQ(Help, Listed);
}

// ---------------------------------------------------------------- writing

struct WriteFailureCase {
  const char* label;
  std::vector<std::string> args;
  std::string input;
};

const WriteFailureCase WriteFailureCases[] = {
    {"Table", {"2019-02-03"}, ""},
    {"Range", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1m"}, ""},
    {"StandardInput", {"-"}, "2019-02-03\n"},
    {"Help", {"--help"}, ""},
    {"Version", {"--version"}, ""},
    {"Disk", {"--disk", "2019-02-03"}, ""},
};

class WriteFailureTest : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailureTest, FullDeviceGivesOneAndOneLine) {
  const WriteFailureCase& c = GetParam();
  const RunResult R = Execute(c.args, c.input, Output::DevFull);
  EXPECT_EQ(R.Err, "sunpole-ephemeris: cannot write to standard output: No space left on device\n");
  EXPECT_EQ(R.ExitCode, 1);
}

// A reader that has gone: killed by SIGPIPE with nothing on standard
// error, as sort and jq end.
TEST_P(WriteFailureTest, ClosedPipeEndsQuietlyBySigpipe) {
  if (Launched()) GTEST_SKIP() << "no SIGPIPE under the launcher";
  const WriteFailureCase& c = GetParam();
  const RunResult R = Execute(c.args, c.input, Output::ClosedPipe);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, -SIGPIPE);
}

// In memory the same run returns ExitBrokenPipe, quietly.
TEST_P(WriteFailureTest, ClosedPipeInMemoryGivesTheBrokenPipeCode) {
  const WriteFailureCase& c = GetParam();
  MemorySource Input;
  Input.Data = c.input;
  const MemoryResult R = RunInMemory(c.args, Input, true);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 141);
}

INSTANTIATE_TEST_SUITE_P(Output, WriteFailureTest, testing::ValuesIn(WriteFailureCases),
                         [](const auto& i) { return std::string(i.param.label); });

// ---------------------------------------------------------------- disc

TEST(Disk, WritesTheSamePageToAFileAsToStandardOutput) {
  char Dir[] = "/tmp/sunpole-ephemeris-XXXXXX";
  ASSERT_NE(mkdtemp(Dir), nullptr);
  const std::string File = std::string(Dir) + "/disc.svg";
  const RunResult ToFile = Execute({"--disk", "2019-02-03T10:30", "-o", File});
  EXPECT_EQ(ToFile.ExitCode, 0) << ToFile.Err;
  EXPECT_EQ(ToFile.Out, "");
  const RunResult ToOut = Execute({"--disk", "2019-02-03T10:30"});
  EXPECT_EQ(ToOut.ExitCode, 0);
  std::string Page;
  if (FILE* F = std::fopen(File.c_str(), "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Page.append(Buffer, N);
    std::fclose(F);
  }
  EXPECT_EQ(Page, ToOut.Out);
  EXPECT_NE(Page.find("<svg"), std::string::npos);
  EXPECT_NE(Page.find("id=\"limb\""), std::string::npos);
  std::remove(File.c_str());
  rmdir(Dir);
}

// The instant is the value of --disk, in both spellings.
TEST(Disk, TakesItsInstantAsItsValue) {
  const RunResult Separate = Execute({"--disk", "2019-02-03T10:30"});
  const RunResult Joined = Execute({"--disk=2019-02-03T10:30"});
  EXPECT_EQ(Joined.ExitCode, 0) << Joined.Err;
  EXPECT_EQ(Joined.Out, Separate.Out);
  EXPECT_NE(Joined.Out.find("2019-02-03T10:30:00Z"), std::string::npos);
}

TEST(Disk, UnwritableFileGivesOneAndOneLine) {
  const RunResult R = Execute({"--disk", "2019-02-03", "-o", "/nonexistent-folder/disc.svg"});
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: cannot write to /nonexistent-folder/disc.svg: No such file "
                   "or directory\n");
  EXPECT_EQ(R.ExitCode, 1);
}

// ---------------------------------------------------------------- marks

// A file in a new folder of /tmp, removed with it at the end of the test.
class MarksFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char Template[] = "/tmp/sunpole-marks-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
    Path = Dir + "/marks.txt";
  }
  void TearDown() override {
    std::remove(Path.c_str());
    rmdir(Dir.c_str());
  }
  void Write(const std::string& Text) {
    FILE* F = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(F, nullptr);
    std::fwrite(Text.data(), 1, Text.size(), F);
    std::fclose(F);
  }
  std::string Dir, Path;
};

// The marks as the request holds them: the --mark options in the order
// typed, then the file's lines; blanks, tabs, CR LF, a byte-order mark,
// comments and blank lines as observers' files have them.
TEST_F(MarksFileTest, MarksOfOptionsAndFileInTheirOrder) {
  Write("\xEF\xBB\xBF# spots of 2019-02-03\r\n"
        "12.5 240 AR 12345 leader\r\n"
        "\n"
        "   \t\n"
        "-7\t95.25\n"
        "  # a note\n"
        "+3.0e1  -10  p  \n"
        "0 0");
  ToolRequest Request;
  MemorySource None;
  MemorySink Out, Error;
  const std::string& Err = Error.Data;
  const ToolStreams Streams{SourceOf(None), SinkOf(Out), SinkOf(Error), false, false, nullptr,
                            FixedClock};
  ASSERT_EQ(ReadToolRequest({"--marks", Path, "--disk", "2019-02-03", "--mark", "-45,10,first, with comma",
                             "--mark=60.125,359.5"},
                            Streams, Request),
            0)
      << Err;
  const struct {
    double Latitude, Longitude;
    const char* Label;
  } Want[] = {{-45.0, 10.0, "first, with comma"}, {60.125, 359.5, ""},  {12.5, 240.0, "AR 12345 leader"},
              {-7.0, 95.25, ""},                  {30.0, -10.0, "p"},    {0.0, 0.0, ""}};
  ASSERT_EQ(Request.Disk.Marks.size(), std::size(Want));
  for (std::size_t K = 0; K < std::size(Want); ++K) {
    SCOPED_TRACE(K);
    EXPECT_EQ(Request.Disk.Marks[K].Latitude, Want[K].Latitude);
    EXPECT_EQ(Request.Disk.Marks[K].Longitude, Want[K].Longitude);
    EXPECT_EQ(Request.Disk.Marks[K].Label, Want[K].Label);
  }
}

struct MarksLineCase {
  const char* label;
  std::string File;
  const char* WantProblem;  // after "sunpole-ephemeris: FILE: "
};

const MarksLineCase MarksLineCases[] = {
    {"CommaForm", "# a\n12.5,240\n", "line 2: must be LAT LON or LAT LON LABEL, in degrees"},
    {"OneNumber", "12.5\n", "line 1: must be LAT LON or LAT LON LABEL, in degrees"},
    {"LatitudeBeyond", "10 20\n\n-90.001 20\n", "line 3: the latitude must lie between -90 and 90 degrees"},
    {"LatitudeWord", "north 20\n", "line 1: the latitude is not a number"},
    {"LongitudeInfinite", "10 inf\n", "line 1: the longitude is not a number"},
    {"LongitudeOverflows", "10 1e400\n", "line 1: the longitude is not a finite number"},
    {"LatitudeNaN", "nan 10\n", "line 1: the latitude is not a number"},
    {"DecimalComma", "10,5 20\n", "line 1: the latitude is not a number"},
    {"LabelControl", "10 20 a\x01z\n", "line 1: the label holds a control character"},
    {"LabelNotUtf8", "10 20 caf\xE9\n", "line 1: the label is not UTF-8"},
    {"LongLine", "10 20 " + std::string(5000, 'x') + "\n", "line 1: longer than 4096 bytes"},
    {"EndlessLastLine", "1 2\n" + std::string(100000, '7'), "line 2: longer than 4096 bytes"},
};

class MarksLineTest : public MarksFileTest, public testing::WithParamInterface<MarksLineCase> {};

TEST_P(MarksLineTest, ExitsWithTwoAndTheFileAndLine) {
  Write(GetParam().File);
  const MemoryResult R = RunInMemory({"--disk", "2019-02-03", "--marks", Path});
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: " + Path + ": " + GetParam().WantProblem + "\n");
  EXPECT_EQ(R.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, MarksLineTest, testing::ValuesIn(MarksLineCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST_F(MarksFileTest, MoreThanTenThousandMarksAreRefused) {
  std::string Text;
  for (int32_t K = 0; K < 10001; ++K) Text += "1 2\n";
  Write(Text);
  const MemoryResult R = RunInMemory({"--disk", "2019-02-03", "--marks", Path});
  EXPECT_EQ(R.Err, "sunpole-ephemeris: " + Path + ": line 10001: more than 10000 marks\n");
  EXPECT_EQ(R.ExitCode, 2);
}

// --orthographic draws the page with the observer at infinity, the
// projection in which the same option reduces the spots; without it the
// page is in the perspective from the Earth.
TEST(DiscProjectionOption, OrthographicDrawsTheOrthographicPage) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  DiscOptions Orthographic;
  Orthographic.Projection = DiscProjection::Orthographic;
  const MemoryResult R = RunInMemory({"--disk", "2019-02-03T10:30", "--orthographic"});
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Out, DiscSvg(JD, "2019-02-03T10:30:00Z", Orthographic));
  EXPECT_NE(R.Out, RunInMemory({"--disk", "2019-02-03T10:30"}).Out);
}

// The real program: the page of its marks, the same bytes as the page of
// the same marks drawn in memory, one of them on the far side and named
// under the caption; a file of the same marks gives the same page.
TEST_F(MarksFileTest, TheProgramDrawsTheMarksOfOptionsAndFile) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  // L0 is 128.17 degrees: 130 is near the centre, 300 behind the disc.
  const RunResult R = Execute({"--disk", "2019-02-03T10:30", "--mark", "10,130,AR 1 <big>",
                               "--mark", "-20,300,Far group", "--mark", "15,100"});
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  DiscOptions Options;
  Options.Marks = {{10.0, 130.0, "AR 1 <big>"}, {-20.0, 300.0, "Far group"}, {15.0, 100.0, ""}};
  EXPECT_EQ(R.Out, DiscSvg(JD, "2019-02-03T10:30:00Z", Options));
  EXPECT_NE(R.Out.find("<circle id=\"mark-1\" cx="), std::string::npos);
  EXPECT_NE(R.Out.find("<circle id=\"mark-3\" cx="), std::string::npos);
  EXPECT_EQ(R.Out.find("id=\"mark-2\""), std::string::npos);
  EXPECT_NE(R.Out.find(">AR 1 &lt;big&gt;</text>"), std::string::npos);
  EXPECT_NE(R.Out.find("Behind the disc (latitude, Carrington longitude): Far group (-20.0, 300.0)."),
            std::string::npos);

  Write("10 130 AR 1 <big>\n-20 300 Far group\n15 100\n");
  const RunResult FromFile = Execute({"--disk", "2019-02-03T10:30", "--marks", Path});
  EXPECT_EQ(FromFile.Err, "");
  EXPECT_EQ(FromFile.ExitCode, 0);
  EXPECT_EQ(FromFile.Out, R.Out);

  // The same lines on standard input, from a pipe, with --marks -.
  const RunResult FromInput = Execute({"--disk", "2019-02-03T10:30", "--marks", "-"},
                                      "10 130 AR 1 <big>\n-20 300 Far group\n15 100\n");
  EXPECT_EQ(FromInput.Err, "");
  EXPECT_EQ(FromInput.ExitCode, 0);
  EXPECT_EQ(FromInput.Out, R.Out);
}

// --marks - reads standard input to its end as a marks file, and a bad line
// names "-", the read failing is one line too.
TEST(MarksFromStandardInput, ReadAsAFile) {
  const MemoryResult Good = RunInMemory({"--disk", "2019-02-03", "--marks", "-"}, "# groups\n12 140 A\n-8 95");
  DiscOptions Options;
  Options.Marks = {{12.0, 140.0, "A"}, {-8.0, 95.0, ""}};
  EXPECT_EQ(Good.Err, "");
  EXPECT_EQ(Good.ExitCode, 0);
  EXPECT_EQ(Good.Out, DiscSvg(JulianDateAt(CalendarDate{3, 2, 2019}, 0, 0, 0.0L), "2019-02-03T00:00:00Z",
                              Options));

  const MemoryResult Bad = RunInMemory({"--disk", "2019-02-03", "--marks", "-"}, "12 140\n95 10\n");
  EXPECT_EQ(Bad.Out, "");
  EXPECT_EQ(Bad.Err, "sunpole-ephemeris: -: line 2: the latitude must lie between -90 and 90 degrees\n");
  EXPECT_EQ(Bad.ExitCode, 2);

  MemorySource Failing;
  Failing.Data = "12 140\n";
  Failing.FailErrno = EIO;
  const MemoryResult Failed = RunInMemory({"--disk", "2019-02-03", "--marks", "-"}, Failing);
  EXPECT_EQ(Failed.Out, "");
  EXPECT_EQ(Failed.Err, std::string("sunpole-ephemeris: -: cannot read: ") + std::strerror(EIO) + "\n");
  EXPECT_EQ(Failed.ExitCode, 2);
}

// ---------------------------------------------------------------- -o FILE

std::string ReadFile(const std::string& Path) {
  std::string Text;
  if (FILE* F = std::fopen(Path.c_str(), "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Text.append(Buffer, N);
    std::fclose(F);
  }
  return Text;
}

void WriteFile(const std::string& Path, const std::string& Text) {
  FILE* F = std::fopen(Path.c_str(), "wb");
  ASSERT_NE(F, nullptr) << Path;
  std::fwrite(Text.data(), 1, Text.size(), F);
  std::fclose(F);
}

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  if (DIR* D = opendir(Folder.c_str())) {
    while (const dirent* E = readdir(D))
      if (std::strcmp(E->d_name, ".") != 0 && std::strcmp(E->d_name, "..") != 0) Names.push_back(E->d_name);
    closedir(D);
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

// A fresh folder for one test, with an old file "old.txt" in it; removed
// with everything in it at the end.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char Template[] = "/tmp/sunpole-ephemeris-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Folder = Template;
    Old = Folder + "/old.txt";
    WriteFile(Old, OldText);
  }
  void TearDown() override {
    for (const std::string& Name : FilesIn(Folder)) std::remove((Folder + "/" + Name).c_str());
    rmdir(Folder.c_str());
  }
  std::string Folder, Old;
  const std::string OldText = "the observations of last week\n";
};

// Tables go to the file as they would to standard output, and "-o -" is
// standard output.
TEST_F(OutputFileTest, TablesAreWrittenToTheFile) {
  const std::vector<std::vector<std::string>> Runs = {
      {"2019-02-03", "2019-02-03T10:30"},
      {"--format", "json", "--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h"},
      {"--no-header", "-"}};
  for (const std::vector<std::string>& Args : Runs) {
    SCOPED_TRACE(Args[0]);
    const RunResult ToOut = Execute(Args, "2019-02-03\n");
    std::vector<std::string> WithFile = Args;
    WithFile.insert(WithFile.begin(), {"-o", Old});
    const RunResult ToFile = Execute(WithFile, "2019-02-03\n");
    EXPECT_EQ(ToFile.ExitCode, 0) << ToFile.Err;
    EXPECT_EQ(ToFile.Out, "");
    EXPECT_EQ(ReadFile(Old), ToOut.Out);
    WithFile[1] = "-";
    EXPECT_EQ(Execute(WithFile, "2019-02-03\n").Out, ToOut.Out);
  }
  EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"old.txt"});
}

// A file over the size limit (ulimit -f 1: 1024 bytes, where the page is
// tens of kilobytes): exit 1 and one line, the old file as it was, no
// temporary file left.
TEST_F(OutputFileTest, OldFileSurvivesAFailedWrite) {
  if (Launched()) GTEST_SKIP() << "run on Linux";
  const RunResult R = Shell("ulimit -f 1; \"$0\" --disk 2019-02-03T10:30 -o " + Old);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: cannot write to " + Old + ": File too large\n");
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(ReadFile(Old), OldText);
  EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"old.txt"});
}

// A bad line after good ones: exit 2, and the file is not half replaced.
TEST_F(OutputFileTest, OldFileSurvivesABadLine) {
  const RunResult R = Execute({"-o", Old, "-"}, "2019-02-03\n2019-02-30\n");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: line 2: February 2019 has no day 30\n");
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(ReadFile(Old), OldText);
  EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"old.txt"});
}

// The file replaced keeps its permissions; a new file gets those of the
// umask.
TEST_F(OutputFileTest, ReplacedFileKeepsItsPermissions) {
  if (Launched()) GTEST_SKIP() << "POSIX permissions";
  ASSERT_EQ(chmod(Old.c_str(), 0640), 0);
  ASSERT_EQ(Execute({"--disk", "2019-02-03", "-o", Old}).ExitCode, 0);
  struct stat After;
  ASSERT_EQ(stat(Old.c_str(), &After), 0);
  EXPECT_EQ(After.st_mode & 0777, 0640u);
  const std::string New = Folder + "/new.svg";
  const RunResult R = Shell("umask 027; \"$0\" --disk 2019-02-03 -o " + New);
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  ASSERT_EQ(stat(New.c_str(), &After), 0);
  EXPECT_EQ(After.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(New).rfind("<?xml", 0), 0u);
}

// A symbolic link to the old file stays a link, and the file it names is
// the one replaced; a named pipe is written in place, so that its reader
// gets the rows and the pipe stays a pipe.
TEST_F(OutputFileTest, LinksAndPipesKeepWhatTheyAre) {
  if (Launched()) GTEST_SKIP() << "POSIX links and pipes";
  const RunResult Expected = Execute({"2019-02-03"});
  ASSERT_EQ(Expected.ExitCode, 0);
  const std::string Link = Folder + "/link.txt";
  ASSERT_EQ(symlink("old.txt", Link.c_str()), 0);
  const RunResult ToLink = Execute({"-o", Link, "2019-02-03"});
  EXPECT_EQ(ToLink.ExitCode, 0) << ToLink.Err;
  struct stat Seen;
  ASSERT_EQ(lstat(Link.c_str(), &Seen), 0);
  EXPECT_TRUE(S_ISLNK(Seen.st_mode));
  EXPECT_EQ(ReadFile(Old), Expected.Out);
  std::remove(Link.c_str());

  // The reader gives up after 20 s, so that a pipe replaced by a file
  // does not hang the test.
  const RunResult ToPipe = Shell("cd " + Folder +
                                 " && mkfifo pipe && { timeout 20 cat pipe > got.txt & } &&"
                                 " \"$0\" -o pipe 2019-02-03; echo $?; wait");
  EXPECT_EQ(ToPipe.Out, "0\n");
  EXPECT_EQ(ToPipe.Err, "");
  EXPECT_EQ(ReadFile(Folder + "/got.txt"), Expected.Out);
  ASSERT_EQ(lstat((Folder + "/pipe").c_str(), &Seen), 0);
  EXPECT_TRUE(S_ISFIFO(Seen.st_mode));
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
  const std::vector<std::string> ToolLines = ::Lines(Tool.Out);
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

// ---------------------------------------------------------------- spots

// The columns of one row of TSV.
std::vector<std::string> Fields(const std::string& Row) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Tab = Row.find('\t', Start);
    Result.push_back(Row.substr(Start, Tab == std::string::npos ? std::string::npos : Tab - Start));
    if (Tab == std::string::npos) return Result;
    Start = Tab + 1;
  }
}

long double Number(const std::string& Text) { return std::strtold(Text.c_str(), nullptr); }

// The rows of a TSV output without its header, each split into columns.
std::vector<std::vector<std::string>> RowsOf(const std::string& Out) {
  std::vector<std::vector<std::string>> Rows;
  const std::vector<std::string> All = Lines(Out);
  for (std::size_t K = 1; K < All.size(); ++K) Rows.push_back(Fields(All[K]));
  return Rows;
}

const ErrorCase SpotErrorCases[] = {
    {"LocateWithInstant", {"--locate", "-", "2019-02-03"},
     "sunpole-ephemeris: 2019-02-03: --locate reads its measurements from its FILE, not arguments\n"},
    {"LocateAndDisk", {"--disk", "2019-02-03", "--locate", "-"},
     "sunpole-ephemeris: --locate: cannot be combined with --disk\n"},
    {"LocateMissingFile", {"--locate", "/nonexistent-folder/spots.txt"},
     "sunpole-ephemeris: --locate /nonexistent-folder/spots.txt: cannot open: No such file or directory\n"},
    {"PolarWithoutLocate", {"--polar", "2019-02-03"}, "sunpole-ephemeris: --polar: is only for --locate\n"},
    {"CentreWithoutLocate", {"-", "--centre", "1,2"}, "sunpole-ephemeris: --centre: is only for --locate\n"},
    {"RadiusWithRange", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h", "--radius", "2"},
     "sunpole-ephemeris: --radius: is only for --locate\n"},
    {"PolarAndCentre", {"--locate", "-", "--polar", "--centre", "5,5", "--radius", "3"},
     "sunpole-ephemeris: --polar: cannot be combined with --centre (the image form)\n"},
    {"PolarMirrored", {"--locate", "-", "--polar", "--mirror"},
     "sunpole-ephemeris: --mirror: does not apply to --polar: the position angle is the sky's own\n"},
    {"NorthWithoutCentre", {"--locate", "-", "--north", "10"},
     "sunpole-ephemeris: --north: needs --centre, the image form\n"},
    {"CentreWithoutRadius", {"--locate", "-", "--centre", "512,512"},
     "sunpole-ephemeris: --centre: needs --radius, the disc's radius in pixels\n"},
    {"CentreNotAPair", {"--locate", "-", "--centre", "512;512", "--radius", "400"},
     "sunpole-ephemeris: --centre 512;512: expected two numbers separated by a comma\n"},
    {"CentreSecondBad", {"--locate", "-", "--centre=512,", "--radius", "400"},
     "sunpole-ephemeris: --centre=512,: the second number: not a decimal number (digits with an "
     "optional point, as 0.25 or -12)\n"},
    {"RadiusZero", {"--locate", "-", "--radius", "0"}, "sunpole-ephemeris: --radius 0: must be greater than 0\n"},
    {"RadiusNegative", {"--locate", "-", "--radius", "-3"}, "sunpole-ephemeris: --radius -3: must be greater than 0\n"},
    {"RadiusWithComma", {"--locate", "-", "--radius", "1,5"},
     "sunpole-ephemeris: --radius 1,5: not a decimal number (digits with an optional point, as 0.25 or -12)\n"},
    {"NorthHexadecimal", {"--locate", "-", "--centre", "1,1", "--radius", "1", "--north", "0x10"},
     "sunpole-ephemeris: --north 0x10: not a decimal number (digits with an optional point, as 0.25 or -12)\n"},
    {"WhereBeyondThePole", {"--where", "90.5,10", "2019-02-03"},
     "sunpole-ephemeris: --where 90.5,10: the latitude must lie between -90 and 90 degrees\n"},
    {"WhereCmdBelowThePole", {"--where-cmd=-91,0", "2019-02-03"},
     "sunpole-ephemeris: --where-cmd=-91,0: the latitude must lie between -90 and 90 degrees\n"},
    {"WhereLongitudeInfinite", {"--where", "10,1e9999", "2019-02-03"},
     "sunpole-ephemeris: --where 10,1e9999: the second number: out of range\n"},
    {"WhereLongitudeBeyondDoubles", {"--where", "10,1e400", "2019-02-03"},
     "sunpole-ephemeris: --where 10,1e400: the longitude is out of range\n"},
    {"WhereLongitudeNotANumber", {"--where", "10,nan", "2019-02-03"},
     "sunpole-ephemeris: --where 10,nan: the second number: not a decimal number (digits with an "
     "optional point, as 0.25 or -12)\n"},
    {"WhereOneNumber", {"--where", "10", "2019-02-03"},
     "sunpole-ephemeris: --where 10: expected two numbers separated by a comma\n"},
    {"WhereAndWhereCmd", {"--where", "1,2", "--where-cmd", "1,2", "2019-02-03"},
     "sunpole-ephemeris: --where-cmd: cannot be combined with --where\n"},
    {"WhereWithLocate", {"--locate", "-", "--where", "1,2"},
     "sunpole-ephemeris: --where: cannot be combined with --locate\n"},
    {"WhereWithoutInstant", {"--where", "1,2"},
     "sunpole-ephemeris: no instant: give instants, - for standard input, or --from, --to and "
     "--step (see --help)\n"},
    {"MirrorOnATable", {"--mirror", "2019-02-03"},
     "sunpole-ephemeris: --mirror: is only for --disk, --locate and --where\n"},
    {"OrthographicOnATable", {"--orthographic", "2019-02-03"},
     "sunpole-ephemeris: --orthographic: is only for --disk, --locate and --where\n"},
    {"RotationsWithoutRange", {"--rotations"}, "sunpole-ephemeris: --rotations: needs a range: --from and --to\n"},
    {"RotationsWithoutTo", {"--rotations", "--from", "2019-01-01"},
     "sunpole-ephemeris: --rotations: needs a range: --from and --to\n"},
    {"CmpWithoutRange", {"--cmp", "10"}, "sunpole-ephemeris: --cmp: needs a range: --from and --to\n"},
    {"CmpWithoutFrom", {"--cmp", "10", "--to", "2019-01-01"},
     "sunpole-ephemeris: --cmp: needs a range: --from and --to\n"},
    {"RotationsWithStep", {"--rotations", "--from", "2019-01-01", "--to", "2019-02-01", "--step", "1d"},
     "sunpole-ephemeris: --step: does not apply to --rotations\n"},
    {"CmpWithDecimals", {"--cmp", "10", "--from", "2019-01-01", "--to", "2019-02-01", "--decimals", "3"},
     "sunpole-ephemeris: --decimals: does not apply to --cmp\n"},
    {"RotationsWithJulianDates", {"--jd", "--rotations", "--from", "2019-01-01", "--to", "2019-02-01"},
     "sunpole-ephemeris: --jd: does not apply to --rotations\n"},
    {"RotationsWithInstant", {"--rotations", "--from", "2019-01-01", "--to", "2019-02-01", "2019-01-05"},
     "sunpole-ephemeris: 2019-01-05: instants cannot be given with --rotations\n"},
    {"RotationsToBeforeFrom", {"--rotations", "--from", "2019-02-01", "--to", "2019-01-01"},
     "sunpole-ephemeris: --to 2019-01-01: before --from 2019-02-01\n"},
    // 200000 years are some 2.7 million rotations.
    {"RotationsTooMany", {"--rotations", "--from", "-100000-01-01", "--to", "+100000-01-01"},
     "sunpole-ephemeris: --to +100000-01-01: the range would list more than 1000000 rows\n"},
    {"CmpTooMany", {"--cmp", "0", "--from", "-100000-01-01", "--to", "+100000-01-01"},
     "sunpole-ephemeris: --to +100000-01-01: the range would list more than 1000000 rows\n"},
    {"CmpNotANumber", {"--cmp", "east", "--from", "2019-01-01", "--to", "2019-02-01"},
     "sunpole-ephemeris: --cmp east: not a decimal number (digits with an optional point, as 0.25 or -12)\n"},
    {"RotationsAndCmp", {"--rotations", "--cmp", "10", "--from", "2019-01-01", "--to", "2019-02-01"},
     "sunpole-ephemeris: --cmp: cannot be combined with --rotations\n"},
};

INSTANTIATE_TEST_SUITE_P(Spots, ErrorTest, testing::ValuesIn(SpotErrorCases),
                         [](const auto& i) { return std::string(i.param.label); });

// Bad lines of measurements: the rows of the lines before it, which are
// those of a run over those lines alone, then one line and exit code 2.
struct SpotLineCase {
  const char* label;
  std::vector<std::string> args;
  std::string good, bad;  // the lines before the bad one, and the rest
  const char* wantErr;
};

std::vector<SpotLineCase> SpotLineCases() {
  const std::string Good = "2019-02-03 10:30 0.1 0.2\n# a comment\n\n";
  return {
      {"OutsideTheDisc", {"--locate", "-"}, Good, "2019-02-03 10:30 0.8 0.8\n2019-02-03 0 0\n",
       "sunpole-ephemeris: line 4: outside the disc (1.1314 radii from the centre)\n"},
      {"OutsideInMillimetres", {"--locate", "-", "--radius", "75"}, Good, "2019-02-03 -60 45.1\n",
       "sunpole-ephemeris: line 4: outside the disc (1.0008 radii from the centre)\n"},
      {"MalformedNumber", {"--locate", "-"}, Good, "2019-02-03 0,1 0.2\n",
       "sunpole-ephemeris: line 4: X 0,1: not a decimal number (digits with an optional point, as 0.25 or -12)\n"},
      {"MissingNumber", {"--locate", "-"}, Good, "2019-02-03 10:30 0.1\n",
       "sunpole-ephemeris: line 4: Y missing: expected INSTANT X Y [AREA] [LABEL]\n"},
      {"AreaZero", {"--locate", "-"}, Good, "2019-02-03 0.1 0.2 0 p\n",
       "sunpole-ephemeris: line 4: AREA 0: must be greater than zero\n"},
      {"AreaNegative", {"--locate", "-"}, Good, "2019-02-03 0.1 0.2 -2\n",
       "sunpole-ephemeris: line 4: AREA -2: must be greater than zero\n"},
      {"AreaLargerThanTheDisc", {"--locate", "-", "--radius", "10"}, Good, "2019-02-03 1 2 315\n",
       "sunpole-ephemeris: line 4: AREA larger than the whole disc\n"},
      {"BadInstant", {"--locate", "-"}, Good, "2019-02-30 0.1 0.2\n",
       "sunpole-ephemeris: line 4: 2019-02-30: February 2019 has no day 30\n"},
      {"ControlByteInTheInstant", {"--locate", "-"}, Good, "2019-02-3\x1b 0.1 0.2\n",
       "sunpole-ephemeris: line 4: 2019-02-3?: not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
       "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
      {"NegativeDistance", {"--locate", "-", "--polar"}, "2019-02-03 0.5 30\n", "2019-02-03 -0.5 30\n",
       "sunpole-ephemeris: line 2: the distance from the centre must not be negative\n"},
      {"ImageCorner", {"--locate", "-", "--centre", "512,512", "--radius", "400"}, "2019-02-03 600 400\n",
       "2019-02-03 0 0\n", "sunpole-ephemeris: line 2: outside the disc (1.8102 radii from the centre)\n"},
      {"Overlong", {"--locate", "-"}, Good, "2019-02-03 0.1 0.2 " + std::string(5000, 'x') + "\n",
       "sunpole-ephemeris: line 4: longer than 4096 bytes\n"},
      {"FirstLineLeavesNoHeader", {"--locate", "-"}, "", "2019-02-03 0.1\n",
       "sunpole-ephemeris: line 1: Y missing: expected INSTANT X Y [AREA] [LABEL]\n"},
  };
}

class SpotLineTest : public testing::TestWithParam<SpotLineCase> {};

TEST_P(SpotLineTest, EndsWithTwoAfterTheRowsBeforeIt) {
  const SpotLineCase& c = GetParam();
  const MemoryResult Before = RunInMemory(c.args, c.good);
  ASSERT_EQ(Before.ExitCode, 0) << Before.Err;
  const MemoryResult R = RunInMemory(c.args, c.good + c.bad);
  EXPECT_EQ(R.Out, c.good.empty() ? "" : Before.Out);
  EXPECT_EQ(R.Err, c.wantErr);
  EXPECT_EQ(R.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Spots, SpotLineTest, testing::ValuesIn(SpotLineCases()),
                         [](const auto& i) { return std::string(i.param.label); });

// The centre of the disc is the centre of the table's row: latitude B0,
// longitude L0, 0 from the central meridian, mu 1.
TEST(Locate, CentreOfTheDiscIsTheTablesCentre) {
  for (const bool Orthographic : {false, true}) {
    std::vector<std::string> Args = {"--locate", "-", "--decimals", "8"};
    if (Orthographic) Args.push_back("--orthographic");
    const MemoryResult R = RunInMemory(Args, "2019-02-03T10:30 0 0\n");
    const MemoryResult Table = RunInMemory({"--decimals", "8", "2019-02-03T10:30"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    const std::vector<std::string> Row = RowsOf(R.Out).at(0), Angles = RowsOf(Table.Out).at(0);
    EXPECT_EQ(Lines(R.Out).at(0), "instant\tlat\tlon\tcmd\tmu\tarea\tlabel");
    EXPECT_EQ(Row, (std::vector<std::string>{"2019-02-03T10:30:00Z", Angles[3], Angles[4], "0.00000000",
                                             "1.0000000000", "", ""}));
  }
}

// One point of the disc in every form gives the same row: 0.3 radii west
// and 0.4 north of the centre.
TEST(Locate, EveryFormGivesTheSamePlace) {
  const std::string Want = RunInMemory({"--locate", "-", "--decimals", "6"}, "2019-02-03 0.3 0.4\n").Out;
  struct Form {
    std::vector<std::string> args;
    const char* line;
  };
  const Form Forms[] = {
      // A drawing of 75 mm radius, east on the right.
      {{"--radius", "75", "--mirror"}, "2019-02-03 -22.5 30"},
      // 0.5 radii at the position angle 360 - atan(0.3 / 0.4).
      {{"--polar"}, "2019-02-03 0.5 323.130102354155978703"},
      // An image of 400 px radius, north up: 120 px right, 160 px up.
      {{"--centre", "500,500", "--radius", "400"}, "2019-02-03 620 340"},
      // North turned to the image's left: west is up, north left.
      {{"--centre", "500,500", "--radius", "400", "--north", "90"}, "2019-02-03 340 380"},
      // The same image mirrored (east 90 degrees clockwise from north):
      // west is down.
      {{"--centre", "500,500", "--radius", "400", "--north", "90", "--mirror"}, "2019-02-03 340 620"},
  };
  for (const Form& F : Forms) {
    std::vector<std::string> Args = {"--locate", "-", "--decimals", "6"};
    Args.insert(Args.end(), F.args.begin(), F.args.end());
    const MemoryResult R = RunInMemory(Args, std::string(F.line) + "\n");
    EXPECT_EQ(R.Out, Want) << F.line;
    EXPECT_EQ(R.Err, "");
  }
}

// The area in millionths of the hemisphere: 10^6 * A / (2 pi R^2 mu), with
// mu read from the row itself.
TEST(Locate, AreaIsCorrectedForForeshortening) {
  const MemoryResult Centre = RunInMemory({"--locate", "-", "--radius", "10"}, "2019-02-03 0 0 0.1 g\n");
  // 10^6 * 0.001 / (2 pi) = 159.15494...
  EXPECT_EQ(RowsOf(Centre.Out).at(0).at(5), "159.1549");
  EXPECT_EQ(RowsOf(Centre.Out).at(0).at(6), "g");
  const MemoryResult Off = RunInMemory({"--locate", "-", "--decimals", "6"}, "2019-02-03 0.6 -0.5 0.001\n");
  const std::vector<std::string> Row = RowsOf(Off.Out).at(0);
  EXPECT_TRUE(NearL(Number(Row.at(5)), 159.15494309189533577L / Number(Row.at(4)), 1e-5L)) << Row.at(5);
}

// Consecutive lines of one instant share its evaluation; lines of other
// instants between them do not take it over.
TEST(Locate, EachLineIsReducedAtItsOwnInstant) {
  const char* const Measurements[] = {"2019-02-03T10:30 0.1 0.2\n", "2019-02-03T10:30 -0.4 0.7 2 a\n",
                                "2019-02-03T10:30:00Z 0.5 -0.1\n", "2019-02-10 0.1 0.2\n",
                                "2019-02-03 10:30 0.1 0.2\n"};
  std::string All, Separately;
  for (const char* Line : Measurements) {
    All += Line;
    Separately += Lines(RunInMemory({"--locate", "-", "--no-header"}, Line).Out).at(0) + "\n";
  }
  const MemoryResult R = RunInMemory({"--locate", "-", "--no-header"}, All);
  EXPECT_EQ(R.Out, Separately);
}

// Both ways: the disc position of a place reduces to the place again.
TEST(Locate, PlacesFoundByWhereReduceToThemselves) {
  struct Place {
    const char *lat, *lon;
  };
  const Place Places[] = {{"15", "200"}, {"-32.5", "150.25"}, {"70", "170"}, {"-5", "101"}};
  for (const bool Orthographic : {false, true}) {
    for (const Place& P : Places) {
      std::vector<std::string> Where = {"--where", std::string(P.lat) + "," + P.lon, "--decimals", "10",
                                        "2019-02-03T10:30"};
      std::vector<std::string> Locate = {"--locate", "-", "--decimals", "8"};
      if (Orthographic) Where.push_back("--orthographic"), Locate.push_back("--orthographic");
      const std::vector<std::string> At = RowsOf(RunInMemory(Where).Out).at(0);
      ASSERT_EQ(At.at(5), "true") << P.lat << "," << P.lon;
      const MemoryResult Back = RunInMemory(Locate, At[0] + " " + At[3] + " " + At[4] + "\n");
      const std::vector<std::string> Row = RowsOf(Back.Out).at(0);
      // 10^-12 radii at the disc are some 10^-8 degrees, more near the limb.
      EXPECT_TRUE(NearL(Number(Row.at(1)), Number(P.lat), 2e-7L)) << Row.at(1);
      EXPECT_TRUE(NearL(Number(Row.at(2)), Number(P.lon), 2e-7L)) << Row.at(2);
    }
  }
}

// --where-cmd, worked out by hand for the orthographic view: the axis
// leans by B0 toward the observer, so the equator's point on the central
// meridian lies -sin B0 radii from the centre along the projected axis,
// which points to the position angle P.
TEST(Where, CentralMeridianAndTheLimb) {
  const std::vector<std::string> Table = RowsOf(RunInMemory({"--decimals", "10", "2019-02-03"}).Out).at(0);
  const long double P = Number(Table.at(2)) / 180.0L * TablePi, B0 = Number(Table.at(3)) / 180.0L * TablePi;
  const std::vector<std::string> Meridian =
      RowsOf(RunInMemory({"--where-cmd", "0,0", "--orthographic", "--decimals", "10", "2019-02-03"}).Out).at(0);
  // The axis points to the position angle P, x = -sin P and y = cos P on
  // the drawing; the point is -sin B0 along it.
  EXPECT_TRUE(NearL(Number(Meridian.at(3)), std::sin(B0) * std::sin(P), 1e-11L)) << Meridian.at(3);
  EXPECT_TRUE(NearL(Number(Meridian.at(4)), -std::sin(B0) * std::cos(P), 1e-11L)) << Meridian.at(4);
  EXPECT_EQ(Meridian.at(5), "true");
  // On the equator 90 degrees west: on the limb of the orthographic view;
  // in the perspective sqrt(1 - 1/D^2) radii out, D the distance in solar
  // radii (about 211 to 219 in the year), and behind the limb.
  const std::vector<std::string> Ortho =
      RowsOf(RunInMemory({"--where-cmd", "0,90", "--orthographic", "2019-02-03"}).Out).at(0);
  const std::vector<std::string> Persp = RowsOf(RunInMemory({"--where-cmd", "0,90", "--decimals", "6",
                                                             "2019-02-03"}).Out).at(0);
  EXPECT_EQ(Ortho.at(1), "1.000000");
  EXPECT_GT(Number(Persp.at(1)), 1.0L - 0.5L / (211.0L * 211.0L));
  EXPECT_LT(Number(Persp.at(1)), 1.0L - 0.5L / (219.0L * 219.0L));
  EXPECT_EQ(Persp.at(5), "false");
  // The far side: the antipode of the centre is not visible.
  EXPECT_EQ(RowsOf(RunInMemory({"--where-cmd", "0,180", "2019-02-03"}).Out).at(0).at(5), "false");
}

// Instants, ranges and standard input as for the table; JSON's visible is
// a boolean.
TEST(Where, TakesTheTablesInstants) {
  const MemoryResult List = RunInMemory({"--where", "10,20", "2019-02-03", "2019-02-04T12:00"});
  const MemoryResult Input = RunInMemory({"--where", "10,20", "-"}, "2019-02-03\n# c\n2019-02-04 12:00\n");
  const MemoryResult Range =
      RunInMemory({"--where", "10,20", "--from", "2019-02-03", "--to", "2019-02-04T12:00", "--step", "36h"});
  EXPECT_EQ(Lines(List.Out).at(0), "instant\tr\ttheta\tx\ty\tvisible");
  EXPECT_EQ(Lines(List.Out).size(), 3u);
  EXPECT_EQ(Input.Out, List.Out);
  EXPECT_EQ(Range.Out, List.Out);
  const MemoryResult Json = RunInMemory({"--where", "10,20", "--format", "json", "2019-02-03"});
  EXPECT_NE(Json.Out.find("\"visible\":false}"), std::string::npos) << Json.Out;
  // Mirrored: x changes its sign, nothing else.
  std::vector<std::string> Mirrored = RowsOf(RunInMemory({"--where", "10,20", "--mirror", "2019-02-03"}).Out).at(0);
  std::vector<std::string> Plain = RowsOf(List.Out).at(0);
  ASSERT_EQ(Plain.at(3).at(0), '-');
  EXPECT_EQ(Mirrored.at(3), Plain.at(3).substr(1));
  Mirrored[3] = Plain[3];
  EXPECT_EQ(Mirrored, Plain);
}

// A rotation begins where the table's rotation number passes a whole
// number: a second before, the rotation before it.
TEST(Rotations, StartWhereTheTablesRotationTurns) {
  const MemoryResult R = RunInMemory({"--rotations", "--from", "2019-01-01", "--to", "2019-06-01"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(Lines(R.Out).at(0), "rotation\tstart\tjd");
  const auto Rows = RowsOf(R.Out);
  ASSERT_EQ(Rows.size(), 5u);  // a rotation is 27.3 days
  for (std::size_t K = 0; K < Rows.size(); ++K) {
    const std::string& N = Rows[K].at(0);
    EXPECT_EQ(N, std::to_string(2213 + K));
    const long double JD = Number(Rows[K].at(2));
    const auto RotationAt = [](long double At) {
      return RowsOf(RunInMemory({"--jd", Fixed(At, 9)}).Out).at(0).at(5);
    };
    EXPECT_EQ(RotationAt(JD - 2.0L / 86400.0L).substr(0, 4), std::to_string(2212 + K));
    EXPECT_EQ(RotationAt(JD + 2.0L / 86400.0L).substr(0, 4), N);
  }
  // The start instant is the Julian Date to the second.
  const MemoryResult Table = RunInMemory({"--no-header", Rows[0].at(1)});
  EXPECT_TRUE(NearL(Number(Fields(Table.Out).at(1)), Number(Rows[0].at(2)), 0.6L / 86400.0L));
}

// A passage is where the table's L0 equals the longitude; the passages of
// longitude 0 are the rotation starts.
TEST(Passages, WhereLZeroIsTheLongitude) {
  const MemoryResult R = RunInMemory({"--cmp", "133.5", "--from", "2019-01-01", "--to", "2019-06-01"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(Lines(R.Out).at(0), "rotation\tinstant\tjd");
  const auto Rows = RowsOf(R.Out);
  // 151 days are 5.5 rotations, so 5 or 6 passages, the first within a
  // synodic rotation (27.2 to 27.4 days) of the start, each next one a
  // synodic rotation after the one before.
  ASSERT_GE(Rows.size(), 5u);
  ASSERT_LE(Rows.size(), 6u);
  EXPECT_LT(Number(Rows[0].at(2)) - 2458484.5L, 27.4L);
  for (std::size_t K = 1; K < Rows.size(); ++K) {
    const long double Apart = Number(Rows[K].at(2)) - Number(Rows[K - 1].at(2));
    EXPECT_TRUE(Apart > 27.2L && Apart < 27.4L) << Rows[K].at(1);
  }
  for (const auto& Row : Rows) {
    const auto Angles = Fields(Lines(RunInMemory({"--no-header", "--decimals", "6", Row.at(1)}).Out).at(0));
    // L0 turns 0.00015 degrees a second; the instant is to the second.
    EXPECT_TRUE(NearL(Number(Angles.at(4)), 133.5L, 0.0002L)) << Row.at(1);
    EXPECT_EQ(Angles.at(5).substr(0, 4), Row.at(0));
  }
  const std::string Range[] = {"--from", "2019-01-01", "--to", "2019-06-01"};
  const MemoryResult Zero = RunInMemory({"--cmp", "0", Range[0], Range[1], Range[2], Range[3]});
  const MemoryResult Starts = RunInMemory({"--rotations", Range[0], Range[1], Range[2], Range[3]});
  EXPECT_EQ(Lines(Zero.Out).size(), Lines(Starts.Out).size());
  for (std::size_t K = 1; K < Lines(Zero.Out).size(); ++K) EXPECT_EQ(Lines(Zero.Out)[K], Lines(Starts.Out)[K]);
  const MemoryResult Json = RunInMemory({"--cmp", "360", "--format", "json", Range[0], Range[1], Range[2], Range[3]});
  EXPECT_EQ(Json.Out.rfind("{\"rotation\":2213,\"instant\":\"", 0), 0u) << Json.Out;
}

// The real program: --locate FILE gives the bytes of --locate - on the
// same lines, and a bad line its exit code and line after the rows.
TEST_F(OutputFileTest, LocateReadsAFile) {
  const std::string Spots =
      "# a drawing of 2019-02-03, radius 75 mm\n2019-02-03 10:30 -22.5 30 40 group 1, p\n"
      "2019-02-03 10:30 31 -12.2 - 12345\r\n2019-02-03 10:30 5 5\n";
  WriteFile(Folder + "/spots.txt", Spots);
  const std::vector<std::string> Options = {"--radius", "75", "--format", "csv"};
  std::vector<std::string> FromFile = {"--locate", Folder + "/spots.txt"}, FromInput = {"--locate", "-"};
  FromFile.insert(FromFile.end(), Options.begin(), Options.end());
  FromInput.insert(FromInput.end(), Options.begin(), Options.end());
  const RunResult R = Execute(FromFile);
  EXPECT_EQ(R.Out, RunInMemory(FromInput, Spots).Out);
  EXPECT_EQ(Lines(R.Out).size(), 4u);
  EXPECT_NE(R.Out.find(",\"group 1, p\"\n"), std::string::npos) << R.Out;
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  const RunResult Bad = Execute({"--locate", "-"}, "2019-02-03 0.1 0.2\n2019-02-03 0.9 0.9\n");
  EXPECT_EQ(Bad.Out, RunInMemory({"--locate", "-"}, "2019-02-03 0.1 0.2\n").Out);
  EXPECT_EQ(Bad.Err, "sunpole-ephemeris: line 2: outside the disc (1.2728 radii from the centre)\n");
  EXPECT_EQ(Bad.ExitCode, 2);
}

// Each row comes out while standard input stays open.
TEST(Locate, WritesEachRowBeforeTheNextLine) {
  StartedProgram S = Start({"--locate", "-"}, Output::Captured);
  ASSERT_GE(S.Pid, 0);
  const std::string First = RunInMemory({"--locate", "-"}, "2019-02-03 0.1 0.2\n").Out;
  const std::string Second = Lines(RunInMemory({"--locate", "-"}, "2019-02-03 -0.3 0.2\n").Out).at(1) + "\n";
  std::string Out;
  ASSERT_EQ(write(S.In, "2019-02-03 0.1 0.2\n", 19), 19);
  EXPECT_TRUE(ReadUntil(S.Out, Out, First.size())) << "first row held back";
  ASSERT_EQ(write(S.In, "2019-02-03 -0.3 0.2\n", 20), 20);
  EXPECT_TRUE(ReadUntil(S.Out, Out, First.size() + Second.size())) << "second row held back";
  EXPECT_EQ(Out, First + Second);
  const RunResult R = FinishProgram(S, "");
  EXPECT_EQ(R.ExitCode, 0);
}

// ---------------------------------------------------------------- builds

bool AnotherBuildUnderTest() { return Builds().Another; }

// Another build under test (sunpole-ephemeris.exe under Wine) against this
// one: the same arguments and input give the same bytes and exit code.
void ExpectSameAsThisBuild(const std::vector<std::string>& Args, const std::string& Input = {}) {
  if (!AnotherBuildUnderTest()) GTEST_SKIP() << "no other build of the command under test";
  const RunResult There = Execute(Args, Input);
  const RunResult Here = Execute(Args, Input, Output::Captured, ThisBuild());
  ExpectSameRun(There, Here);
}

// Instants from a fixed-seed generator: any year of the accepted range, of
// -4712 to 3000 and of the present era, any time of day to the nanosecond.
std::string RandomInstants(int Count) {
  uint64_t State = 20261218;
  const auto Next = [&State](uint64_t Range) {
    return static_cast<int64_t>(RandomBelow(State, Range));
  };
  std::string Lines;
  for (int K = 0; K < Count; ++K) {
    int64_t Year = 0;
    switch (Next(3)) {
      case 0: Year = 1800 + Next(400); break;
      case 1: Year = -4712 + Next(7713); break;
      default: Year = -1000000 + Next(2000001); break;
    }
    char Text[80];
    std::snprintf(Text, sizeof Text, "%s%04lld-%02lld-%02lldT%02lld:%02lld:%02lld.%09lld\n",
                  Year < 0 ? "-" : "", static_cast<long long>(Year < 0 ? -Year : Year),
                  static_cast<long long>(1 + Next(12)), static_cast<long long>(1 + Next(28)),
                  static_cast<long long>(Next(24)), static_cast<long long>(Next(60)),
                  static_cast<long long>(Next(60)), static_cast<long long>(Next(1000000000)));
    Lines += Text;
  }
  return Lines;
}

TEST(AnotherBuild, SameRowsForRandomInstants) {
  ExpectSameAsThisBuild({"--decimals", "12", "-"}, RandomInstants(3000));
}

TEST(AnotherBuild, SameRowsAsJsonForJulianDates) {
  ExpectSameAsThisBuild({"--jd", "--format", "json", "-"},
                        "0\n-0.5\n2451545.000000015\n2458517.5\n-363528942.5\n366963924.5\n");
}

TEST(AnotherBuild, SameRange) {
  ExpectSameAsThisBuild({"--from", "1900-01-01", "--to", "2100-01-01", "--step", "0.7d", "--format", "csv"});
}

// Measurement lines from a fixed-seed generator: points over the disc in
// the three forms' units, areas and labels, several lines an instant.
std::string RandomSpots(int Count) {
  uint64_t State = 20261219;
  const auto Next = [&State](uint64_t Range) {
    State = State * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int64_t>((State >> 33) % Range);
  };
  std::string Lines;
  for (int K = 0; K < Count; ++K) {
    char Text[160];
    const int64_t Year = 1800 + K / 5 % 400;
    std::snprintf(Text, sizeof Text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld %.6f %.6f %s\n",
                  static_cast<long long>(Year), static_cast<long long>(1 + K / 5 % 12),
                  static_cast<long long>(1 + K / 5 % 28), static_cast<long long>(K / 5 % 24),
                  static_cast<long long>(Next(60)), static_cast<long long>(Next(60)),
                  (static_cast<double>(Next(1400)) - 700.0) / 1000.0,
                  (static_cast<double>(Next(1400)) - 700.0) / 1000.0,
                  Next(3) == 0 ? "0.0004 group \"7\", p" : "");
    Lines += Text;
  }
  return Lines;
}

TEST(AnotherBuild, SameLocatedSpots) {
  ExpectSameAsThisBuild({"--locate", "-", "--decimals", "12"}, RandomSpots(2000));
}

TEST(AnotherBuild, SameLocatedSpotsInEveryForm) {
  ExpectSameAsThisBuild({"--locate", "-", "--format", "csv", "--orthographic", "--radius", "0.8"}, RandomSpots(300));
  ExpectSameAsThisBuild({"--locate", "-", "--format", "json", "--polar"},
                        "2019-02-03 0.5 30\n2019-02-03 0.99 359.5 2e-4 a\tb\n");
  ExpectSameAsThisBuild({"--locate", "-", "--centre", "512.5,500", "--radius", "480", "--north", "-12.5",
                         "--mirror"}, "2019-02-03T10:30 700 300 400\n2019-02-03T10:30 512 20\n");
}

TEST(AnotherBuild, SameDiscPositions) {
  ExpectSameAsThisBuild({"--where", "15,200", "--decimals", "12", "--from", "1900-01-01", "--to", "2100-01-01",
                         "--step", "7.3d"});
  ExpectSameAsThisBuild({"--where-cmd", "-30,85", "--orthographic", "--format", "json", "-"}, RandomInstants(300));
}

TEST(AnotherBuild, SameRotationStartsAndPassages) {
  ExpectSameAsThisBuild({"--rotations", "--from", "1853-11-01", "--to", "2100-01-01"});
  ExpectSameAsThisBuild({"--cmp", "275.5", "--format", "csv", "--from", "1900-01-01", "--to", "2030-01-01"});
}


}  // namespace
