#include "common/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>

namespace {

// Bit-exact comparison of extended values: NaN matches NaN, and the sign of
// a zero must match too.
testing::AssertionResult SameL(long double got, long double want) {
  const bool same = (std::isnan(got) && std::isnan(want)) ||
                    (got == want && std::signbit(got) == std::signbit(want));
  if (same) return testing::AssertionSuccess();
  std::ostringstream os;  // AssertionResult's << would reset precision
  os << std::setprecision(21) << "got " << got << ", want " << want;
  return testing::AssertionFailure() << os.str();
}

constexpr long double Inf = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

// ---------------------------------------------------------------- integers

struct IntegerCase {
  const char* label;
  const char* text;
  int32_t value, errorPos;
};

// clang-format off
constexpr IntegerCase IntegerCases[] = {
  // label                    text            value         errorPos
  {"Plain",                   "15",           15,           0},
  {"LeadingBlankIsValid",     " 15",          15,           0},
  {"LeadingZeros",            "007",          7,            0},
  {"MinusZero",               "-0",           0,            0},
  {"PlusSign",                "+7",           7,            0},
  {"MinusSign",               "-7",           -7,           0},
  {"Largest",                 "2147483647",   2147483647,   0},
  {"Smallest",                "-2147483648",  -2147483647 - 1, 0},
  {"HexZeroX",                "0x1F",         31,           0},
  {"HexZeroCapitalX",         "0X1F",         31,           0},
  {"HexDollar",               "$1F",          31,           0},
  {"HexX",                    "x1F",          31,           0},
  {"HexCapitalX",             "X1F",          31,           0},
  {"HexLowerDigits",          "$1f",          31,           0},
  {"HexLowerAfterZeroX",      "0x1f",         31,           0},
  {"HexAllOnesIsMinusOne",    "$FFFFFFFF",    -1,           0},
  {"HexTopBitIsSmallest",     "$80000000",    -2147483647 - 1, 0},
  {"HexLargestPositive",      "$7FFFFFFF",    2147483647,   0},
  {"HexNegated",              "-$10",         -16,          0},
  {"HexNegatedTopBit",        "-$80000000",   -2147483647 - 1, 0},
  {"HexNegatedAllOnes",       "-$FFFFFFFF",   1,            0},
  {"HexPlusAndBlanks",        "  +$FF",       255,          0},
  {"HexLeadingZerosUnlimited","$000000001",   1,            0},
  // failures: the digits read so far, without the sign
  {"Empty",                   "",             0,            1},
  {"OnlyBlanks",              "   ",          0,            4},
  {"TabIsNotSkipped",         "\t15",         0,            1},
  {"TrailingBlankFails",      "15 ",          15,           3},
  {"LetterAfterDigits",       "12a",          12,           3},
  {"LetterAfterSignedDigits", "-12a",         12,           4},
  {"Letters",                 "abc",          0,            1},
  {"LoneMinus",               "-",            0,            2},
  {"BlankAfterSign",          "- 7",          0,            2},
  {"TwoSigns",                "+-1",          0,            2},
  {"LoneZeroX",               "0x",           0,            3},
  {"LoneDollar",              "$",            0,            2},
  {"BadHexDigit",             "$1G",          1,            3},
  {"SignAfterPrefix",         "$-1",          0,            2},
  {"HexDigitsWithoutPrefix",  "1F",           1,            2},
  {"PrefixAfterZeros",        "00x1",         0,            3},
  {"PointFails",              "10.5",         10,           3},
  {"NinthHexDigitAfterLarge", "$100000000",   268435456,    10},
  {"NinthHexDigitKeepsBits",  "$FFFFFFFF0",   -1,           10},
  // decimal range: a number read to its end delivers its low 32 bits,
  // negated for a minus sign; a digit after a magnitude above 214748364 fails
  {"JustAboveLargest",        "2147483648",   -2147483647 - 1, 11},
  // the tenth digit arrives when the magnitude already exceeds 214748364
  {"TenthDigitAfterLimit",    "2147483650",   214748365,    10},
  {"JustBelowSmallest",       "-2147483649",  2147483647,   12},
  {"PowerOfTwo32",            "4294967296",   429496729,    10},
  {"ElevenDigits",            "21474836490",  -2147483647,  11},
  {"ElevenDigitsNegative",    "-21474836490", -2147483647,  12},
  {"LetterAfterOverflow",     "2147483649x",  -2147483647,  11},
};
// clang-format on

class ParseIntegerTest : public testing::TestWithParam<IntegerCase> {};
TEST_P(ParseIntegerTest, ValueAndErrorPosition) {
  const IntegerCase& c = GetParam();
  int32_t value = 12345;
  int32_t errorPos = -9;
  ParseInteger(c.text, value, errorPos);
  EXPECT_EQ(value, c.value);
  EXPECT_EQ(errorPos, c.errorPos);
}
INSTANTIATE_TEST_SUITE_P(Syntax, ParseIntegerTest, testing::ValuesIn(IntegerCases),
                         [](const auto& i) { return std::string(i.param.label); });

// ------------------------------------------------------------------- reals

struct RealCase {
  const char* label;
  const char* text;
  long double value;
  int32_t errorPos;
};

// Expected values are exact: small integers and binary fractions, or the
// extended value nearest to a power of ten written as a hexadecimal
// significand and exponent (found with exact rational arithmetic: 10^n
// rounded to 64 bits, ties to even), or one correctly rounded division of
// two such values.
// clang-format off
constexpr RealCase RealCases[] = {
  // label                    text              value                        errorPos
  {"Integer",                 "42",             42.0L,                       0},
  {"Fraction",                "  -2.5e-1",      -0.25L,                      0},
  {"LonePoint",               ".",              0.0L,                        0},
  {"TrailingPoint",           "12.",            12.0L,                       0},
  {"LeadingPoint",            ".5",             0.5L,                        0},
  {"ExponentAlone",           "e5",             0.0L,                        0},
  {"SignedExponentAlone",     "-E5",            -0.0L,                       0},
  {"PlusSigns",               "+1.5E+2",        150.0L,                      0},
  {"DecimalsAndExponent",     "1.5e3",          1500.0L,                     0},
  {"MinusZero",               "-0",             -0.0L,                       0},
  {"OneTenth",                "0.1",            0xCCCCCCCCCCCCCCCDp-67L,     0},
  {"DivisionByPower",         "2.5e-3",         0xA3D70A3D70A3D70Ap-72L,     0},
  {"NegativeExponent",        "1e-5",           0xA7C5AC471B478423p-80L,     0},
  {"LargestExactPower",       "1e27",           0xCECB8F27F4200F3Ap+26L,     0},
  // 5^28 needs 66 bits; its two low bits 01 round down
  {"FirstRoundedPower",       "1e28",           0x813F3978F8940984p+30L,     0},
  {"LargePower",              "1e400",          0xDA763FC8CB9FF9E6p+1265L,   0},
  // 1 / (10^400 rounded), which here is also the nearest to 10^-400
  {"SmallPower",              "1e-400",         0x95FE7E07C91EFAFAp-1392L,   0},
  {"LargestFinitePower",      "1e4932",         0xD72CB2A95C7EF6CDp+16320L,  0},
  {"PowerBeyondRange",        "1e4933",         Inf,                         0},
  {"NegativePowerBeyondRange","-1e-4940",       -0.0L,                       0},
  {"ZeroTimesInfinity",       "0e5000",         NaN,                         0},
  // the exponent wraps in 32 bits: 2^32 is 0, 2^32 - 1 is -1
  {"ExponentWrapsToZero",     "1e4294967296",   1.0L,                        0},
  {"ExponentWrapsToMinusOne", "1e4294967295",   0xCCCCCCCCCCCCCCCDp-67L,     0},
  {"ExponentMostNegative",    "1e-2147483648",  0.0L,                        0},
  // one rounding in the scaling: 3 * (10^31 rounded) and 1 / (10^30
  // rounded) lie one unit from the nearest values ...D9F1p+41 and ...FC32p-163
  {"OneMultiplication",       "3e31",           0xBD539D303420D9F0p+41L,     0},
  {"OneDivision",             "1e-30",          0xA2425FF75E14FC31p-163L,    0},
  // 10^39 accumulated digit by digit is 0xBC143FA4E250EB32p+66, one unit
  // above the nearest; divided by 10^40 rounded it gives one unit above 0.1L
  {"FortyDecimals",  "0.1000000000000000000000000000000000000000", 0xCCCCCCCCCCCCCCCEp-67L, 0},
  // each step number * 10 + digit is rounded: one unit below the correctly
  // rounded 0xC77487FB61B9F077p+33
  {"ThirtyDigits",  "123456789012345678901234567890", 0xC77487FB61B9F076p+33L, 0},
  // failures: the digits accumulated so far, unscaled and unsigned
  {"Empty",                   "",               0.0L,                        1},
  {"OnlyBlanks",              "  ",             0.0L,                        3},
  {"LoneSign",                "-",              0.0L,                        2},
  {"LetterAfterFraction",     "1.5x",           15.0L,                       4},
  {"ColonInSeconds",          "3:4",            3.0L,                        2},
  {"SignedFailure",           "-1.5x",          15.0L,                       5},
  {"TrailingBlank",           "12e3 ",          12.0L,                       5},
  {"InnerBlank",              "1 2",            1.0L,                        2},
  {"SecondPoint",             "1..2",           1.0L,                        3},
  {"ExponentWithoutDigits",   "1e",             1.0L,                        3},
  {"ExponentSignWithoutDigits","1e+",           1.0L,                        4},
  {"ExponentLetterOnly",      "E",              0.0L,                        2},
  {"PointInExponent",         "2.5e1.5",        25.0L,                       6},
  {"HexPrefix",               "0x10",           0.0L,                        2},
};
// clang-format on

class ParseRealTest : public testing::TestWithParam<RealCase> {};
TEST_P(ParseRealTest, ValueAndErrorPosition) {
  const RealCase& c = GetParam();
  long double value = 777.0L;
  int32_t errorPos = -9;
  ParseReal(c.text, value, errorPos);
  EXPECT_TRUE(SameL(value, c.value));
  EXPECT_EQ(errorPos, c.errorPos);
}
INSTANTIATE_TEST_SUITE_P(Syntax, ParseRealTest, testing::ValuesIn(RealCases),
                         [](const auto& i) { return std::string(i.param.label); });

// --------------------------------------------------------------- WriteFixed

struct FixedCase {
  const char* label;
  long double x;
  int32_t width, decimals;
  const char* want;
};

// Expected texts follow by hand from the exact binary value of x (checked
// with exact rational arithmetic where x is not a binary fraction).
// clang-format off
constexpr FixedCase FixedCases[] = {
  // label                     x                          width dec  want
  {"NegativeRoundingToZero",   -0.0004L,                  0,  2,  "-0.00"},
  {"NegativeZeroHasNoSign",    -0.0L,                     0,  2,  "0.00"},
  // 9.995L is 9.9949999999999999999; 17 places make it 9.995 exactly
  {"EighteenDigitsMakeATie",   9.995L,                    0,  2,  "10.00"},
  {"ExactTieRoundsUp",         10.125L,                   0,  2,  "10.13"},
  {"NearTieRoundsUp",          12.005L,                   0,  2,  "12.01"},
  {"BinaryTieRoundsUp",        0.125L,                    0,  2,  "0.13"},
  // 0.285L is 0.28499999999999999999675
  {"TieFromBelow",             0.285L,                    0,  2,  "0.29"},
  {"TimeZero",                 0.0L,                      6,  2,  "  0.00"},
  {"TimeTwoDigits",            10.30L,                    6,  2,  " 10.30"},
  {"TimeNegative",             -12.0L,                    6,  2,  "-12.00"},
  {"TimeThreeDigits",          123.0L,                    6,  2,  "123.00"},
  {"TimeWiderThanField",       1234.0L,                   6,  2,  "1234.00"},
  {"NarrowFieldNotCut",        -123.456L,                 2,  1,  "-123.5"},
  {"Angle",                    -12.84184245L,             12, 8,  "-12.84184245"},
  // magnitude 12.841842444999999999986: the 18 digits end in ...4450
  {"AngleTieAfterFirstStep",   -12.841842445L,            12, 8,  "-12.84184245"},
  {"AngleBelowTie",            -12.8418424449999L,        12, 8,  "-12.84184244"},
  {"SmallAngle",               5.5L,                      12, 8,  "  5.50000000"},
  // 2^-18 = 0.000003814697265625, a tie at the 18th decimal
  {"FirstStepTieBelowTen",     0x1p-18L,                  0,  17, "0.00000381469726563"},
  // 16 + 2^-17 = 16.00000762939453125, a tie at the 19th digit
  {"FirstStepTieAboveTen",     0x1.000008p4L,             0,  16, "16.0000076293945313"},
  // 1/3 in extended is 0.333333333333333333342: digits end after 17 places
  {"NoDigitsBeyondEighteen",   1.0L / 3.0L,               0,  20, "0.33333333333333333000"},
  {"CarryAcrossNines",         99999.995L,                0,  2,  "100000.00"},
  // 10 - 2^-60 and 100 - 2^-57, the largest values below 10 and 100
  {"FirstStepCarryToTen",      0x1.3ffffffffffffffep3L,   0,  17, "10.00000000000000000"},
  {"BothStepsCarryToTen",      0x1.3ffffffffffffffep3L,   0,  2,  "10.00"},
  {"FirstStepCarryToHundred",  0x1.8ffffffffffffffep6L,   0,  16, "100.0000000000000000"},
  {"FirstStepCarryToOne",      0x1.fffffffffffffffep-1L,  0,  17, "1.00000000000000000"},
  {"EighteenDigitsOfLarge",    123456789.123456789L,      0,  12, "123456789.123456789000"},
  {"TwoToThe64",               0x1p64L,                   0,  2,  "18446744073709551600.00"},
  {"TenToThe20",               1e20L,                     0,  2,  "100000000000000000000.00"},
  {"SmallestSubnormal",        std::numeric_limits<long double>::denorm_min(), 0, 2, "0.00"},
  {"NoDecimalsRoundsUp",       2.5L,                      0,  0,  "3."},
  {"NoDecimalsRoundsDown",     2.4L,                      0,  0,  "2."},
  {"NegativeDecimalsAsNone",   2.5L,                      0,  -1, "3."},
  {"NotANumber",               NaN,                       5,  2,  "  NAN"},
  {"Infinity",                 Inf,                       0,  2,  "INF"},
  {"NegativeInfinity",         -Inf,                      6,  2,  "  -INF"},
};
// clang-format on

class WriteFixedTest : public testing::TestWithParam<FixedCase> {};
TEST_P(WriteFixedTest, AppendsText) {
  const FixedCase& c = GetParam();
  std::string out = "ab";
  WriteFixed(out, c.x, c.width, c.decimals);
  EXPECT_EQ(out, std::string("ab") + c.want);
}
INSTANTIATE_TEST_SUITE_P(Rule, WriteFixedTest, testing::ValuesIn(FixedCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(WriteFixedHugeTest, EighteenDigitsThenZeros) {
  // The largest extended value is 1.18973149535723176502...e4932.
  std::string out;
  WriteFixed(out, std::numeric_limits<long double>::max(), 0, 2);
  EXPECT_EQ(out, "118973149535723177" + std::string(4915, '0') + ".00");
  // 1e4000L lies within 4e-21 (relative) of 10^4000.
  out.clear();
  WriteFixed(out, -1e4000L, 4007, 2);
  EXPECT_EQ(out, "  -1" + std::string(4000, '0') + ".00");
}

struct UnsignedCase {
  const char* label;
  uint64_t value;
  int32_t minDigits;
  const char* want;
};

// clang-format off
const UnsignedCase UnsignedCases[] = {
  {"Zero",          0,                     1, "0"},
  {"ZeroPadded",    0,                     3, "000"},
  {"Padded",        7,                     2, "07"},
  {"LongerThanMin", 12345,                 2, "12345"},
  {"Largest",       18446744073709551615u, 1, "18446744073709551615"},
};
// clang-format on

class AppendUnsignedTest : public testing::TestWithParam<UnsignedCase> {};

// Appended after the text already there, zeros in front up to the width.
TEST_P(AppendUnsignedTest, AppendsDigits) {
  const UnsignedCase& c = GetParam();
  std::string out = "x";
  AppendUnsigned(out, c.value, c.minDigits);
  EXPECT_EQ(out, std::string("x") + c.want);
}

INSTANTIATE_TEST_SUITE_P(Digits, AppendUnsignedTest, testing::ValuesIn(UnsignedCases),
                         [](const auto& i) { return std::string(i.param.label); });

// Each power from the one before, times ten, up to 10^19.
TEST(PowerOfTenIntegerTest, EveryPowerExact) {
  uint64_t want = 1;
  for (int32_t n = 0; n <= 19; ++n) {
    EXPECT_EQ(PowerOfTenInteger(n), want) << n;
    if (n < 19) want *= 10;
  }
  EXPECT_EQ(PowerOfTenInteger(19), 10000000000000000000u);
}

}  // namespace
