/*
 * Tests two functions through two parameterized tables: IsUtf8Text, which accepts or rejects a
 * whole text, and NextCodePoint, which decodes the sequence at an index and advances it. The first
 * table holds well-formed sequences of one to four bytes, up to the last code point, and one case
 * for each way of being malformed: a stray continuation byte, a cut sequence, an overlong form, a
 * surrogate, a value beyond the last code point, and lead bytes that never start a sequence. The
 * second table checks the decoded value and the index reached.
 */
#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/test_support.h"

namespace {

// The text is a string_view so that an embedded NUL counts; ControlBytes gives its length of 3
// explicitly, since the literal would otherwise end at the NUL.
struct Utf8Case {
  const char* label;
  std::string_view text;
  bool want;
};

// clang-format off
const Utf8Case Utf8Cases[] = {
  {"Empty",              "",                     true},
  {"Ascii",              "AR 12734 p",           true},
  {"TwoBytes",           "caf\xC3\xA9",          true},
  {"ThreeBytes",         "\xE2\x98\x89 sun",     true},
  {"FourBytes",          "\xF0\x9F\x8C\x9E",     true},
  {"LastCodePoint",      "\xF4\x8F\xBF\xBF",     true},
  {"ControlBytes",       std::string_view("a\0\x7F", 3), true},
  {"Latin1",             "R\xE9gion",            false},
  {"StrayContinuation",  "\x80",                 false},
  {"CutAtTheEnd",        "ab\xE2\x98",           false},
  {"CutByAscii",         "\xE2\x98z",            false},
  {"OverlongTwoBytes",   "\xC0\xAF",             false},
  {"OverlongThreeBytes", "\xE0\x80\xAF",         false},
  {"OverlongFourBytes",  "\xF0\x80\x80\xAF",     false},
  {"Surrogate",          "\xED\xA0\x80",         false},
  {"BeyondUnicode",      "\xF4\x90\x80\x80",     false},
  {"LeadF5",             "\xF5\x80\x80\x80",     false},
  {"ByteFF",             "\xFF",                 false},
};
// clang-format on

class Utf8TextTest : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8TextTest, WellFormed) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(IsUtf8Text(c.text), c.want);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf8TextTest, testing::ValuesIn(Utf8Cases), LabelOf<Utf8Case>);

// The code point of each sequence and the bytes it takes; a byte that
// starts no well-formed sequence gives -1 and is passed over alone.
struct CodePointCase {
  const char* label;
  std::string_view text;
  int32_t want;
  std::size_t length;
};

// clang-format off
constexpr CodePointCase CodePointCases[] = {
  {"Ascii",           "A!",                 0x41,    1},
  {"DegreeSign",      "\xC2\xB0" "C",         0xB0,    2},
  {"Euro",            "\xE2\x82\xAC",        0x20AC,  3},
  {"Emoji",           "\xF0\x9F\x98\x80",     0x1F600, 4},
  {"LastCodePoint",   "\xF4\x8F\xBF\xBF",     0x10FFFF, 4},
  {"Overlong",        "\xC0\xAF",           -1,      1},
  {"Surrogate",       "\xED\xA0\x80",        -1,      1},
  {"Cut",             "\xE2\x82",           -1,      1},
  {"Continuation",    "\x80" "A",            -1,      1},
};
// clang-format on

class NextCodePointTest : public testing::TestWithParam<CodePointCase> {};

// NextCodePoint takes the index by reference and moves it past what it read. For DegreeSign it
// returns 0xB0 and leaves the index at 2, on the C, so decoding stops at the end of the sequence
// and not at the end of the text. For Cut it returns -1 and moves only one byte, so the next call
// starts at 0x82.
TEST_P(NextCodePointTest, DecodesOneSequence) {
  const CodePointCase& c = GetParam();
  std::size_t I = 0;
  EXPECT_EQ(NextCodePoint(c.text, I), c.want);
  EXPECT_EQ(I, c.length);
}

INSTANTIATE_TEST_SUITE_P(Sequences, NextCodePointTest, testing::ValuesIn(CodePointCases),
                         LabelOf<CodePointCase>);

}  // namespace
