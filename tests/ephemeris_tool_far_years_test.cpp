// sunpole-ephemeris in far years and at many decimals: every column of the
// angles table written with the digits of its own value.  The rotation at
// --decimals 12 has 14 decimals, so that its count of units of 10^-14 is
// above 2^64 from some 184000 rotations (about the year 15000) on.
//
// The expected text comes from the exact decimal expansion of each
// extended value, written by MPFR, and rounded or cut as strings by the
// rules of the columns: the jd, P, B0 and L0 rounded half up at 18
// significant digits (17 decimals below 10) and then at their decimals, the
// rotation cut toward minus infinity.

#include <mpfr.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"

#include "measurement/instant.h"
#include "measurement/table.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

// A decimal magnitude: its digits, the first Point of them before the
// point, and its sign.
struct DecimalText {
  bool Negative = false;
  std::string Digits;
  std::size_t Point = 0;
};

// The exact decimal expansion of X (finite, not tiny): 240 decimals are
// more than the 64 + 16 fraction bits of any value here need.
DecimalText ExactDecimal(long double X) {
  mpfr_t M;
  mpfr_init2(M, 64);
  EXPECT_EQ(mpfr_set_ld(M, X, MPFR_RNDN), 0) << "not exact";
  char* Text = nullptr;
  EXPECT_GT(mpfr_asprintf(&Text, "%.240RNf", M), 0);
  std::string S = Text;
  mpfr_free_str(Text);
  mpfr_clear(M);
  DecimalText D;
  if (S[0] == '-') {
    D.Negative = true;
    S.erase(0, 1);
  }
  const std::size_t Dot = S.find('.');
  D.Point = Dot;
  D.Digits = S.substr(0, Dot) + S.substr(Dot + 1);
  // The expansion ended well before the last decimal written.
  EXPECT_EQ(D.Digits.find_first_not_of('0', D.Digits.size() - 40), std::string::npos);
  return D;
}

// Adds one unit of the last digit kept.
void AddOneUnit(DecimalText& D) {
  std::size_t K = D.Digits.size();
  while (K > 0 && D.Digits[K - 1] == '9') D.Digits[--K] = '0';
  if (K == 0) {
    D.Digits.insert(0, 1, '1');
    ++D.Point;
  } else {
    ++D.Digits[K - 1];
  }
}

// D kept to Decimals decimals, half up (a tie away from zero).
DecimalText RoundHalfUp(DecimalText D, std::size_t Decimals) {
  const std::size_t Keep = D.Point + Decimals;
  const bool Up = Keep < D.Digits.size() && D.Digits[Keep] >= '5';
  D.Digits.resize(Keep, '0');
  if (Up) AddOneUnit(D);
  return D;
}

// D kept to Decimals decimals toward minus infinity.
DecimalText CutDown(DecimalText D, std::size_t Decimals) {
  const std::size_t Keep = D.Point + Decimals;
  const bool Rest = Keep < D.Digits.size() && D.Digits.find_first_not_of('0', Keep) != std::string::npos;
  D.Digits.resize(Keep, '0');
  if (D.Negative && Rest) AddOneUnit(D);
  return D;
}

// D as written: no leading zeros but one, a point only with decimals, and
// no sign on zero.
std::string Written(const DecimalText& D) {
  std::string Whole = D.Digits.substr(0, D.Point);
  const std::string Fraction = D.Digits.substr(D.Point);
  Whole.erase(0, Whole.find_first_not_of('0'));
  if (Whole.empty()) Whole = "0";
  const bool Zero = D.Digits.find_first_not_of('0') == std::string::npos;
  return std::string(D.Negative && !Zero ? "-" : "") + Whole + (Fraction.empty() ? "" : "." + Fraction);
}

// X rounded at 18 significant digits (17 decimals below 10), then at
// Decimals.
std::string Rounded(long double X, std::size_t Decimals) {
  DecimalText D = ExactDecimal(X);
  const std::size_t FirstDigit = D.Digits.find_first_not_of('0');
  const std::size_t WholeDigits = FirstDigit < D.Point ? D.Point - FirstDigit : 0;
  EXPECT_LE(WholeDigits, 18u);
  D = RoundHalfUp(D, WholeDigits < 2 ? 17 : 18 - WholeDigits);
  return Written(RoundHalfUp(D, Decimals));
}

struct FarCase {
  const char* Typed;      // the instant as given
  const char* Canonical;  // and as written
};

const FarCase FarInstants[] = {
    {"+15000-01-01", "+15000-01-01T00:00:00Z"},
    {"+20000-01-01", "+20000-01-01T00:00:00Z"},
    {"+80000-01-01", "+80000-01-01T00:00:00Z"},
    {"+1000000-12-31T23:59:59", "+1000000-12-31T23:59:59Z"},
    {"+1000000-12-31T23:59:59.999999999", "+1000000-12-31T23:59:59.999999999Z"},
    {"-20000-06-15T12:00:00.5", "-20000-06-15T12:00:00.5Z"},
    {"-1000000-01-01", "-1000000-01-01T00:00:00Z"},
    {"-1000000-01-01T00:00:00.000000001", "-1000000-01-01T00:00:00.000000001Z"},
};

class FarYearsTest : public testing::TestWithParam<int32_t> {};

// All the far instants in one run at the decimals of the parameter: every
// byte of the rows, nothing on standard error, exit 0.
TEST_P(FarYearsTest, EveryColumnHasItsOwnDigits) {
  const int32_t Decimals = GetParam();
  std::vector<std::string> Args = {"--no-header", "--decimals", std::to_string(Decimals)};
  std::string Expected;
  for (const FarCase& C : FarInstants) {
    Args.push_back(C.Typed);
    Instant At;
    std::string Problem;
    ASSERT_TRUE(ParseInstant(C.Typed, At, Problem)) << Problem;
    const JulianDate JD = JulianDateOfInstant(At);
    const RowValues V = ComputeRow(JD);
    const std::size_t D = static_cast<std::size_t>(Decimals);
    const std::string L0 = Rounded(V.L0, D);
    ASSERT_NE(L0.compare(0, 3, "360"), 0) << "a longitude that rounds to 360: not one of these";
    Expected += std::string(C.Canonical) + "\t" + Rounded(JD, 6) + "\t" + Rounded(V.P, D) + "\t" +
                Rounded(V.B0, D) + "\t" + L0 + "\t" +
                Written(CutDown(ExactDecimal(V.Rotation), D + 2)) + "\n";
  }
  const RunResult R = Execute(Args);
  EXPECT_EQ(R.Out, Expected);
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Decimals, FarYearsTest, testing::Values(0, 4, 9, 10, 11, 12));

// The rotation at the two ends of the years keeps its whole part at every
// decimals, 0 to 12: 13366099.99... at the end of the year 1000000 and
// -13416179.86... at the start of the year -1000000 (the values of the
// test above), and the digits written are exactly Decimals + 2.
TEST(FarYearsRotation, WholePartStaysAtEveryDecimals) {
  for (int32_t Decimals = 0; Decimals <= 12; ++Decimals) {
    SCOPED_TRACE(Decimals);
    const RunResult R = Execute({"--no-header", "--decimals", std::to_string(Decimals),
                                 "+1000000-12-31T23:59:59", "-1000000-01-01"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    const std::vector<std::string> Rows = Lines(R.Out);
    ASSERT_EQ(Rows.size(), 2u);
    const std::string Late = Rows[0].substr(Rows[0].rfind('\t') + 1);
    const std::string Early = Rows[1].substr(Rows[1].rfind('\t') + 1);
    EXPECT_EQ(Late.substr(0, 9), "13366099.");
    EXPECT_EQ(Early.substr(0, 10), "-13416179.");
    EXPECT_EQ(Late.size(), 9u + static_cast<std::size_t>(Decimals) + 2);
  }
}

}  // namespace
