// sunpole-ephemeris reading its instants from standard input ("-"):
// comments, blank lines, line ends, the line limit, a header and a
// byte-order mark, bad lines after good ones, and rows written as their
// lines arrive, in memory through RunTool and through the real program
// and pipelines.

#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/memory_streams.h"
#include "tests/support/process.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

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
  std::string wantErr;
};

std::vector<InputErrorCase> InputErrorCases() {
  const std::string Long4096(4096, '1');
  return {
      {"AfterTheRowsBeforeIt", "2019-02-03\n# next\n\n2019-02-30\n2019-02-03\n", TsvHeader + February3Row,
       "sunpole-ephemeris: -: line 4: \"2019-02-30\": February 2019 has no day 30\n"},
      {"FirstLineLeavesNoHeader", "2019-02-30\n", "",
       "sunpole-ephemeris: -: line 1: \"2019-02-30\": February 2019 has no day 30\n"},
      {"AfterCommentsLeavesNoHeader", "# log\n\ninstant\n2019-13-01\n", "",
       "sunpole-ephemeris: -: line 4: \"2019-13-01\": there is no month 13\n"},
      {"Overlong", "2019-02-03\n" + std::string(5000, '1') + "\n", TsvHeader + February3Row,
       "sunpole-ephemeris: -: line 2: longer than 4096 bytes\n"},
      // 4096 bytes are a line (not an instant); 4097 are too long, with or
      // without a line feed after them, and a carriage return counts.
      {"At4096BytesALine", Long4096 + "\n", "",
       "sunpole-ephemeris: -: line 1: \"" + std::string(40, '1') + "\"...: not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
       "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
      {"At4097Bytes", Long4096 + "1\n", "", "sunpole-ephemeris: -: line 1: longer than 4096 bytes\n"},
      {"At4097BytesWithoutLineFeed", Long4096 + "1", "", "sunpole-ephemeris: -: line 1: longer than 4096 bytes\n"},
      {"CarriageReturnCounts", Long4096 + "\r\n", "", "sunpole-ephemeris: -: line 1: longer than 4096 bytes\n"},
      // A byte-order mark only at the start of the input; elsewhere it is
      // shown, as it is invisible on a terminal.
      {"ByteOrderMarkOnALaterLine", "2019-02-03\n\xEF\xBB\xBF" "2019-02-03\n", TsvHeader + February3Row,
       "sunpole-ephemeris: -: line 2: \"<U+FEFF>2019-02-03\": not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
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
  EXPECT_EQ(R.Err, "sunpole-ephemeris: -: line 1: longer than 4096 bytes\n");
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
  EXPECT_EQ(R.Err, "sunpole-ephemeris: -: line 1: longer than 4096 bytes\n");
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
  EXPECT_EQ(R.Err, "sunpole-ephemeris: -: line 1: \"2019-02-30\": February 2019 has no day 30\n");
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

}  // namespace
