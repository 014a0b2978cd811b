#include "ephemeris_tool/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

struct WantedCase {
  const char* label;
  uint64_t rows;
  bool errorTerminal, outputTerminal, want;
};

// clang-format off
constexpr WantedCase WantedCases[] = {
  {"LongRangeToAFile",        1000001, true,  false, true},
  {"ExactlyAMillionRows",     1000000, true,  false, false},
  {"ErrorNotATerminal",       5000000, false, false, false},
  {"OutputOnTheTerminalToo",  5000000, true,  true,  false},
  {"NeitherTerminal",         5000000, false, true,  false},
};
// clang-format on

class ProgressWantedTest : public testing::TestWithParam<WantedCase> {};

TEST_P(ProgressWantedTest, OnlyForLongRangesFromATerminalToAFile) {
  const WantedCase& c = GetParam();
  EXPECT_EQ(ProgressWanted(c.rows, c.errorTerminal, c.outputTerminal), c.want);
}

INSTANTIATE_TEST_SUITE_P(Rules, ProgressWantedTest, testing::ValuesIn(WantedCases), LabelOf<WantedCase>);

struct TextCase {
  const char* label;
  uint64_t done, total;
  double elapsed;
  const char* want;
};

// clang-format off
const TextCase TextCases[] = {
  {"Start",         0,       2000000, 0.0,  "0/2000000 rows"},
  {"NoTimeYet",     1024,    2000000, 0.0,  "1024/2000000 rows"},
  // 500000 rows in 5 s: 100000 rows/s, 1500000 left take 15 s.
  {"Seconds",       500000,  2000000, 5.0,  "500000/2000000 rows, 100000 rows/s, 0:15 left"},
  // 150000 rows/s, 8.5e6 rows take 56.67 s, shown as 57.
  {"RoundsUp",      1500000, 10000000, 10.0, "1500000/10000000 rows, 150000 rows/s, 0:57 left"},
  // 1000 rows/s, 3599000 left: 59 min 59 s; 3600000 left: 1 h.
  {"Minutes",       1000,    3600000, 1.0,  "1000/3600000 rows, 1000 rows/s, 59:59 left"},
  {"Hours",         1000,    3601000, 1.0,  "1000/3601000 rows, 1000 rows/s, 1:00:00 left"},
  {"Done",          2000000, 2000000, 20.0, "2000000/2000000 rows, 100000 rows/s, 0:00 left"},
  // 10^6 rows in 10^-6 s is 10^12 rows/s; in 10^-30 s it would be 10^36,
  // beyond 64 bits, and is shown as 2^53.
  {"FastRate",      1000000, 3000000, 1e-6, "1000000/3000000 rows, 1000000000000 rows/s, 0:01 left"},
  {"RateBeyond64Bits", 1000000, 3000000, 1e-30, "1000000/3000000 rows, 9007199254740992 rows/s, 0:01 left"},
};
// clang-format on

class ProgressTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ProgressTextTest, RowsRateAndTimeLeft) {
  const TextCase& c = GetParam();
  EXPECT_EQ(ProgressText(c.done, c.total, c.elapsed), c.want);
}

INSTANTIATE_TEST_SUITE_P(Texts, ProgressTextTest, testing::ValuesIn(TextCases), LabelOf<TextCase>);

// Drawn at most every quarter second on the injected clock, each time over
// the line before, and erased at the end.
TEST(ProgressLine, RedrawnAtMostFourTimesASecondAndErased) {
  ProgressState S = StartProgress(2000000, 100.0);
  std::string Out;
  EXPECT_FALSE(UpdateProgress(S, 1024, 100.1, Out));
  EXPECT_FALSE(UpdateProgress(S, 2048, 100.2499, Out));
  EXPECT_EQ(Out, "");
  EXPECT_TRUE(UpdateProgress(S, 500000, 105.0, Out));
  EXPECT_EQ(Out, "\r500000/2000000 rows, 100000 rows/s, 0:15 left");
  Out.clear();
  EXPECT_FALSE(UpdateProgress(S, 510000, 105.2, Out));
  EXPECT_TRUE(UpdateProgress(S, 525000, 105.25, Out));
  Out.clear();
  // 2000000 rows in 5.5 s, 363636 rows/s.
  EXPECT_TRUE(UpdateProgress(S, 2000000, 105.5, Out));
  const std::string Line = "2000000/2000000 rows, 363636 rows/s, 0:00 left";
  EXPECT_EQ(Out, "\r" + Line);
  Out.clear();
  EndProgress(S, Out);
  EXPECT_EQ(Out, "\r" + std::string(Line.size(), ' ') + "\r");
  Out.clear();
  EndProgress(S, Out);
  EXPECT_EQ(Out, "");
}

TEST(ProgressLine, ShorterLineCoversTheLongerOne) {
  // One row in 10^6 s leaves some 10^14 s; the next line is shorter.
  const std::string First = ProgressText(1, 100000000, 1000000.0);
  const std::string Second = ProgressText(99999999, 100000000, 2000000.0);
  ASSERT_GT(First.size(), Second.size());
  ProgressState S = StartProgress(100000000, 0.0);
  std::string Out;
  ASSERT_TRUE(UpdateProgress(S, 1, 1000000.0, Out));
  EXPECT_EQ(Out, "\r" + First);
  Out.clear();
  ASSERT_TRUE(UpdateProgress(S, 99999999, 2000000.0, Out));
  EXPECT_EQ(Out, "\r" + Second + std::string(First.size() - Second.size(), ' '));
  Out.clear();
  EndProgress(S, Out);
  EXPECT_EQ(Out, "\r" + std::string(First.size(), ' ') + "\r");
}

TEST(ProgressLine, NothingToEraseWhenNeverDrawn) {
  ProgressState S = StartProgress(2000000, 0.0);
  std::string Out;
  EndProgress(S, Out);
  EXPECT_EQ(Out, "");
}

}  // namespace
