// The command's lines and files end to end, through the real program: the
// error lines and exit codes of every mode, the measurement lines as meant
// or refused, the comma-separated form, and the longitudes.

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

using namespace sunpole::tests;

namespace {

const BuildsUnderTest& Builds() {
  static const BuildsUnderTest B = FindBuilds(SUNPOLE_EPHEMERIS_BINARY, "SUNPOLE_EPHEMERIS_PROGRAM");
  return B;
}

RunResult Execute(const std::vector<std::string>& Args, std::string_view Input = {}) {
  OutputPlan Plan;
  Plan.QuietSeconds = 120;
  return RunProgram(WithArguments(Builds().UnderTest, Args), Input, InputKind::Typed, Plan);
}

// A bash command line with the program as $0, in a folder of fixtures:
// spots.txt (a bad second line), marks.txt (a bad second line) and the
// folder dir.
RunResult Shell(const std::string& Script, std::string_view Input = {}) {
  OutputPlan Plan;
  Plan.QuietSeconds = 120;
  const std::vector<std::string> Args = {"-c", Script, Builds().UnderTest.Command.back()};
  return RunProgram(WithArguments(ProgramUnderTest{{"/bin/bash"}, {}}, Args), Input, InputKind::Typed, Plan);
}

const char* const Fixtures =
    "set -e; cd \"$(mktemp -d)\"; mkdir dir; "
    "printf '2019-02-03T10:30 0.1 0.2\\n2019-02-03T10:30 0.9 0.9 big\\n' > spots.txt; "
    "printf '12 140\\n95 10\\n' > marks.txt; set +e; ";

const char* const NotAnInstant =
    "not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS[.fraction], with an "
    "optional Z or UTC offset such as +05:30";

struct ErrorCase {
  const char* label;
  std::string script;  // after the fixtures; "$0" is the program
  std::string input;
  std::string wantErr;
  int wantCode;
  std::string goodScript;  // the run whose output comes before the error
                           // (empty: no output)
};

const std::string Prefix = "sunpole-ephemeris: ";

std::vector<ErrorCase> ErrorCases() {
  return {
      // Bad lines: SOURCE: line N: the text quoted: the problem; exit 2.
      {"InstantsSecondLine", "\"$0\" -", "2019-02-03\n2019-02-3x\n",
       Prefix + "-: line 2: \"2019-02-3x\": " + NotAnInstant + "\n", 2, "echo 2019-02-03 | \"$0\" -"},
      {"InstantsNoBreakSpace", "\"$0\" -", "2019-02-03\xC2\xA0" "10:30\n",
       Prefix + "-: line 1: \"2019-02-03<U+00A0>10:30\": " + NotAnInstant + "\n", 2, ""},
      {"InstantsNotUtf8", "\"$0\" -", "2019-02-03\xE9\n", Prefix + "-: line 1: \"2019-02-03?\": not UTF-8 text\n", 2, ""},
      {"LocateFileLine", "\"$0\" --locate spots.txt", "",
       Prefix + "spots.txt: line 2: \"2019-02-03T10:30 0.9 0.9 big\": outside the disc (1.2728 radii from the "
                "centre; up to 1.01 is taken as on the limb)\n",
       2, "head -1 spots.txt | \"$0\" --locate -"},
      {"LocateStandardInputLine", "\"$0\" --locate - < spots.txt", "",
       Prefix + "-: line 2: \"2019-02-03T10:30 0.9 0.9 big\": outside the disc (1.2728 radii from the "
                "centre; up to 1.01 is taken as on the limb)\n",
       2, "head -1 spots.txt | \"$0\" --locate -"},
      {"MarksFileLine", "\"$0\" --disk 2019-02-03 --marks marks.txt", "",
       Prefix + "marks.txt: line 2: \"95 10\": the latitude must lie between -90 and 90 degrees\n", 2, ""},
      {"MarksStandardInputLine", "\"$0\" --disk 2019-02-03 --marks - < marks.txt", "",
       Prefix + "-: line 2: \"95 10\": the latitude must lie between -90 and 90 degrees\n", 2, ""},
      {"LocateOverlong", "\"$0\" --locate -", "2019-02-03T10:30 0 0 " + std::string(5000, 'x') + "\n",
       Prefix + "-: line 1: longer than 4096 bytes\n", 2, ""},
      {"MarksOverlong", "\"$0\" --disk 2019-02-03 --marks -", "1 2\n1 2 " + std::string(5000, 'x'),
       Prefix + "-: line 2: longer than 4096 bytes\n", 2, ""},
      // Files that cannot be opened, read or written: OPTION FILE: cannot
      // VERB: REASON; exit 1.
      {"LocateMissingFile", "\"$0\" --locate nofile.txt", "",
       Prefix + "--locate nofile.txt: cannot open: No such file or directory\n", 1, ""},
      {"MarksMissingFile", "\"$0\" --disk 2019-02-03 --marks nofile.txt", "",
       Prefix + "--marks nofile.txt: cannot open: No such file or directory\n", 1, ""},
      {"LocateDirectory", "\"$0\" --locate dir", "", Prefix + "--locate dir: cannot read: Is a directory\n", 1, ""},
      {"MarksDirectory", "\"$0\" --disk 2019-02-03 --marks dir", "",
       Prefix + "--marks dir: cannot read: Is a directory\n", 1, ""},
      {"InstantsClosedInput", "\"$0\" - <&-", "", Prefix + "-: cannot read: Bad file descriptor\n", 1, ""},
      {"LocateClosedInput", "\"$0\" --locate - <&-", "", Prefix + "--locate -: cannot read: Bad file descriptor\n", 1,
       ""},
      {"MarksClosedInput", "\"$0\" --disk 2019-02-03 --marks - <&-", "",
       Prefix + "--marks -: cannot read: Bad file descriptor\n", 1, ""},
      {"OutputMissingFolder", "\"$0\" 2019-02-03 -o nofolder/rows.tsv", "",
       Prefix + "-o nofolder/rows.tsv: cannot write: No such file or directory\n", 1, ""},
      {"OutputAsTyped", "\"$0\" --rotations --from 2019-01-01 --to 2019-03-01 --output=nofolder/r.tsv", "",
       Prefix + "--output nofolder/r.tsv: cannot write: No such file or directory\n", 1, ""},
      {"OutputFull", "\"$0\" --locate spots.txt > /dev/full", "",
       Prefix + "standard output: cannot write: No space left on device\n", 1, ""},
      // Values: the option named, exit 2.
      {"DecimalsGivenAnInstant", "\"$0\" --decimals 2026-12-17", "",
       Prefix + "--decimals 2026-12-17: must be a whole number from 0 to 12\n", 2, ""},
      {"CmpBeyond720", "\"$0\" --cmp 1e30 --from 2019-01-01 --to 2019-03-01", "",
       Prefix + "--cmp 1e30: the longitude must lie between -720 and 720 degrees\n", 2, ""},
      {"MarkBeyond720", "\"$0\" --disk 2019-02-03 --mark 10,720.5", "",
       Prefix + "--mark 10,720.5: the longitude must lie between -720 and 720 degrees\n", 2, ""},
      {"MarksLineBeyond720", "\"$0\" --disk 2019-02-03 --marks -", "10 -721\n",
       Prefix + "-: line 1: \"10 -721\": the longitude must lie between -720 and 720 degrees\n", 2, ""},
      {"WhereBeyond720", "\"$0\" --where 10,800 2019-02-03", "",
       Prefix + "--where 10,800: the longitude must lie between -720 and 720 degrees\n", 2, ""},
      {"WhereCmdBeyond720", "\"$0\" --where-cmd 10,-1e30 2019-02-03", "",
       Prefix + "--where-cmd 10,-1e30: the longitude must lie between -720 and 720 degrees\n", 2, ""},
      // Measurements read as meant or refused.
      {"DateWithoutTime", "\"$0\" --locate -", "2019-02-03 0.1 0.2\n",
       Prefix + "-: line 1: \"2019-02-03\": the instant has no time of day (L0 moves 0.55 degrees an hour): "
                "write it as YYYY-MM-DDTHH:MM\n",
       2, ""},
      {"DialogueTimeForm", "\"$0\" --locate -", "2026-12-17 10.00 12 5 2 lab\n",
       Prefix + "-: line 1: \"2026-12-17\": the instant has no time of day (L0 moves 0.55 degrees an hour); "
                "\"10.00\" is the hh.mm form of the dialogue: write 2026-12-17T10:00\n",
       2, ""},
      {"HugeCoordinate", "\"$0\" --locate -", "2019-02-03T10:30 1e400 0\n",
       Prefix + "-: line 1: \"2019-02-03T10:30 1e400 0\": out of range: more than 1000000 radii from the centre\n", 2,
       ""},
      {"HugerCoordinate", "\"$0\" --locate - --polar", "2019-02-03T10:30 1e4000 10\n",
       Prefix + "-: line 1: \"2019-02-03T10:30 1e4000 10\": out of range: more than 1000000 radii from the centre\n",
       2, ""},
      {"JustBeyondTheMargin", "\"$0\" --locate -", "2019-02-03T10:30 0.6 0.8124655\n",
       Prefix + "-: line 1: \"2019-02-03T10:30 0.6 0.8124655\": outside the disc (1.0100001 radii from the centre; "
                "up to 1.01 is taken as on the limb)\n",
       2, ""},
      {"CsvQuoteNotClosed", "\"$0\" --locate -", "2019-02-03T10:30,0.1,0.2,,\"AR 1\n",
       Prefix + "-: line 1: \"\"AR 1\": the quoted field has no closing quote\n", 2, ""},
  };
}

class LineErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(LineErrorTest, OneLineInOneFormAndItsExitCode) {
  if (Builds().Launched) GTEST_SKIP() << "run on Linux";
  const ErrorCase& c = GetParam();
  const RunResult R = Shell(Fixtures + c.script, c.input);
  EXPECT_EQ(R.Err, c.wantErr);
  EXPECT_EQ(R.ExitCode, c.wantCode);
  const std::string WantOut = c.goodScript.empty() ? std::string() : Shell(Fixtures + c.goodScript).Out;
  EXPECT_EQ(R.Out, WantOut);
}

INSTANTIATE_TEST_SUITE_P(Modes, LineErrorTest, testing::ValuesIn(ErrorCases()),
                         [](const auto& i) { return std::string(i.param.label); });

// -o on a file that cannot take it (/proc/version): the file's own reason,
// or, where the file may be written (as root), that no file can be made
// beside it; never only "No such file".
TEST(Output, UnwritableFileGivesTheRealReason) {
  if (Builds().Launched) GTEST_SKIP() << "run on Linux";
  const RunResult R = Execute({"2019-02-03", "-o", "/proc/version"});
  const std::string Want = access("/proc/version", W_OK) != 0
                               ? Prefix + "-o /proc/version: cannot write: " + std::strerror(EACCES) + "\n"
                               : Prefix + "-o /proc/version: cannot write: no new file can be made beside it: " +
                                     std::strerror(ENOENT) + "\n";
  EXPECT_EQ(R.Err, Want);
  EXPECT_EQ(R.ExitCode, 1);
}

// A spot drawn a hair outside the limb is on the limb, with a warning
// naming its line; exit 0.  Radius 0.996 puts 0.6 0.8 1/0.996 = 1.0040
// radii out: the row of the same place measured on the limb.
TEST(Limb, HairOutsideIsTakenAsOnTheLimbWithAWarning) {
  const RunResult Out = Execute({"--locate", "-", "--radius", "0.996"}, "# a\n2019-02-03T10:30 0.6 0.8 lab\n");
  const RunResult On = Execute({"--locate", "-"}, "2019-02-03T10:30 0.6 0.8 lab\n");
  EXPECT_EQ(Out.Out, On.Out);
  EXPECT_EQ(Out.Err, Prefix + "-: line 2: warning: \"2019-02-03T10:30 0.6 0.8 lab\": 1.0040 radii from the "
                              "centre, taken as on the limb\n");
  EXPECT_EQ(Out.ExitCode, 0);
  EXPECT_EQ(On.Err, "");
}

// An area near the limb (mu below 0.1) is corrected with a warning; one
// nearer the centre without.
TEST(Limb, AreaNearTheLimbIsWarnedAbout) {
  const RunResult Near = Execute({"--locate", "-"}, "2019-02-03T10:30 0.999 0 0.0001\n2019-02-03T10:30 0.5 0 0.0001\n");
  EXPECT_EQ(Near.ExitCode, 0);
  EXPECT_EQ(Near.Err.rfind(Prefix + "-: line 1: warning: \"2019-02-03T10:30 0.999 0 0.0001\": AREA corrected for "
                                    "foreshortening at mu 0.",
                           0),
            0u)
      << Near.Err;
  EXPECT_EQ(Near.Err.find("line 2"), std::string::npos) << Near.Err;
  EXPECT_EQ(std::count(Near.Err.begin(), Near.Err.end(), '\n'), 1);
}

// A spreadsheet's export: commas, a header of column names or none, a
// quoted label with a comma, an empty area, a date and a time in two
// columns, CR LF: the rows of the same measurements blank-separated.
TEST(CommaSeparated, ReadAsTheBlankForm) {
  const std::string Blanks = "2019-02-03T10:30 0.1 0.2 - AR 1, p\n2019-02-03 10:30 -0.3 0.2 0.05 q\n";
  const RunResult Want = Execute({"--locate", "-", "--format", "csv"}, Blanks);
  ASSERT_EQ(Want.ExitCode, 0) << Want.Err;
  for (const std::string Csv : {
           "instant,x,y,area,label\r\n2019-02-03T10:30,0.1,0.2,,\"AR 1, p\"\r\n2019-02-03,10:30,-0.3,0.2,0.05,q\r\n",
           "2019-02-03T10:30, 0.1, 0.2, , \"AR 1, p\"\n2019-02-03,10:30,-0.3,0.2,0.05,q,,\n",
           "\xEF\xBB\xBF\"date\",\"x\",\"y\"\n# c\n2019-02-03T10:30,0.1,0.2,-,\"AR 1, p\"\n2019-02-03 10:30,-0.3,0.2,0.05,q\n",
       }) {
    const RunResult R = Execute({"--locate", "-", "--format", "csv"}, Csv);
    EXPECT_EQ(R.Out, Want.Out) << Csv;
    EXPECT_EQ(R.Err, "") << Csv;
    EXPECT_EQ(R.ExitCode, 0) << Csv;
  }
}

// Longitudes within 720 degrees are reduced exactly: the rows of L + 360
// are those of L.
TEST(Longitudes, ReducedExactlyWithin720) {
  const RunResult Cmp10 = Execute({"--cmp", "10", "--from", "2019-01-01", "--to", "2019-06-01"});
  const RunResult Cmp370 = Execute({"--cmp", "370", "--from", "2019-01-01", "--to", "2019-06-01"});
  ASSERT_EQ(Cmp10.ExitCode, 0) << Cmp10.Err;
  EXPECT_EQ(Cmp370.Out, Cmp10.Out);
  EXPECT_EQ(Cmp370.ExitCode, 0);
  const RunResult Where = Execute({"--where", "12.5,-347.5", "2019-02-03T10:30"});
  const RunResult Reduced = Execute({"--where", "12.5,-347.5", "2019-02-03T10:30"});
  EXPECT_EQ(Execute({"--where", "12.5,372.5", "2019-02-03T10:30"}).Out,
            Execute({"--where", "12.5,12.5", "2019-02-03T10:30"}).Out);
  EXPECT_EQ(Where.Out, Reduced.Out);
}

}  // namespace
