// sunpole-ephemeris --disk without exactly one instant: the real program,
// nothing on standard output, the one line and exit 2.  The line names "-"
// only when a - was given (standard input, which --disk never reads).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/process.h"

using namespace sunpole::tests;

namespace {

struct DiskCase {
  const char* Label;
  std::vector<std::string> Args;
  const char* Err;
};

const char* const NeedsOne = "sunpole-ephemeris: --disk: needs exactly one instant\n";
const char* const NotDash = "sunpole-ephemeris: --disk: needs exactly one instant (not -)\n";

const DiskCase DiskCases[] = {
    {"NoValue", {"--disk"}, NeedsOne},
    {"OptionAfter", {"--disk", "--format", "csv"}, NeedsOne},
    {"TwoInstants", {"--disk", "2019-02-03T10:30", "2019-02-04"}, NeedsOne},
    {"ThreeInstants", {"2019-02-01", "--disk", "2019-02-03", "2019-02-04"}, NeedsOne},
    {"DashAsValue", {"--disk", "-"}, NotDash},
    {"DashJoined", {"--disk=-"}, NotDash},
    {"DashAfter", {"--disk", "2019-02-03", "-"}, NotDash},
    {"DashBefore", {"-", "--disk", "2019-02-03"}, NotDash},
    {"DashAmongOthers", {"--disk", "2019-02-03", "2019-02-04", "-"}, NotDash},
};

class DiskInstantTest : public testing::TestWithParam<DiskCase> {};

TEST_P(DiskInstantTest, OneLineNamesTheDashOnlyWhenGiven) {
  const DiskCase& C = GetParam();
  const RunResult R = Execute(C.Args);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, C.Err);
  EXPECT_EQ(R.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Arguments, DiskInstantTest, testing::ValuesIn(DiskCases),
                         [](const auto& I) { return std::string(I.param.Label); });

}  // namespace
