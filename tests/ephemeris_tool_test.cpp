// The real command sunpole-ephemeris, run with arguments and standard
// input: every byte of standard output and standard error, and the exit
// code.  Also the real dialogue sunpole against it, row for row.
//
// Expected rows are assembled here from the library (SolarOrientationAt,
// CarringtonRotation) and the project's WriteFixed, so that the tests check
// what the command adds: the reading of instants, ranges and lines, the
// columns, the formats and the errors.  The default date's row is also
// given literally from values known independently.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
// termios.h, which pty.h includes, names a baud rate B0.
#undef B0
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

#include "common/number_text.h"
#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"

using namespace sunpole;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- running

enum class Output { Captured, DevFull, ClosedPipe, Pty };

struct RunResult {
  std::string Out, Err;
  int ExitCode = -1;  // the exit code, or minus the signal
};

void CloseFd(int& Fd) {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

// The command under test: this build, or the one SUNPOLE_EPHEMERIS_PROGRAM
// names, started by SUNPOLE_LAUNCHER where that is set (Wine for the .exe),
// which gets the WINE* variables and HOME of this process.
struct ProgramUnderTest {
  std::vector<std::string> Command;
  std::vector<std::string> Environment;
};

const ProgramUnderTest& ThisBuild() {
  static const ProgramUnderTest Program{{SUNPOLE_EPHEMERIS_BINARY}, {}};
  return Program;
}

const ProgramUnderTest& TheProgram() {
  static const ProgramUnderTest Program = [] {
    const char* Other = std::getenv("SUNPOLE_EPHEMERIS_PROGRAM");
    const char* Launcher = std::getenv("SUNPOLE_LAUNCHER");
    if (Other == nullptr || *Other == '\0') return ThisBuild();
    ProgramUnderTest P;
    if (Launcher != nullptr && *Launcher != '\0') {
      P.Command.push_back(Launcher);
      for (char** Entry = environ; *Entry != nullptr; ++Entry) {
        const std::string_view E = *Entry;
        if (E.substr(0, 4) == "WINE" || E.substr(0, 5) == "HOME=") P.Environment.emplace_back(E);
      }
    }
    P.Command.push_back(Other);
    return P;
  }();
  return Program;
}

bool Launched() { return TheProgram().Command.size() > 1; }

// A started program with pipes to its standard input, output and error.
struct Started {
  pid_t Pid = -1;
  int In = -1, Out = -1, Err = -1;
};

Started Start(const std::vector<std::string>& Args, Output Kind,
              const ProgramUnderTest& Program = TheProgram()) {
  signal(SIGPIPE, SIG_IGN);  // this process writes to the program's input
  Started S;
  int InPipe[2], OutPipe[2], ErrPipe[2];
  int PtyMaster = -1, PtySlave = -1;
  if (pipe2(InPipe, O_CLOEXEC) != 0 || pipe2(OutPipe, O_CLOEXEC) != 0 ||
      pipe2(ErrPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return S;
  }
  if (Kind == Output::Pty) {
    if (openpty(&PtyMaster, &PtySlave, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return S;
    }
    fcntl(PtyMaster, F_SETFD, FD_CLOEXEC);
    fcntl(PtySlave, F_SETFD, FD_CLOEXEC);
  }
  // A pipe without a reader: every write to it fails with EPIPE.
  if (Kind == Output::ClosedPipe) close(OutPipe[0]);
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, InPipe[0], 0);
  if (Kind == Output::DevFull)
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/full", O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, Kind == Output::Pty ? PtySlave : ErrPipe[1], 2);
  posix_spawnattr_t Attr;
  posix_spawnattr_init(&Attr);
  sigset_t Defaults, Empty;
  sigemptyset(&Defaults);
  sigaddset(&Defaults, SIGPIPE);
  sigemptyset(&Empty);
  posix_spawnattr_setsigdefault(&Attr, &Defaults);
  posix_spawnattr_setsigmask(&Attr, &Empty);
  posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> Words = Program.Command;
  Words.insert(Words.end(), Args.begin(), Args.end());
  std::vector<char*> Argv;
  for (std::string& W : Words) Argv.push_back(W.data());
  Argv.push_back(nullptr);
  std::vector<std::string> EnvWords = Program.Environment;
  std::vector<char*> Envp;
  for (std::string& E : EnvWords) Envp.push_back(E.data());
  Envp.push_back(nullptr);
  const int SpawnError = posix_spawn(&S.Pid, Argv[0], &Actions, &Attr, Argv.data(), Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  posix_spawnattr_destroy(&Attr);
  close(InPipe[0]);
  close(OutPipe[1]);
  close(ErrPipe[1]);
  if (Kind == Output::Pty) {
    close(PtySlave);
    close(ErrPipe[0]);
    ErrPipe[0] = PtyMaster;
  }
  // A blocking write of a long input could wait for the program while it
  // waits for its output to be read.
  fcntl(InPipe[1], F_SETFL, O_NONBLOCK);
  S.In = InPipe[1];
  S.Out = Kind == Output::ClosedPipe ? -1 : OutPipe[0];
  S.Err = ErrPipe[0];
  if (SpawnError != 0) {
    ADD_FAILURE() << "posix_spawn " << Argv[0] << ": " << std::strerror(SpawnError);
    CloseFd(S.In), CloseFd(S.Out), CloseFd(S.Err);
    S.Pid = -1;
  }
  return S;
}

// Reads what is there on Fd into To; false at the end (or an error).
bool ReadSome(int Fd, std::string& To) {
  char Buffer[65536];
  const ssize_t Got = read(Fd, Buffer, sizeof Buffer);
  if (Got > 0) To.append(Buffer, static_cast<std::size_t>(Got));
  return Got > 0;
}

// Types Input, closes standard input, collects the output and waits.
RunResult Finish(Started S, std::string_view Input) {
  RunResult R;
  if (S.Pid < 0) return R;
  std::size_t Typed = 0;
  while (S.Out >= 0 || S.Err >= 0) {
    pollfd Fds[3];
    nfds_t N = 0;
    if (S.In >= 0 && Typed == Input.size()) CloseFd(S.In);
    if (S.In >= 0) Fds[N++] = {S.In, POLLOUT, 0};
    if (S.Out >= 0) Fds[N++] = {S.Out, POLLIN, 0};
    if (S.Err >= 0) Fds[N++] = {S.Err, POLLIN, 0};
    if (poll(Fds, N, 120000) <= 0) {
      ADD_FAILURE() << "the program hangs or poll failed";
      kill(S.Pid, SIGKILL);
      break;
    }
    for (nfds_t I = 0; I < N; ++I) {
      if (Fds[I].revents == 0) continue;
      if (Fds[I].fd == S.In) {
        const ssize_t W = write(S.In, Input.data() + Typed, Input.size() - Typed);
        if (W > 0) Typed += static_cast<std::size_t>(W);
        else if (!(W < 0 && errno == EAGAIN)) CloseFd(S.In);
      } else if (Fds[I].fd == S.Out) {
        if (!ReadSome(S.Out, R.Out)) CloseFd(S.Out);
      } else if (!ReadSome(S.Err, R.Err)) {
        CloseFd(S.Err);
      }
    }
  }
  CloseFd(S.In), CloseFd(S.Out), CloseFd(S.Err);
  int Status = 0;
  waitpid(S.Pid, &Status, 0);
  R.ExitCode = WIFEXITED(Status) ? WEXITSTATUS(Status) : -WTERMSIG(Status);
  return R;
}

RunResult Execute(const std::vector<std::string>& Args, std::string_view Input = {},
              Output Kind = Output::Captured, const ProgramUnderTest& Program = TheProgram()) {
  return Finish(Start(Args, Kind, Program), Input);
}

// ---------------------------------------------------------------- rows

// pi to 17 digits, as the dialogue converts radians to degrees.
constexpr long double TablePi = 3.1415926535897932L;

std::string Fixed(long double X, int32_t Decimals) {
  std::string Text;
  WriteFixed(Text, X, 0, Decimals);
  if (Decimals == 0) Text.pop_back();  // the command writes no lone point
  return Text;
}

const std::string TsvHeader = "instant\tjd\tP\tB0\tL0\trotation\n";
const std::string CsvHeader = "instant,jd,P,B0,L0,rotation\n";

// The row of Instant (canonical text) at JD: jd to 6 decimals, the angles
// to Decimals, the rotation to Decimals + 2.
std::string RowOf(std::string_view Instant, JulianDate JD, int32_t Decimals = 4,
                  char Separator = '\t') {
  const AxisOrientation A = SolarOrientationAt(JD);
  const auto Deg = [](double R) { return static_cast<long double>(R) / TablePi * 180.0L; };
  std::string S(1, Separator);
  return std::string(Instant) + S + Fixed(JD, 6) + S + Fixed(Deg(A.P), Decimals) + S +
         Fixed(Deg(A.B0), Decimals) + S + Fixed(Deg(A.L0), Decimals) + S +
         Fixed(CarringtonRotation(JD), Decimals + 2) + "\n";
}

std::string JsonRowOf(std::string_view Instant, JulianDate JD, int32_t Decimals = 4) {
  const AxisOrientation A = SolarOrientationAt(JD);
  const auto Deg = [](double R) { return static_cast<long double>(R) / TablePi * 180.0L; };
  return "{\"instant\":\"" + std::string(Instant) + "\",\"jd\":" + Fixed(JD, 6) +
         ",\"P\":" + Fixed(Deg(A.P), Decimals) + ",\"B0\":" + Fixed(Deg(A.B0), Decimals) +
         ",\"L0\":" + Fixed(Deg(A.L0), Decimals) +
         ",\"rotation\":" + Fixed(CarringtonRotation(JD), Decimals + 2) + "}\n";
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
      // No lone point with 0 decimals; the rotation has 2.
      {"NoDecimals", {"--decimals", "0", "2019-02-03"},
       TsvHeader + "2019-02-03T00:00:00Z\t2458517.500000\t-13\t-6\t134\t2213.63\n"},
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

// A bad line ends the run after the rows before it; the line number counts
// every line, comments and blank ones too.
TEST(StandardInput, BadLineEndsWithTwoAfterTheRowsBeforeIt) {
  const RunResult R = Execute({"-"}, "2019-02-03\n# next\n\n2019-02-30\n2019-02-03\n");
  EXPECT_EQ(R.Out, TsvHeader + February3Row);
  EXPECT_EQ(R.Err, "sunpole-ephemeris: line 4: February 2019 has no day 30\n");
  EXPECT_EQ(R.ExitCode, 2);
}

TEST(StandardInput, OverlongLineIsRefused) {
  const RunResult R = Execute({"-"}, "2019-02-03\n" + std::string(5000, '1') + "\n");
  EXPECT_EQ(R.Out, TsvHeader + February3Row);
  EXPECT_EQ(R.Err, "sunpole-ephemeris: line 2: longer than 4096 bytes\n");
  EXPECT_EQ(R.ExitCode, 2);
}

// Reads from Fd until Text has grown to Want bytes or 20 s have passed.
bool ReadUntil(int Fd, std::string& Text, std::size_t Want) {
  while (Text.size() < Want) {
    pollfd P{Fd, POLLIN, 0};
    if (poll(&P, 1, 20000) <= 0 || !ReadSome(Fd, Text)) return false;
  }
  return true;
}

// Each row comes out while standard input stays open, before the next line
// is typed: the header at once, then the row of each line.
TEST(StandardInput, WritesEachRowBeforeTheNextLine) {
  Started S = Start({"-"}, Output::Captured);
  ASSERT_GE(S.Pid, 0);
  std::string Out;
  EXPECT_TRUE(ReadUntil(S.Out, Out, TsvHeader.size())) << "no header before the first line";
  EXPECT_EQ(Out, TsvHeader);
  const std::string Second = RowOf("2019-02-03T10:30:00Z", February3 + 10.5L / 24.0L);
  ASSERT_EQ(write(S.In, "2019-02-03\n", 11), 11);
  EXPECT_TRUE(ReadUntil(S.Out, Out, TsvHeader.size() + February3Row.size())) << "first row held back";
  ASSERT_EQ(write(S.In, "2019-02-03T10:30\n", 17), 17);
  EXPECT_TRUE(ReadUntil(S.Out, Out, TsvHeader.size() + February3Row.size() + Second.size()))
      << "second row held back";
  EXPECT_EQ(Out, TsvHeader + February3Row + Second);
  const RunResult R = Finish(S, "");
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
     "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z\n"},
    {"TrailingText", {"2019-02-03T10:30:00Zx"},
     "sunpole-ephemeris: 2019-02-03T10:30:00Zx: not an instant: expected YYYY-MM-DD, "
     "YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z\n"},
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
     "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z\n"},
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
    {"DiskWithRange", {"--disk", "--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --disk: takes one instant, not --from, --to or --step\n"},
    {"DiskBadInstant", {"--disk", "2019-02-30"},
     "sunpole-ephemeris: 2019-02-30: February 2019 has no day 30\n"},
    {"DiameterTooSmall", {"--disk", "--diameter", "49.9", "2019-02-03"},
     "sunpole-ephemeris: --diameter 49.9: must be a number of millimetres from 50 to 190\n"},
    {"GridNotOffered", {"--disk", "--grid", "20", "2019-02-03"},
     "sunpole-ephemeris: --grid 20: must be 5, 10, 15 or 30 degrees\n"},
    {"DiameterWithoutDisk", {"--diameter", "100", "2019-02-03"},
     "sunpole-ephemeris: --diameter: is only for --disk\n"},
    {"OutputWithoutDisk", {"-o", "x.svg", "2019-02-03"}, "sunpole-ephemeris: -o: is only for --disk\n"},
};

class ErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(ErrorTest, ExitsWithTwoAndOneLineAndNoRow) {
  const ErrorCase& c = GetParam();
  const RunResult R = Execute(c.args);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, c.wantErr);
  EXPECT_EQ(R.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Usage, ErrorTest, testing::ValuesIn(ErrorCases),
                         [](const auto& i) { return std::string(i.param.label); });

// CLI11's own complaints follow the same rule: one line with the name and
// the option (its wording is CLI11's).
TEST(OptionErrors, MissingOrRepeatedValueGivesOneLine) {
  const std::vector<std::string> Cases[] = {
      {"2019-02-03", "--from"}, {"2019-02-03", "--decimals"}, {"2019-02-03", "--format"},
      {"--from", "2019-02-03", "--from", "2019-02-04"}};
  for (const std::vector<std::string>& Args : Cases) {
    const std::string Option = Args[0] == "--from" ? Args[0] : Args[1];
    SCOPED_TRACE(Option);
    const RunResult R = Execute(Args);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.ExitCode, 2);
    EXPECT_EQ(R.Err.rfind("sunpole-ephemeris: " + Option + ": ", 0), 0u) << R.Err;
    EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << R.Err;
    EXPECT_EQ(R.Err.back(), '\n');
  }
}

// ---------------------------------------------------------------- help

TEST(Information, VersionExitsWithZero) {
  const RunResult R = Execute({"--version"});
  EXPECT_EQ(R.Out, "sunpole-ephemeris " SUNPOLE_VERSION "\n");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
}

TEST(Information, HelpNamesEveryOption) {
  const RunResult R = Execute({"--help"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.Out.rfind("P, B0, L0 and the Carrington rotation", 0), 0u) << R.Out;
  EXPECT_NE(R.Out.find("Usage: sunpole-ephemeris"), std::string::npos);
  for (const char* Option : {"--jd", "--from", "--to", "--step", "--format", "--decimals", "--disk",
                             "--output", "--diameter", "--grid", "--mirror", "--version"})
    EXPECT_NE(R.Out.find(Option), std::string::npos) << Option;
  EXPECT_EQ(R.Out.find('\r'), std::string::npos);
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

TEST_P(WriteFailureTest, ClosedPipeGivesOneAndOneLine) {
  const WriteFailureCase& c = GetParam();
  const RunResult R = Execute(c.args, c.input, Output::ClosedPipe);
  EXPECT_EQ(R.Err, "sunpole-ephemeris: cannot write to standard output: Broken pipe\n");
  EXPECT_EQ(R.ExitCode, 1);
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

TEST(Disk, UnwritableFileGivesOneAndOneLine) {
  const RunResult R = Execute({"--disk", "2019-02-03", "-o", "/nonexistent-folder/disc.svg"});
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: cannot write to /nonexistent-folder/disc.svg: No such file "
                   "or directory\n");
  EXPECT_EQ(R.ExitCode, 1);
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
    State = State * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int32_t>((State >> 33) % Range);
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

// ---------------------------------------------------------------- builds

bool AnotherBuildUnderTest() { return TheProgram().Command != ThisBuild().Command; }

// Another build under test (sunpole-ephemeris.exe under Wine) against this
// one: the same arguments and input give the same bytes and exit code.
void ExpectSameAsThisBuild(const std::vector<std::string>& Args, const std::string& Input = {}) {
  if (!AnotherBuildUnderTest()) GTEST_SKIP() << "no other build of the command under test";
  const RunResult There = Execute(Args, Input);
  const RunResult Here = Execute(Args, Input, Output::Captured, ThisBuild());
  EXPECT_EQ(There.ExitCode, Here.ExitCode);
  EXPECT_EQ(There.Err, Here.Err);
  EXPECT_EQ(There.Out.size(), Here.Out.size());
  EXPECT_TRUE(There.Out == Here.Out) << "the output differs from this build's";
}

// Instants from a fixed-seed generator: any year of the accepted range, of
// -4712 to 3000 and of the present era, any time of day to the nanosecond.
std::string RandomInstants(int Count) {
  uint64_t State = 20261218;
  const auto Next = [&State](uint64_t Range) {
    State = State * 6364136223846793005u + 1442695040888963407u;
    return static_cast<int64_t>((State >> 33) % Range);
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

}  // namespace
