// The rotation starts that sunpole-ephemeris prints, fed back to its own
// table: every start of 1853 to 2078, as its instant and as its Julian
// Date, lies in the rotation it starts, and the Julian Date printed is the
// least at its decimals that does.  The real command, through its standard
// streams.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"

using namespace sunpole::tests;

namespace {

RunResult Execute(const std::vector<std::string>& Args, const std::string& Input = "") {
  return RunProgram(WithArguments(ProgramUnderTest{{SUNPOLE_EPHEMERIS_BINARY}, {}}, Args), Input);
}

// The fields of each line of Text after the first, split at tabs.
std::vector<std::vector<std::string>> RowsOf(const std::string& Text) {
  std::vector<std::vector<std::string>> Rows;
  std::size_t At = Text.find('\n');
  while (At != std::string::npos && At + 1 < Text.size()) {
    const std::size_t End = Text.find('\n', At + 1);
    const std::string Line = Text.substr(At + 1, End - At - 1);
    std::vector<std::string> Fields;
    for (std::size_t From = 0;;) {
      const std::size_t Tab = Line.find('\t', From);
      Fields.push_back(Line.substr(From, Tab - From));
      if (Tab == std::string::npos) break;
      From = Tab + 1;
    }
    Rows.push_back(Fields);
    At = End;
  }
  return Rows;
}

// The whole rotations of the rotation column of a table, the part before
// the point (the column is written truncated, never rounded up to a
// whole number).
std::vector<long> WholeRotations(const std::string& Table) {
  std::vector<long> Whole;
  for (const std::vector<std::string>& Row : RowsOf(Table)) Whole.push_back(std::strtol(Row.back().c_str(), nullptr, 10));
  return Whole;
}

// Julian Date text with 6 decimals minus one in the last decimal.
std::string LessByOneMillionth(const std::string& Text) {
  std::string Digits = Text;
  for (std::size_t K = Digits.size(); K-- > 0;) {
    if (Digits[K] == '.') continue;
    if (Digits[K] > '0') {
      --Digits[K];
      break;
    }
    Digits[K] = '9';
  }
  return Digits;
}

class FedBack : public testing::TestWithParam<std::vector<std::string>> {};

// The rows of --rotations, and of --cmp 0 (the passages of longitude 0
// are the starts), over 1853 to 2078.
TEST_P(FedBack, StartsLieInTheirOwnRotation) {
  std::vector<std::string> Args = GetParam();
  Args.insert(Args.end(), {"--from", "1853-11-01", "--to", "2078-12-31"});
  const RunResult Starts = Execute(Args);
  ASSERT_EQ(Starts.ExitCode, 0) << Starts.Err;
  const std::vector<std::vector<std::string>> Rows = RowsOf(Starts.Out);
  // Rotation 1 began in November 1853; some 13.4 rotations a year follow.
  ASSERT_GT(Rows.size(), 3000u);
  EXPECT_EQ(Rows.front()[0], "1");

  std::string Instants, Dates, EarlierDates;
  for (const std::vector<std::string>& Row : Rows) {
    ASSERT_EQ(Row.size(), 3u);
    Instants += Row[1] + "\n";
    Dates += Row[2] + "\n";
    EarlierDates += LessByOneMillionth(Row[2]) + "\n";
  }
  const RunResult ByInstant = Execute({"-"}, Instants);
  const RunResult ByDate = Execute({"--jd", "-"}, Dates);
  const RunResult ByEarlierDate = Execute({"--jd", "-"}, EarlierDates);
  ASSERT_EQ(ByInstant.ExitCode, 0) << ByInstant.Err;
  ASSERT_EQ(ByDate.ExitCode, 0) << ByDate.Err;
  ASSERT_EQ(ByEarlierDate.ExitCode, 0) << ByEarlierDate.Err;
  const std::vector<long> OfInstant = WholeRotations(ByInstant.Out);
  const std::vector<long> OfDate = WholeRotations(ByDate.Out);
  const std::vector<long> OfEarlierDate = WholeRotations(ByEarlierDate.Out);
  const std::vector<std::vector<std::string>> InstantRows = RowsOf(ByInstant.Out);
  ASSERT_EQ(OfInstant.size(), Rows.size());
  ASSERT_EQ(OfDate.size(), Rows.size());
  ASSERT_EQ(OfEarlierDate.size(), Rows.size());
  int Wrong = 0;
  for (std::size_t K = 0; K < Rows.size() && Wrong < 10; ++K) {
    const long Rotation = std::strtol(Rows[K][0].c_str(), nullptr, 10);
    SCOPED_TRACE(Rows[K][0] + " " + Rows[K][1] + " " + Rows[K][2]);
    const bool Fits = OfInstant[K] == Rotation && OfDate[K] == Rotation && OfEarlierDate[K] == Rotation - 1;
    EXPECT_EQ(OfInstant[K], Rotation);
    EXPECT_EQ(OfDate[K], Rotation);
    // The Julian Date is the least at 6 decimals in the rotation.
    EXPECT_EQ(OfEarlierDate[K], Rotation - 1);
    // The instant is within the second after the start: after the Julian
    // Date printed less its rounding up (under 1e-6 days), by less than a
    // second; the table's Julian Date of it is rounded by 0.5e-6 at most.
    const double Shown = std::strtod(Rows[K][2].c_str(), nullptr);
    const double OfShownInstant = std::strtod(InstantRows[K][1].c_str(), nullptr);
    EXPECT_GT(OfShownInstant, Shown - 1.5e-6);
    EXPECT_LT(OfShownInstant, Shown + 1.0 / 86400.0 + 0.5e-6);
    if (!Fits) ++Wrong;
  }
}

INSTANTIATE_TEST_SUITE_P(Timings, FedBack,
                         testing::Values(std::vector<std::string>{"--rotations"},
                                         std::vector<std::string>{"--cmp", "0"}),
                         [](const testing::TestParamInfo<std::vector<std::string>>& Info) {
                           return std::string(Info.param.size() == 1 ? "Rotations" : "PassagesOfZero");
                         });

}  // namespace
