#include "common/utf8_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/test_support.h"

namespace {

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

}  // namespace
