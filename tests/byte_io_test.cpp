// WriteAll against sinks that take their bytes in pieces, are interrupted,
// take nothing or fail.

#include "common/byte_io.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A sink that follows a script: each call takes the next entry, a count of
// bytes to take (at most what it is offered), or a negative errno value to
// fail with; after the script every call takes all it is offered.
struct ScriptedSink {
  std::vector<int> Script;
  std::size_t Next = 0;
  std::string Data;
  int Calls = 0;
};

std::ptrdiff_t ScriptedWrite(void* Context, const char* Bytes, std::size_t Size, int& Error) {
  ScriptedSink& S = *static_cast<ScriptedSink*>(Context);
  ++S.Calls;
  std::size_t Take = Size;
  if (S.Next < S.Script.size()) {
    const int Step = S.Script[S.Next++];
    if (Step < 0) {
      Error = -Step;
      return -1;
    }
    Take = std::min(Size, static_cast<std::size_t>(Step));
  }
  S.Data.append(Bytes, Take);
  return static_cast<std::ptrdiff_t>(Take);
}

struct WriteAllCase {
  const char* label;
  std::vector<int> Script;
  bool WantOk;
  int WantError;      // errno reported when not ok
  const char* WantData;  // bytes the sink holds at the end
  int WantCalls;
};

const WriteAllCase WriteAllCases[] = {
    {"AllAtOnce", {}, true, 0, "abcdefgh", 1},
    {"ShortWritesAreContinued", {3, 1, 2}, true, 0, "abcdefgh", 4},
    {"InterruptedWritesAreRetried", {-EINTR, 2, -EINTR}, true, 0, "abcdefgh", 4},
    {"FailureStopsWithItsErrno", {5, -EPIPE}, false, EPIPE, "abcde", 2},
    {"SinkTakingNothingFailsWithEio", {4, 0}, false, EIO, "abcd", 2},
};

class WriteAllTest : public testing::TestWithParam<WriteAllCase> {};

TEST_P(WriteAllTest, HandsOnEveryByteOrReportsWhy) {
  const WriteAllCase& c = GetParam();
  ScriptedSink S;
  S.Script = c.Script;
  const std::string Text = "abcdefgh";
  int Error = 0;
  const bool Ok = WriteAll(ByteSink{ScriptedWrite, &S}, Text.data(), Text.size(), Error);
  EXPECT_EQ(Ok, c.WantOk);
  if (!c.WantOk) {
    EXPECT_EQ(Error, c.WantError);
  }
  EXPECT_EQ(S.Data, c.WantData);
  EXPECT_EQ(S.Calls, c.WantCalls);
}

INSTANTIATE_TEST_SUITE_P(Sinks, WriteAllTest, testing::ValuesIn(WriteAllCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(WriteAllTest, NothingToWriteCallsNoSink) {
  ScriptedSink S;
  S.Script = {-EIO};
  int Error = 0;
  EXPECT_TRUE(WriteAll(ByteSink{ScriptedWrite, &S}, "", 0, Error));
  EXPECT_EQ(S.Calls, 0);
}

}  // namespace
