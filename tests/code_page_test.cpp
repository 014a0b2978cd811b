#include "dialogue/code_page.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

struct LetterCase {
  const char* label;
  unsigned char ansi, oem;
};

// Windows-1252 byte and the byte of the same letter in code pages 437/850.
// clang-format off
constexpr LetterCase GermanLetters[] = {
  {"CapitalADiaeresis", 196, 142},
  {"CapitalODiaeresis", 214, 153},
  {"CapitalUDiaeresis", 220, 154},
  {"SharpS",            223, 225},
  {"SmallADiaeresis",   228, 132},
  {"SmallODiaeresis",   246, 148},
  {"SmallUDiaeresis",   252, 129},
};
// clang-format on
static_assert(std::size(GermanLetters) == 7);

// The expected byte for every input: the seven letters, identity elsewhere.
unsigned char ExpectedOem(unsigned char c) {
  for (const LetterCase& l : GermanLetters) {
    if (l.ansi == c) return l.oem;
  }
  return c;
}

class GermanLetterTest : public testing::TestWithParam<LetterCase> {};
TEST_P(GermanLetterTest, MapsToConsoleByte) {
  const LetterCase& c = GetParam();
  EXPECT_EQ(AnsiToOemChar(c.ansi), c.oem);
}
INSTANTIATE_TEST_SUITE_P(CodePage, GermanLetterTest, testing::ValuesIn(GermanLetters),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(AnsiToOemTextTest, ConvertsWordWithUmlautAndSharpS) {
  const std::string word = {71, 114, static_cast<char>(246), static_cast<char>(223), 101};
  const std::string want = {71, 114, static_cast<char>(148), static_cast<char>(225), 101};
  EXPECT_EQ(AnsiToOemText(word), want);
  EXPECT_EQ(word[2], static_cast<char>(246));  // the argument stays unchanged
}

TEST(AnsiToOemTextTest, MapsAllBytesKeepingLength) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string got = AnsiToOemText(all);
  ASSERT_EQ(got.size(), 256u);  // byte 0 inside the text does not end it
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(static_cast<unsigned char>(got[b]), ExpectedOem(static_cast<unsigned char>(b)))
        << "byte " << b;
  }
  EXPECT_EQ(AnsiToOemText(""), "");
}

}  // namespace
