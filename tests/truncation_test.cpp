// Truncation toward zero without a rounding-mode switch, against the
// library's truncation, bit for bit.

#include "ephemeris/truncation.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "tests/test_support.h"

using namespace sunpole;

namespace {

// Compares bit patterns rather than values, so +0 and -0 differ and the sign of a zero result is
// checked; infinities compare like any pattern, while NaN is tested apart because only its staying
// NaN is required.
bool SameBits(long double a, long double b) {
  // The 80-bit value occupies the first 10 bytes; the rest is padding.
  return std::memcmp(&a, &b, 10) == 0;
}

// One argument to truncate; the label names the test instance through LabelOf.
struct TruncCase {
  const char* label;
  long double x;
};

// At 2^62 the spacing of extended values is 2^(62-63) = 1/2, so 2^62 + 0.5 is exact and must
// truncate to 2^62; just below 2^63 the value is 2^63 - 0.5, giving 2^63 - 1; from 2^63 up every
// value is already whole.
const TruncCase TruncCases[] = {
    {"PositiveFraction", 2.75L},
    {"NegativeFraction", -2.75L},
    {"NegativeBelowOneGivesMinusZero", -0.25L},
    {"PositiveBelowOne", 0.25L},
    {"HalfRoundsDownNotToEven", 2.5L},
    {"OddHalf", 3.5L},
    {"Whole", 17.0L},
    {"MinusZero", -0.0L},
    {"Zero", 0.0L},
    {"JustBelowOne", std::nextafter(1.0L, 0.0L)},
    {"JustBelowTwoTo63", std::nextafter(9223372036854775808.0L, 0.0L)},
    {"TwoTo62PlusHalf", 4611686018427387904.5L},
    {"TwoTo63", 9223372036854775808.0L},
    {"MinusTwoTo64", -18446744073709551616.0L},
    {"SmallestSubnormal", std::numeric_limits<long double>::denorm_min()},
    {"MinusSmallestSubnormalGivesMinusZero", -std::numeric_limits<long double>::denorm_min()},
    {"MinusJustBelowTwoTo63", -std::nextafter(9223372036854775808.0L, 0.0L)},
    {"MinusTwoTo62PlusHalf", -4611686018427387904.5L},
    {"Infinity", std::numeric_limits<long double>::infinity()},
    {"MinusInfinity", -std::numeric_limits<long double>::infinity()},
};

class TruncationTest : public testing::TestWithParam<TruncCase> {};

TEST_P(TruncationTest, SameBitsAsLibraryTruncation) {
  const long double x = GetParam().x;
  EXPECT_TRUE(SameBits(TruncateTowardZero(x), std::trunc(x)));
}

INSTANTIATE_TEST_SUITE_P(Values, TruncationTest, testing::ValuesIn(TruncCases), LabelOf<TruncCase>);

TEST(TruncationTest, NaNStaysNaN) {
  EXPECT_TRUE(std::isnan(TruncateTowardZero(std::numeric_limits<long double>::quiet_NaN())));
}

// The sweep reaches 4000 * 1e15 / 7, about 5.7e17, below 2^59, where spacing is 1/32, so even the
// largest draws still carry fraction bits. The thirds are rounded, so their fractions are not
// exact thirds.
TEST(TruncationTest, SweepOfQuartersAndThirds) {
  for (int i = -4000; i <= 4000; ++i) {
    for (const long double x : {i / 4.0L, i / 3.0L, i * 1e15L / 7.0L}) {
      ASSERT_TRUE(SameBits(TruncateTowardZero(x), std::trunc(x))) << static_cast<double>(x);
    }
  }
}

}  // namespace
