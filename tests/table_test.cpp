#include "measurement/table.h"

#include <gtest/gtest.h>

#include <string>

#include "ephemeris/solar_axis.h"
#include "tests/support/test_support.h"

using namespace sunpole;

namespace {

// ---------------------------------------------------------------- rows

struct RowCase {
  const char* label;
  RowValues values;
  TableFormat format;
  int32_t decimals;
  const char* want;
};

// The rotation is cut at its decimals, never rounded up (2213.62796 at 4
// decimals is 2213.6279); the extended value nearest 2213.62796009291234
// lies 1.04e-16 below it, so at 14 decimals the last digit is 3.
// clang-format off
const RowCase RowCases[] = {
  {"Tsv",  {-12.841842451L, -6.13225628L, 133.93436657L, 2213.6279600929L}, TableFormat::Tsv, 4,
   "2019-02-03T00:00:00Z\t2458517.500000\t-12.8418\t-6.1323\t133.9344\t2213.627960\n"},
  {"Csv",  {-12.841842451L, -6.13225628L, 133.93436657L, 2213.6279600929L}, TableFormat::Csv, 2,
   "2019-02-03T00:00:00Z,2458517.500000,-12.84,-6.13,133.93,2213.6279\n"},
  {"Json", {-12.841842451L, -6.13225628L, 133.93436657L, 2213.6279600929L}, TableFormat::Json, 1,
   "{\"instant\":\"2019-02-03T00:00:00Z\",\"jd\":2458517.500000,\"P\":-12.8,\"B0\":-6.1,\"L0\":133.9,\"rotation\":2213.627}\n"},
  // No point after 0 decimals (JSON has no "12." number).
  {"NoDecimals", {-12.5L, 0.49L, 359.4L, 2213.6279600929L}, TableFormat::Json, 0,
   "{\"instant\":\"2019-02-03T00:00:00Z\",\"jd\":2458517.500000,\"P\":-13,\"B0\":0,\"L0\":359,\"rotation\":2213.62}\n"},
  // L0 stays in [0, 360) as written: 359.99996 rounds to 360.0000, written
  // as 0.0000; with 5 decimals it stays.
  {"LongitudeRoundingToFullTurn", {1.0L, 1.0L, 359.99996L, 2213.0000001L}, TableFormat::Tsv, 4,
   "2019-02-03T00:00:00Z\t2458517.500000\t1.0000\t1.0000\t0.0000\t2213.000000\n"},
  {"LongitudeJustBelowFullTurn", {1.0L, 1.0L, 359.99996L, 2213.0000001L}, TableFormat::Tsv, 5,
   "2019-02-03T00:00:00Z\t2458517.500000\t1.00000\t1.00000\t359.99996\t2213.0000001\n"},
  {"LongitudeRoundingToFullTurnNoDecimals", {1.0L, 1.0L, 359.6L, 2213.0L}, TableFormat::Csv, 0,
   "2019-02-03T00:00:00Z,2458517.500000,1,1,0,2213.00\n"},
  // A rounding error just below 0 is a longitude just below 360.
  {"LongitudeJustBelowZero", {1.0L, 1.0L, -1e-13L, 2213.0L}, TableFormat::Tsv, 4,
   "2019-02-03T00:00:00Z\t2458517.500000\t1.0000\t1.0000\t0.0000\t2213.000000\n"},
  {"TwelveDecimals", {-12.841842451234567L, -6.132256281234567L, 133.934366571234567L, 2213.62796009291234L}, TableFormat::Tsv, 12,
   "2019-02-03T00:00:00Z\t2458517.500000\t-12.841842451235\t-6.132256281235\t133.934366571235\t2213.62796009291233\n"},
};
// clang-format on

class RowTest : public testing::TestWithParam<RowCase> {};

TEST_P(RowTest, WritesTheColumns) {
  const RowCase& c = GetParam();
  std::string Out = "before|";
  AppendRow(Out, "2019-02-03T00:00:00Z", 2458517.5L, c.values, {c.format, c.decimals});
  EXPECT_EQ(Out, std::string("before|") + c.want);
}

INSTANTIATE_TEST_SUITE_P(Formats, RowTest, testing::ValuesIn(RowCases), LabelOf<RowCase>);

TEST(Header, OneLinePerFormatNoneForJson) {
  std::string Tsv, Csv, Json;
  AppendHeader(Tsv, {TableFormat::Tsv, 4});
  AppendHeader(Csv, {TableFormat::Csv, 4});
  AppendHeader(Json, {TableFormat::Json, 4});
  EXPECT_EQ(Tsv, "instant\tjd\tP\tB0\tL0\trotation\n");
  EXPECT_EQ(Csv, "instant,jd,P,B0,L0,rotation\n");
  EXPECT_EQ(Json, "");
}

// ---------------------------------------------------------------- numbers

struct NumberCase {
  const char* label;
  long double x;
  int32_t decimals;
  const char* want;
};

// A value that rounds to zero has no sign; other values keep WriteFixed's.
// clang-format off
const NumberCase NumberCases[] = {
  {"SmallNegativeRoundsToZero", -0.00003L, 4, "0.0000"},
  {"NegativeBelowHalfNoDecimals", -0.4L,   0, "0"},
  {"NegativeZero",              -0.0L,     2, "0.00"},
  {"NegativeKeepsItsSign",      -0.00007L, 4, "-0.0001"},
  {"NegativeWhole",             -12.84L,   0, "-13"},
  {"Positive",                  6.13225L,  3, "6.132"},
};
// clang-format on

class NumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, WritesWithoutTheSignOfZero) {
  const NumberCase& c = GetParam();
  std::string Out = "|";
  AppendNumber(Out, c.x, c.decimals);
  EXPECT_EQ(Out, std::string("|") + c.want);
}

INSTANTIATE_TEST_SUITE_P(Signs, NumberTest, testing::ValuesIn(NumberCases), LabelOf<NumberCase>);

// The rotation cut at its decimals, exactly: the whole part shown is a
// rotation that has begun.
// clang-format off
const NumberCase RotationCases[] = {
  // 2199.9999998 at 6 decimals and 2199.99515 at 2: not the next rotation.
  {"JustBeforeANewRotation",   2199.9999998L,  6, "2199.999999"},
  {"HoursBeforeANewRotation",  2199.99515L,    2, "2199.99"},
  {"WholeRotation",            2200.0L,        6, "2200.000000"},
  {"NoDecimals",               2213.9999L,     0, "2213"},
  // The extended value just below 2200 (2200 - 2^-52): times 10^14 in
  // extended it would round to a whole 2200; cut exactly it is all nines.
  {"OneUnitBelowAWhole",       2200.0L - 1.0L / 4503599627370496.0L, 14, "2199.99999999999999"},
  {"ExactBinaryFraction",      2213.625L,      2, "2213.62"},
  {"Zero",                     0.0L,           3, "0.000"},
  {"TinyPositive",             1e-30L,         6, "0.000000"},
  // Before rotation 1 the number is negative: cut toward minus infinity,
  // so that the value shown is never later than the instant.
  {"Negative",                 -5.678L,        2, "-5.68"},
  {"NegativeWholeIsExact",     -5.0L,          2, "-5.00"},
  {"SmallNegative",            -0.001L,        0, "-1"},
};
// clang-format on

class RotationTest : public testing::TestWithParam<NumberCase> {};

TEST_P(RotationTest, CutsAtItsDecimals) {
  const NumberCase& c = GetParam();
  std::string Out = "|";
  AppendRotation(Out, c.x, c.decimals);
  EXPECT_EQ(Out, std::string("|") + c.want);
}

INSTANTIATE_TEST_SUITE_P(Cut, RotationTest, testing::ValuesIn(RotationCases), LabelOf<NumberCase>);

// ---------------------------------------------------------------- values

// The angles are SolarOrientationAt's in degrees the dialogue's way, the
// rotation CarringtonRotation's, bit for bit.  For 2019-02-03 0 h the known
// values: P -12.84184245 (the dialogue's table), B0 -6.1323 and L0
// 133.9344 (the model's worked values).
TEST(ComputeRow, DegreesOfTheOrientation) {
  const long double JD = 2458517.5L;
  const RowValues V = ComputeRow(JD);
  const AxisOrientation A = SolarOrientationAt(JD);
  EXPECT_TRUE(NearL(V.P, static_cast<long double>(A.P) / 3.1415926535897932L * 180.0L, 0.0L));
  EXPECT_TRUE(NearL(V.B0, static_cast<long double>(A.B0) / 3.1415926535897932L * 180.0L, 0.0L));
  EXPECT_TRUE(NearL(V.L0, static_cast<long double>(A.L0) / 3.1415926535897932L * 180.0L, 0.0L));
  EXPECT_TRUE(NearL(V.Rotation, CarringtonRotation(JD), 0.0L));
  EXPECT_TRUE(NearL(V.P, -12.84184245L, 0.5e-8L));
  EXPECT_TRUE(NearL(V.B0, -6.1323L, 0.5e-4L));
  EXPECT_TRUE(NearL(V.L0, 133.9344L, 0.5e-4L));
}

}  // namespace
