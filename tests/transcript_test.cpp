// The real program, run with typed input on standard input: every byte of
// standard output, standard error and the exit code; its arguments, and its
// degree sign on a terminal.
//
// The expected transcripts are assembled from the program's texts.  Angles
// that are known to eight decimals are literal; every other angle field is
// checked for its layout and against the position angle computed here at
// the row's own instant (Julian Date of 0 h UT plus the row's hours / 24).

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/random.h"
#include "tests/support/test_support.h"

#include "dialogue/clock_time.h"
#include "dialogue/degree_sign.h"
#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- running

// The program built here, and the program the tests run: this build, or
// the one SUNPOLE_PROGRAM names (sunpole.exe under Wine).
const BuildsUnderTest& Builds() {
  static const BuildsUnderTest B = FindBuilds(SUNPOLE_BINARY, "SUNPOLE_PROGRAM");
  return B;
}
const ProgramUnderTest& ThisBuild() { return Builds().ThisBuild; }
const ProgramUnderTest& TheProgram() { return Builds().UnderTest; }

// Another build is under test: each session is then also typed into this
// build, and the two must write the same bytes.
bool AnotherBuildUnderTest() { return Builds().Another; }

// Started by a launcher.  Wine, the one launcher used, gives a program
// started with descriptor 0 closed its current directory as standard input.
bool Launched() { return Builds().Launched; }

// Runs the program with Input on standard input (InputKind::Typed) and
// collects its output.
RunResult RunSunpole(std::string_view Input, InputKind In = InputKind::Typed,
                     const OutputPlan& Plan = {}, const ProgramUnderTest& Program = TheProgram()) {
  return RunProgram(Program, Input, In, Plan);
}

// ---------------------------------------------------------------- texts

const std::string Opening = " Calculation of the position angle of the sun's north pole\r\n " +
                            std::string(57, '=') + "\r\n\r\n";
const std::string Heading = " Input of the date of interest\r\n " + std::string(29, '-') + "\r\n";
const std::string TableHeading = "Position angle of the solar north pole:\r\n";
constexpr std::string_view DayPrompt = "     Day: ";
constexpr std::string_view MonthPrompt = "   Month: ";
constexpr std::string_view YearPrompt = "    Year: ";
constexpr std::string_view TimePrompt = " UT (hh:mm:ss) : ";
constexpr std::string_view AnswerPrompt = " once more (y/n) ? ";
constexpr std::string_view Bell = "\a";

std::string Prompt(std::string_view Text, std::string_view Default) {
  return std::string(Text) + " (" + std::string(Default) + ") ";
}

// Heading and the three date prompts with the defaults 3, 2, 2019, then the
// time prompt with TimeDefault.
std::string CycleHead(std::string_view TimeDefault, std::string_view Day = "3") {
  return Heading + Prompt(DayPrompt, Day) + Prompt(MonthPrompt, "2") + Prompt(YearPrompt, "2019") +
         Prompt(TimePrompt, TimeDefault);
}

// The empty line after the table, the repeat question and the empty line
// after the answer.
std::string CycleTail(char AnswerDefault) {
  return "\r\n" + Prompt(AnswerPrompt, std::string(1, AnswerDefault)) + "\r\n";
}

// Julian Dates of 0 h UT.
constexpr long double February3 = 2458517.5L;
constexpr long double February15 = 2458529.5L;

std::string TimeField(double Clock) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%6.2f", Clock);
  return Text;
}

// Right-aligned in twelve characters.
std::string AngleField(std::string_view Angle) {
  return std::string(12 - std::min<std::size_t>(12, Angle.size()), ' ') + std::string(Angle);
}

constexpr char Unknown = '#';  // stands for an angle character checked separately

struct Row {
  std::string Time;        // the time field as printed
  long double Hours;       // the row's instant, hours after 0 h UT of the date
  const char* Angle;       // the printed degrees, where known; else nullptr
};

struct AngleCheck {
  std::size_t Offset;  // of the angle field in the transcript
  long double Degrees;
};

struct Transcript {
  std::string Text;
  std::vector<AngleCheck> Angles;
};

void AddText(Transcript& T, std::string_view Text) { T.Text += Text; }

void AddTable(Transcript& T, long double Date, const std::vector<Row>& Rows) {
  T.Text += TableHeading;
  for (const Row& R : Rows) {
    T.Text += R.Time + ": ";
    if (R.Angle != nullptr) {
      T.Text += AngleField(R.Angle);
    } else {
      const long double P = PositionAngleAt(Date + R.Hours / 24.0L);
      T.Angles.push_back({T.Text.size(), P / 3.1415926535897932L * 180.0L});
      T.Text += std::string(12, Unknown);
    }
    T.Text += "\xF8\r\n";
  }
}

// A table of whole-hour rows of Date, each angle checked against the one at
// the Julian Date formed from Date and the row's loop value, the clock value
// plus one.  For dates far from the present the model's angle changes so
// fast with the instant that only the program's own instant will do.
void AddRowsOf(Transcript& T, CalendarDate Date, const std::vector<long double>& Clocks) {
  T.Text += TableHeading;
  for (const long double Clock : Clocks) {
    T.Text += TimeField(static_cast<double>(Clock)) + ": ";
    const long double P = PositionAngleAt(JulianDateOf(Date, Clock + 1.0L));
    T.Angles.push_back({T.Text.size(), P / 3.1415926535897932L * 180.0L});
    T.Text += std::string(12, Unknown) + "\xF8\r\n";
  }
}

// Sign, digits, a point and eight decimals, right-aligned in twelve.
bool IsAngleField(std::string_view F) {
  std::size_t I = F.find_first_not_of(' ');
  if (F.size() != 12 || I == std::string_view::npos) return false;
  if (F[I] == '-') ++I;
  const std::size_t Point = F.find('.', I);
  if (Point == std::string_view::npos || Point == I || F.size() - Point - 1 != 8) return false;
  for (std::size_t K = I; K < F.size(); ++K)
    if (K != Point && (F[K] < '0' || F[K] > '9')) return false;
  return true;
}

void ExpectTranscript(const std::string& Out, const Transcript& Want) {
  std::string Masked = Out;
  for (const AngleCheck& A : Want.Angles) {
    if (A.Offset + 12 > Out.size()) break;
    const std::string Field = Out.substr(A.Offset, 12);
    EXPECT_TRUE(IsAngleField(Field)) << "angle field \"" << Field << "\" at " << A.Offset;
    // Printed with eight decimals: within half a unit of the last decimal;
    // the instant formed here differs from the program's by some 1e-13 day,
    // a change of P far below 1e-12 degrees.
    EXPECT_TRUE(NearL(std::strtold(Field.c_str(), nullptr), A.Degrees, 0.5e-8L + 1e-12L))
        << "angle field at " << A.Offset;
    Masked.replace(A.Offset, 12, std::string(12, Unknown));
  }
  EXPECT_EQ(Masked, Want.Text);
}

// ---------------------------------------------------------------- rows

// The clock values From, From + 1, ... up to 18 (whole hours).
std::vector<Row> WholeHours(int From) {
  std::vector<Row> Rows;
  for (int H = From; H <= 18; ++H) {
    const char* Angle = H == 0    ? "-12.84184245"
                        : H == 10 ? "-13.00803396"
                        : H == 18 ? "-13.14039344"
                                  : nullptr;
    Rows.push_back({TimeField(H), static_cast<long double>(H), Angle});
  }
  return Rows;
}

std::vector<Row> HalfPastTen() {
  std::vector<Row> Rows;
  for (int H = 10; H <= 18; ++H) {
    const char* Angle = H == 10 ? "-13.01632194" : H == 18 ? "-13.14864829" : nullptr;
    Rows.push_back({TimeField(H + 0.30), H + 0.5L, Angle});
  }
  return Rows;
}

// From -1:30:00, the clock value -0.30: the first row is the instant -0:30,
// 2 February 23:30 UT.  The rows after it step the clock value by one, to
// 0.70, 1.70, ...; 0.70 is read as 70 minutes, so they stand for 1:10,
// 2:10, ... up to 19:10.
std::vector<Row> FromMinusHalfPastOne() {
  std::vector<Row> Rows = {{" -0.30", -0.5L, "-12.83351134"}};
  for (int H = 0; H <= 18; ++H) Rows.push_back({TimeField(H + 0.70), H + 70.0L / 60.0L, nullptr});
  return Rows;
}

// ---------------------------------------------------------------- sessions

// What is typed in a session, and the transcript it must give.
struct Session {
  std::string input;
  Transcript want;
};

// A test's name and how to build its session.  The session is built only
// in the test that runs it: some inputs are 10 MB, and listing the tests or
// running one of them builds no other.
struct SessionCase {
  const char* label;
  Session (*build)();
};

// One cycle on 3 February 2019 with the time typed, ended by n.
Session OneCycle(std::string Input, const std::vector<Row>& Rows) {
  Transcript T;
  AddText(T, Opening + CycleHead("00:00:00"));
  AddTable(T, February3, Rows);
  AddText(T, CycleTail('y'));
  return {std::move(Input), std::move(T)};
}

// One cycle with the day, month and year lines Typed (the date Date) and
// 17:00:00: the rows 17 and 18 of Date.
Session TwoRowsOf(std::string_view Typed, CalendarDate Date) {
  Session S{std::string(Typed) + "17:00:00\nn\n", {}};
  AddText(S.want, Opening + CycleHead("00:00:00"));
  AddRowsOf(S.want, Date, {17.0L, 18.0L});
  AddText(S.want, CycleTail('y'));
  return S;
}

// Input ends at a prompt: the prompt's line is ended and the program ends.
Session EndsAt(std::string Input, std::string_view Want) {
  return {std::move(Input), Transcript{Opening + std::string(Want) + "\r\n", {}}};
}

// The prompts of the first cycle up to the day, the year and the time.
std::string UpToDay() { return Heading + Prompt(DayPrompt, "3"); }
std::string UpToYear() { return UpToDay() + Prompt(MonthPrompt, "2") + Prompt(YearPrompt, "2019"); }
std::string UpToTime() { return UpToYear() + Prompt(TimePrompt, "00:00:00"); }

const SessionCase SessionCases[] = {
    // Every default accepted, then n.
    {"Defaults", [] { return OneCycle("\n\n\n\nn\n", WholeHours(0)); }},
    {"DefaultsWithCarriageReturns", [] { return OneCycle("\r\n\r\n\r\n\r\nn\r\n", WholeHours(0)); }},
    {"DefaultsTyped", [] { return OneCycle("3\n2\n2019\n00:00:00\nn\n", WholeHours(0)); }},
    {"LastLineWithoutLineEnd", [] { return OneCycle("\n\n\n\nn", WholeHours(0)); }},
    {"HalfPastTen", [] { return OneCycle("\n\n\n10:30:00\nn\n", HalfPastTen()); }},
    {"HalfPastTenWithLoneCarriageReturn",
     [] { return OneCycle("\n\n\n10:\r30:00\nn\n", HalfPastTen()); }},
    {"HalfPastTenThenEndOfText", [] { return OneCycle("\n\n\n10:30:00\x1a:59\nn\n", HalfPastTen()); }},
    {"HalfPastTenWithCarriageReturns",
     [] { return OneCycle("\r\n\r\n\r\n10:30:00\r\nn\r\n", HalfPastTen()); }},
    {"LastRowRoundsUp",
     [] {
       return OneCycle("\n\n\n18:59:45\nn\n",
                       {{" 18.60", 18.0L + 59.0L / 60.0L + 45.0L / 3600.0L, nullptr}});
     }},
    {"NineteenGivesNoRows", [] { return OneCycle("\n\n\n19:00:00\nn\n", {}); }},
    // Some 2.8e26 hours: finite and late, so accepted, and no rows.
    {"HugeLateTimeGivesNoRows", [] { return OneCycle("\n\n\n1e30\nn\n", {}); }},
    {"MinusHundredHours", [] { return OneCycle("\n\n\n-100:00:00\nn\n", WholeHours(-100)); }},
    {"MinusHalfPastOne", [] { return OneCycle("\n\n\n-1:30:00\nn\n", FromMinusHalfPastOne()); }},
    // Answers: no gives o, N stays N, yes gives s, "n " a blank; all go on,
    // each offered as the next default; yn ends.
    {"RepeatAnswers",
     [] {
       Session S{"\n\n\n18:00:00\nno\n", {}};
       const std::vector<Row> Six = {{" 18.00", 18.0L, "-13.14039344"}};
       AddText(S.want, Opening + CycleHead("00:00:00"));
       AddTable(S.want, February3, Six);
       AddText(S.want, CycleTail('y'));
       // Typed answer, and the default offered for it.
       const std::pair<std::string_view, char> Next[] = {
           {"N", 'o'}, {"yes", 'N'}, {"n ", 's'}, {"yn", ' '}};
       for (const auto& [Typed, Offered] : Next) {
         S.input += "\n\n\n\n" + std::string(Typed) + "\n";
         AddText(S.want, CycleHead("18:00:00"));
         AddTable(S.want, February3, Six);
         AddText(S.want, CycleTail(Offered));
       }
       return S;
     }},
    // A rejected day rings the bell and is offered again, also on an empty
    // line; a leading blank is valid and stays in the default.
    {"RejectedDay",
     [] {
       Session S{"abc\n\n15 \n 15\n\n\n18:00:00\ny\n\n\n\n\nn\n", {}};
       AddText(S.want, Opening + Heading + Prompt(DayPrompt, "3") + std::string(Bell) +
                           Prompt(DayPrompt, "abc") + std::string(Bell) + Prompt(DayPrompt, "abc") +
                           std::string(Bell) + Prompt(DayPrompt, "15 ") + Prompt(MonthPrompt, "2") +
                           Prompt(YearPrompt, "2019") + Prompt(TimePrompt, "00:00:00"));
       AddTable(S.want, February15, {{" 18.00", 18.0L, nullptr}});
       AddText(S.want, CycleTail('y') + CycleHead("18:00:00", " 15"));
       AddTable(S.want, February15, {{" 18.00", 18.0L, nullptr}});
       AddText(S.want, CycleTail('y'));
       return S;
     }},
    // Times whose clock value is not finite or lies below -1000000 hours
    // ring the bell and are offered again.
    // (1e5000 seconds are infinite, 0e5000 is 0 times infinity, NaN;
    // -1000000:00:-1 is one second before the earliest time accepted.)
    {"TimeOutOfRange",
     [] {
       Session S{"\n\n\n1e5000\n0e5000\n-1000000:00:-1\n-1e30\n19:00:00\nn\n", {}};
       AddText(S.want, Opening + CycleHead("00:00:00"));
       for (std::string_view Rejected : {"1e5000"sv, "0e5000"sv, "-1000000:00:-1"sv, "-1e30"sv})
         AddText(S.want, std::string(Bell) + Prompt(TimePrompt, Rejected));
       AddTable(S.want, February3, {});
       AddText(S.want, CycleTail('y'));
       return S;
     }},
    // A time line of the longest length, 1 MiB: 10:30 and zeros of
    // seconds.
    {"MebibyteTimeLine",
     [] { return OneCycle("\n\n\n10:30:" + std::string(1048576 - 6, '0') + "\nn\n", HalfPastTen()); }},
    // A day line of 1 MiB, out of range: rejected, and offered whole as the
    // next default.
    {"MebibyteRejectedDay",
     [] {
       const std::string Long(1048576, '1');
       Session S{Long + "\n3\n\n\n18:00:00\nn\n", {}};
       AddText(S.want, Opening + Heading + Prompt(DayPrompt, "3") + std::string(Bell) +
                           Prompt(DayPrompt, Long) + Prompt(MonthPrompt, "2") +
                           Prompt(YearPrompt, "2019") + Prompt(TimePrompt, "00:00:00"));
       AddTable(S.want, February3, {{" 18.00", 18.0L, "-13.14039344"}});
       AddText(S.want, CycleTail('y'));
       return S;
     }},
    // The extreme 32-bit values in each date field give a normal table.
    {"LargestDay", [] { return TwoRowsOf("2147483647\n2\n2019\n", {2147483647, 2, 2019}); }},
    {"SmallestDay", [] { return TwoRowsOf("-2147483648\n2\n2019\n", {INT32_MIN, 2, 2019}); }},
    {"LargestMonth", [] { return TwoRowsOf("3\n2147483647\n2019\n", {3, 2147483647, 2019}); }},
    {"SmallestMonth", [] { return TwoRowsOf("3\n$80000000\n2019\n", {3, INT32_MIN, 2019}); }},
    {"LargestYear", [] { return TwoRowsOf("3\n2\n$7FFFFFFF\n", {3, 2, 2147483647}); }},
    {"SmallestYear", [] { return TwoRowsOf("3\n2\n-2147483648\n", {3, 2, INT32_MIN}); }},
    // End of input at a prompt ends the prompt's line and the program.
    {"EndOfInputAtDay", [] { return EndsAt("", UpToDay()); }},
    {"EndOfInputAtMonth", [] { return EndsAt("\n", UpToDay() + Prompt(MonthPrompt, "2")); }},
    {"EndOfInputAtYear", [] { return EndsAt("\n\n", UpToYear()); }},
    {"EndOfInputAtTime", [] { return EndsAt("\n\n\n", UpToTime()); }},
    {"EndOfInputAtAnswer",
     [] {
       return EndsAt("\n\n\n19:00:00\n", UpToTime() + TableHeading + "\r\n" +
                                             Prompt(AnswerPrompt, "y"));
     }},
    {"EndOfInputAtRejectedDay",
     [] { return EndsAt("x", UpToDay() + std::string(Bell) + Prompt(DayPrompt, "x")); }},
    {"EndOfInputAtRejectedTime",
     [] {
       return EndsAt("\n\n\n0e5000", UpToTime() + std::string(Bell) + Prompt(TimePrompt, "0e5000"));
     }},
    {"EndOfInputAfterLastLineWithoutLineEnd",
     [] {
       return EndsAt("\n\n\n19:00:00\ny",
                     UpToTime() + TableHeading + CycleTail('y') + UpToDay());
     }},
};

class SessionTest : public testing::TestWithParam<SessionCase> {};

TEST_P(SessionTest, WritesTranscriptAndExitsWithZero) {
  const Session c = GetParam().build();
  const RunResult r = RunSunpole(c.input);
  ExpectTranscript(r.Out, c.want);
  EXPECT_EQ(r.Err, "");
  EXPECT_TRUE(r.Exited);
  EXPECT_EQ(r.ExitCode, 0);
  if (AnotherBuildUnderTest()) {
    const RunResult Here = RunSunpole(c.input, InputKind::Typed, {}, ThisBuild());
    EXPECT_TRUE(r.Out == Here.Out) << "the output differs from this build's from byte "
                                   << FirstDifference(r.Out, Here.Out);
  }
}

INSTANTIATE_TEST_SUITE_P(Dialogue, SessionTest, testing::ValuesIn(SessionCases),
                         [](const auto& i) { return std::string(i.param.label); });

// ---------------------------------------------------------------- failures

struct FailureCase {
  const char* label;
  InputKind in;
  OutputKind out;
  const char* wantErr;
  bool checkOut;  // standard output is captured whole
  const char* wantErrLaunched = nullptr;  // where a launched program sees other input
};

const FailureCase FailureCases[] = {
    {"OutputFull", InputKind::Typed, OutputKind::DevFull,
     "sunpole: cannot write to standard output: No space left on device\r\n", false},
    {"OutputClosed", InputKind::Typed, OutputKind::Closed,
     "sunpole: cannot write to standard output: Bad file descriptor\r\n", true},
    {"InputClosed", InputKind::Closed, OutputKind::Captured,
     "sunpole: cannot read standard input: Bad file descriptor\r\n", true,
     "sunpole: cannot read standard input: Is a directory\r\n"},
    {"InputIsDirectory", InputKind::Directory, OutputKind::Captured,
     "sunpole: cannot read standard input: Is a directory\r\n", true},
};

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, ExitsWithOneAndOneErrorLine) {
  const FailureCase& c = GetParam();
  const RunResult r = RunSunpole("\n\n\n\nn\n", c.in, {c.out, 0, {}});
  EXPECT_TRUE(r.Exited) << "ended by signal " << -r.ExitCode;
  EXPECT_EQ(r.ExitCode, 1);
  EXPECT_EQ(r.Err, Launched() && c.wantErrLaunched != nullptr ? c.wantErrLaunched : c.wantErr);
  // The first prompt was shown before the read failed; a closed output
  // shows nothing.
  if (c.checkOut) {
    EXPECT_EQ(r.Out, c.out == OutputKind::Closed ? "" : Opening + Heading + Prompt(DayPrompt, "3"));
  }
}

INSTANTIATE_TEST_SUITE_P(Console, FailureTest, testing::ValuesIn(FailureCases),
                         [](const auto& i) { return std::string(i.param.label); });

// The output of a default session is read up to a byte and the pipe is then
// closed.  The program's next write fails: it ends with exit code 1 and one
// error line, and what was read is the session's output up to that byte.
class ClosedPipeTest : public testing::Test {
 protected:
  static constexpr std::string_view Input = "\n\n\n\nn\n";

  static void SetUpTestSuite() {
    Transcript Want;
    AddText(Want, Opening + CycleHead("00:00:00"));
    AddTable(Want, February3, WholeHours(0));
    AddText(Want, CycleTail('y'));
    const RunResult R = RunSunpole(Input);
    ExpectTranscript(R.Out, Want);
    ASSERT_EQ(R.ExitCode, 0);
    Whole = new std::string(R.Out);
    // Where each prompt ends: the answer to it is typed after that byte.
    const std::string Day = Opening + Heading + Prompt(DayPrompt, "3");
    const std::string Month = Day + Prompt(MonthPrompt, "2");
    const std::string Year = Month + Prompt(YearPrompt, "2019");
    const std::string Time = Year + Prompt(TimePrompt, "00:00:00");
    const std::size_t Answer = Whole->size() - 2;  // before the last empty line
    PromptEnds = new std::vector<std::size_t>{Day.size(), Month.size(), Year.size(), Time.size(),
                                              Answer};
    const std::string Tail = CycleTail('y');
    ASSERT_EQ(Whole->substr(0, Time.size()), Time);
    ASSERT_EQ(Whole->substr(Whole->size() - Tail.size()), Tail);
  }
  static void TearDownTestSuite() {
    delete Whole;
    delete PromptEnds;
  }

  static std::string* Whole;
  static std::vector<std::size_t>* PromptEnds;
};

std::string* ClosedPipeTest::Whole = nullptr;
std::vector<std::size_t>* ClosedPipeTest::PromptEnds = nullptr;

TEST_F(ClosedPipeTest, EndsWithOneAndTheOutputUpToTheCut) {
  const std::vector<std::size_t>& Ends = *PromptEnds;
  const std::size_t TableStart = Ends[3] + TableHeading.size();
  constexpr std::size_t RowBytes = 6 + 2 + 12 + 1 + 2;  // time, ": ", angle, degree, CR LF
  struct Cut {
    const char* label;
    std::size_t at;
  };
  const Cut Cuts[] = {
      {"NothingRead", 0},
      {"InTheBanner", 30},
      {"InsideTheDayPrompt", Ends[0] - 3},
      {"AfterTheDayPrompt", Ends[0]},
      {"InsideTheMonthPrompt", Ends[1] - 1},
      {"InsideTheTimePrompt", Ends[3] - 5},
      {"InsideTheTable", TableStart + 5 * RowBytes + 10},
      {"InsideTheAnswerPrompt", Ends[4] - 4},
      {"BeforeTheLastLineEnd", Ends[4]},
  };
  for (const Cut& C : Cuts) {
    SCOPED_TRACE(C.label);
    const RunResult R = RunSunpole(Input, InputKind::Typed,
                                   {OutputKind::ClosedAfter, C.at, Ends});
    EXPECT_TRUE(R.Exited) << "ended by signal " << -R.ExitCode;
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(R.Err, "sunpole: cannot write to standard output: Broken pipe\r\n");
    EXPECT_EQ(R.Out, Whole->substr(0, C.at));
  }
}

// ---------------------------------------------------------------- arguments

// The program under test with Arguments after its name.
ProgramUnderTest WithArguments(const std::vector<std::string>& Arguments) {
  return sunpole::tests::WithArguments(TheProgram(), Arguments);
}

// A default session is typed in each case: an argument the program answers
// must not start the dialogue, so none of its bytes may appear.
constexpr std::string_view DefaultSession = "\n\n\n\nn\n";

// --help and -h: the usage on standard output, LF line ends (this is no
// dialogue line), nothing on standard error, exit code 0.
class HelpTest : public testing::TestWithParam<const char*> {};

TEST_P(HelpTest, PrintsUsageAndExitsWithZero) {
  const RunResult R = RunSunpole(DefaultSession, InputKind::Typed, {}, WithArguments({GetParam()}));
  EXPECT_TRUE(R.Exited);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.Out.rfind("Usage: sunpole\n", 0), 0u) << R.Out;
  for (std::string_view Named : {"--help"sv, "--version"sv, "-h"sv, "sunpole-ephemeris"sv})
    EXPECT_NE(R.Out.find(Named), std::string::npos) << Named << " is not in the usage";
  EXPECT_EQ(R.Out.find('\r'), std::string::npos);
  EXPECT_EQ(R.Out.find("Calculation"), std::string::npos) << "the dialogue started";
  ASSERT_FALSE(R.Out.empty());
  EXPECT_EQ(R.Out.back(), '\n');
  // Short enough for a terminal: every line within 80 columns.
  std::size_t Start = 0;
  for (std::size_t End; (End = R.Out.find('\n', Start)) != std::string::npos; Start = End + 1)
    EXPECT_LE(End - Start, 80u) << R.Out.substr(Start, End - Start);
}

INSTANTIATE_TEST_SUITE_P(Arguments, HelpTest, testing::Values("--help", "-h"),
                         [](const auto& i) { return i.index == 0 ? "Long" : "Short"; });

struct ArgumentCase {
  const char* label;
  std::vector<std::string> arguments;
  const char* wantOut;
  const char* wantErr;
  int wantCode;
};

const ArgumentCase ArgumentCases[] = {
    {"Version", {"--version"}, "sunpole " SUNPOLE_VERSION "\n", "", 0},
    {"UnknownLongOption", {"--verbose"}, "", "sunpole: --verbose: unknown option (see --help)\n", 2},
    {"UnknownShortOption", {"-v"}, "", "sunpole: -v: unknown option (see --help)\n", 2},
    // A help option with a value attached is not the option.
    {"HelpWithValue", {"--help=yes"}, "", "sunpole: --help=yes: unknown option (see --help)\n", 2},
    {"VersionInCapitals", {"--VERSION"}, "", "sunpole: --VERSION: unknown option (see --help)\n",
     2},
    {"DoubleDash", {"--"}, "", "sunpole: --: unknown option (see --help)\n", 2},
    {"Date", {"2019-02-03"}, "", "sunpole: 2019-02-03: unexpected argument (see --help)\n", 2},
    {"LoneMinus", {"-"}, "", "sunpole: -: unexpected argument (see --help)\n", 2},
    {"Empty", {""}, "", "sunpole: '': unexpected argument (see --help)\n", 2},
    // A control byte of the argument is shown as '?', so that the line
    // stays one line and sends the terminal nothing.
    {"ControlBytes", {"a\nb\x1b[31m"}, "", "sunpole: a?b?[31m: unexpected argument (see --help)\n", 2},
    // One argument at most: the second is named, even after --help.
    {"HelpThenMore", {"--help", "x"}, "", "sunpole: x: unexpected argument (see --help)\n", 2},
    {"VersionTwice", {"--version", "--version"}, "",
     "sunpole: --version: unexpected argument (see --help)\n", 2},
    {"WordThenHelp", {"now", "--help"}, "", "sunpole: now: unexpected argument (see --help)\n", 2},
};

class ArgumentTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentTest, AnswersWithoutTheDialogue) {
  const ArgumentCase& c = GetParam();
  const RunResult R = RunSunpole(DefaultSession, InputKind::Typed, {}, WithArguments(c.arguments));
  EXPECT_TRUE(R.Exited);
  EXPECT_EQ(R.ExitCode, c.wantCode);
  EXPECT_EQ(R.Out, c.wantOut);
  EXPECT_EQ(R.Err, c.wantErr);
}

INSTANTIATE_TEST_SUITE_P(Arguments, ArgumentTest, testing::ValuesIn(ArgumentCases),
                         [](const auto& i) { return std::string(i.param.label); });

// The usage or the version to a full or closed standard output: exit code 1
// and one line, as for the dialogue's own output.
TEST(ArgumentOutputTest, FailedWriteExitsWithOneAndOneLine) {
  for (const char* Argument : {"--help", "--version"}) {
    SCOPED_TRACE(Argument);
    const RunResult Full = RunSunpole("", InputKind::Typed, {OutputKind::DevFull, 0, {}},
                                      WithArguments({Argument}));
    EXPECT_EQ(Full.ExitCode, 1);
    EXPECT_EQ(Full.Err, "sunpole: cannot write to standard output: No space left on device\n");
    const RunResult Closed = RunSunpole("", InputKind::Typed, {OutputKind::Closed, 0, {}},
                                        WithArguments({Argument}));
    EXPECT_EQ(Closed.ExitCode, 1);
    EXPECT_EQ(Closed.Err, "sunpole: cannot write to standard output: Bad file descriptor\n");
  }
}

// ---------------------------------------------------------------- terminal

// Runs this build with Input typed on a pipe and standard output on a
// pseudo-terminal in raw mode (no CR added before a LF), in the environment
// Environment; collects what reaches the terminal.
RunResult RunOnTerminal(std::string_view Input, const std::vector<std::string>& Environment) {
  const ProgramUnderTest Program{ThisBuild().Command, Environment};
  OutputPlan Plan;
  Plan.Kind = OutputKind::Terminal;
  return RunProgram(Program, Input, InputKind::Typed, Plan);
}

// The bytes of Text with each byte 248 replaced by Sign.
std::string WithDegreeSign(const std::string& Text, std::string_view Sign) {
  std::string Result;
  for (const char C : Text) {
    if (C == '\xF8') Result += Sign;
    else Result += C;
  }
  return Result;
}

struct TerminalCase {
  const char* label;
  std::vector<std::string> environment;
  bool utf8;  // the degree sign is C2 B0, else the byte 248
};

// LC_ALL overrides LC_CTYPE, which overrides LANG; a locale that is not
// installed leaves the C locale, and so the byte 248.
const TerminalCase TerminalCases[] = {
    {"LangUtf8", {"LANG=C.UTF-8"}, true},
    {"LcAllUtf8", {"LC_ALL=C.UTF-8"}, true},
    {"LcCtypeUtf8", {"LC_CTYPE=C.UTF-8"}, true},
    {"LcAllUtf8OverLangC", {"LANG=C", "LC_ALL=C.UTF-8"}, true},
    {"LangC", {"LANG=C"}, false},
    {"LcAllC", {"LC_ALL=C"}, false},
    {"LcAllCOverLangUtf8", {"LANG=C.UTF-8", "LC_ALL=C"}, false},
    {"LcAllPosix", {"LC_ALL=POSIX"}, false},
    {"NoLocale", {}, false},
    {"LocaleNotInstalled", {"LC_ALL=xx_XX.UTF-8"}, false},
};

class TerminalTest : public testing::TestWithParam<TerminalCase> {};

// The default session on a terminal: the same bytes as in a pipe, but for
// the degree sign, which is the UTF-8 one under a UTF-8 locale.  The
// numbers do not change with the locale.
TEST_P(TerminalTest, WritesTheDegreeSignOfTheLocale) {
  if (AnotherBuildUnderTest()) GTEST_SKIP() << "the pseudo-terminal is this build's";
  const TerminalCase& c = GetParam();
  Transcript Want;
  AddText(Want, Opening + CycleHead("00:00:00"));
  AddTable(Want, February3, WholeHours(0));
  AddText(Want, CycleTail('y'));
  const RunResult Piped = RunSunpole(DefaultSession, InputKind::Typed, {}, ThisBuild());
  ExpectTranscript(Piped.Out, Want);

  const RunResult R = RunOnTerminal(DefaultSession, c.environment);
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "");
  const std::string WantOut = WithDegreeSign(Piped.Out, c.utf8 ? Utf8DegreeSign : OemDegreeSign);
  EXPECT_TRUE(R.Out == WantOut) << "the output differs from byte "
                                << FirstDifference(R.Out, WantOut);
  // 19 rows, each ending in the expected sign and CR LF.
  const std::string RowEnd = std::string(c.utf8 ? Utf8DegreeSign : OemDegreeSign) + "\r\n";
  std::size_t Rows = 0;
  for (std::size_t At = R.Out.find(RowEnd); At != std::string::npos; At = R.Out.find(RowEnd, At + 1))
    ++Rows;
  EXPECT_EQ(Rows, 19u);
}

INSTANTIATE_TEST_SUITE_P(DegreeSign, TerminalTest, testing::ValuesIn(TerminalCases),
                         [](const auto& i) { return std::string(i.param.label); });

// Not a terminal: a pipe under a UTF-8 locale keeps the byte 248.
TEST(PipeDegreeSignTest, KeepsByte248UnderUtf8Locale) {
  ProgramUnderTest Program = ThisBuild();
  Program.Environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  const RunResult Utf8 = RunSunpole(DefaultSession, InputKind::Typed, {}, Program);
  const RunResult Plain = RunSunpole(DefaultSession, InputKind::Typed, {}, ThisBuild());
  EXPECT_EQ(Utf8.ExitCode, 0);
  EXPECT_TRUE(Utf8.Out == Plain.Out);
  EXPECT_EQ(Utf8.Out.find(Utf8DegreeSign), std::string::npos);
  EXPECT_EQ(std::count(Utf8.Out.begin(), Utf8.Out.end(), '\xF8'), 19);
}

// ---------------------------------------------------------------- builds

// Another build under test (sunpole.exe under Wine) against this one: the
// same input, and every output byte and the exit code must be the same.
// Without another build there is nothing to compare, and these tests are
// skipped.
void ExpectSameAsThisBuild(const std::string& Input) {
  if (!AnotherBuildUnderTest()) GTEST_SKIP() << "no other build of the program under test";
  const RunResult There = RunSunpole(Input);
  const RunResult Here = RunSunpole(Input, InputKind::Typed, {}, ThisBuild());
  EXPECT_EQ(Here.ExitCode, 0);
  ExpectSameRun(There, Here);
}

// Cycles of typed dates and times from a fixed-seed generator: years of the
// present era, of the whole span -4712 to 3000, of a million years either
// way and within a thousand of the 32-bit limits; times from -1 h to 18 h
// with whole and decimal seconds.  Answered y, the last n.
std::string RandomCycles(int Count) {
  uint64_t State = 20261216;
  const auto Next = [&State](uint64_t Range) {
    return static_cast<int64_t>(RandomBelow(State, Range));
  };
  std::string Input;
  for (int K = 0; K < Count; ++K) {
    int64_t Year = 0;
    switch (Next(4)) {
      case 0: Year = 1800 + Next(400); break;
      case 1: Year = -4712 + Next(7713); break;
      case 2: Year = -1000000 + Next(2000001); break;
      default: Year = Next(2) != 0 ? INT32_MAX - Next(1000) : INT32_MIN + Next(1000); break;
    }
    Input += std::to_string(1 + Next(31)) + "\n" + std::to_string(1 + Next(12)) + "\n" +
             std::to_string(Year) + "\n" + std::to_string(Next(20) - 1) + ":" +
             std::to_string(Next(60)) + ":" + std::to_string(Next(60)) +
             (Next(2) != 0 ? "." + std::to_string(Next(1000)) : "") + "\n" +
             (K + 1 < Count ? "y\n" : "n\n");
  }
  return Input;
}

// 25 January (month 31) of the year -2^31 from 02:57:42 UT: in the row of
// 6.58 the Sun theory takes sin M3 of the argument with the 80-bit pattern
// C000:928D189CB5E0FA52, whose exact value lies 1.1e-3 units in the last
// place from a midpoint, and the Venus terms multiply it by T^2 ~ 4.6e14;
// the exact evaluation in extended precision prints -37.01934073 there,
// and its neighbour if that sine is rounded the other way.  The other rows
// are checked against PositionAngleAt like every far date's.
TEST(FarYearSession, PrintsTheCorrectlyRoundedSineInTheSixFiftyEightRow) {
  const CalendarDate Date = {25, 31, INT32_MIN};
  Transcript Want;
  AddText(Want, Opening + CycleHead("00:00:00") + TableHeading);
  // The rows' loop values: the clock value (2.57 and 42/6000) plus one,
  // then one more for each row.
  long double Loop = ParseClockTime("02:57:42") + 1.0L;
  for (int Hour = 2; Hour <= 18; ++Hour, Loop = Loop + 1.0L) {
    char Time[16];
    std::snprintf(Time, sizeof Time, "%3d.58: ", Hour);
    Want.Text += Time;
    if (Hour == 6) {
      Want.Text += AngleField("-37.01934073");
    } else {
      const long double P = PositionAngleAt(JulianDateOf(Date, Loop));
      Want.Angles.push_back({Want.Text.size(), P / 3.1415926535897932L * 180.0L});
      Want.Text += std::string(12, Unknown);
    }
    Want.Text += "\xF8\r\n";
  }
  AddText(Want, CycleTail('y'));
  const RunResult R = RunSunpole("25\n0x1F\n$80000000\n02:57:42\nn\n");
  ExpectTranscript(R.Out, Want);
  EXPECT_EQ(R.Err, "");
  EXPECT_TRUE(R.Exited);
  EXPECT_EQ(R.ExitCode, 0);
}

TEST(AnotherBuild, WritesTheSameTwoThousandTables) { ExpectSameAsThisBuild(RandomCycles(2000)); }

// A million rows: 3 February 2019 from -1000000 h on.
TEST(AnotherBuild, WritesTheSameMillionRowTable) {
  ExpectSameAsThisBuild("3\n2\n2019\n-1000000:00:00\nn\n");
}

}  // namespace
