// The line source of the command's readers: line numbers, the longest
// line, line ends, a byte-order mark, blank and comment lines, the UTF-8
// check and failed reads; and the quoting of a text in an error line.

#include "common/line_source.h"

#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A byte source that hands out its pieces one read each, then fails with
// FailErrno (0: ends).
struct Pieces {
  std::vector<std::string> Parts;
  std::size_t Next = 0;
  int FailErrno = 0;
  int Drained = 0;  // the hook's calls
};

std::ptrdiff_t ReadPiece(void* Context, char* Buffer, std::size_t Size, int& Error) {
  Pieces& P = *static_cast<Pieces*>(Context);
  if (P.Next == P.Parts.size()) {
    if (P.FailErrno == 0) return 0;
    Error = P.FailErrno;
    return -1;
  }
  std::string& Part = P.Parts[P.Next];
  const std::size_t Take = Part.size() < Size ? Part.size() : Size;
  Part.copy(Buffer, Take);
  Part.erase(0, Take);
  if (Part.empty()) ++P.Next;
  return static_cast<std::ptrdiff_t>(Take);
}

void CountDrained(void* Context) { ++static_cast<Pieces*>(Context)->Drained; }

// What the source gave: "N:text" per line, then "end", "refused N:problem"
// or "failed".
std::vector<std::string> ReadAll(Pieces& P) {
  LineSource Lines(ByteSource{ReadPiece, &P});
  Lines.WhenDrained(CountDrained, &P);
  std::vector<std::string> Got;
  for (;;) {
    std::string_view Text;
    std::string Problem;
    int Error = 0;
    const LineStatus S = Lines.Next(Text, Problem, Error);
    if (S == LineStatus::End) return Got.push_back("end"), Got;
    if (S == LineStatus::Failed) return Got.push_back("failed " + std::to_string(Error)), Got;
    if (S == LineStatus::Refused)
      return Got.push_back("refused " + std::to_string(Lines.Number()) + ":" + std::string(Text) + ":" + Problem), Got;
    Got.push_back(std::to_string(Lines.Number()) + ":" + std::string(Text));
  }
}

struct SourceCase {
  const char* label;
  std::vector<std::string> parts;
  std::vector<std::string> want;
};

const std::string Long4096(4096, 'a');

const SourceCase SourceCases[] = {
    {"LinesAndNumbers", {"a\nb\n"}, {"1:a", "2:b", "end"}},
    {"LastLineWithoutLineFeed", {"a\nb"}, {"1:a", "2:b", "end"}},
    {"BlankAndCommentLinesCountButAreSkipped", {"\n  \t\n# note\n x \n"}, {"4:x", "end"}},
    {"CrLfAndBlanksAround", {" a b \r\n\tc\r\n"}, {"1:a b", "2:c", "end"}},
    {"ByteOrderMarkOnTheFirstLineOnly", {"\xEF\xBB\xBFx\n\xEF\xBB\xBFy\n"}, {"1:x", "2:\xEF\xBB\xBFy", "end"}},
    {"LineAcrossReads", {"ab", "c\nd", "e\n"}, {"1:abc", "2:de", "end"}},
    {"LongestLineTaken", {Long4096 + "\n"}, {"1:" + Long4096, "end"}},
    {"OneByteMoreRefused", {Long4096 + "b\nnext\n"}, {"refused 1::longer than 4096 bytes"}},
    {"CarriageReturnCountsInTheLimit", {"x\n" + Long4096 + "\r\n"}, {"1:x", "refused 2::longer than 4096 bytes"}},
    {"NotUtf8", {"ok\ncaf\xE9\n"}, {"1:ok", "refused 2:caf\xE9:not UTF-8 text"}},
    {"CommentNeedNotBeUtf8", {"# caf\xE9\nx\n"}, {"2:x", "end"}},
    {"Empty", {}, {"end"}},
};

class LineSourceTest : public testing::TestWithParam<SourceCase> {};

TEST_P(LineSourceTest, GivesTheLinesWithTheirNumbers) {
  Pieces P;
  P.Parts = GetParam().parts;
  EXPECT_EQ(ReadAll(P), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineSourceTest, testing::ValuesIn(SourceCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST(LineSource, FailedReadEndsWithItsErrno) {
  Pieces P;
  P.Parts = {"a\nb"};
  P.FailErrno = EIO;
  EXPECT_EQ(ReadAll(P), (std::vector<std::string>{"1:a", "failed " + std::to_string(EIO)}));
}

// The hook runs before each read once the bytes so far are used: so often
// as the source reads, and never while a read's lines remain.
TEST(LineSource, HookRunsBeforeEachReadOnly) {
  Pieces P;
  P.Parts = {"a\nb\nc\n", "d\n"};
  EXPECT_EQ(ReadAll(P), (std::vector<std::string>{"1:a", "2:b", "3:c", "4:d", "end"}));
  EXPECT_EQ(P.Drained, 3);  // before the two pieces and before the end
}

struct QuoteCase {
  const char* label;
  std::string text, want;
};

const QuoteCase QuoteCases[] = {
    {"Plain", "2019-02-30", "\"2019-02-30\""},
    {"ControlBytes", "a\tb\x1b[31m", "\"a?b?[31m\""},
    {"InvalidUtf8", "caf\xE9", "\"caf?\""},
    {"NoBreakSpace", "2019-02-03\xC2\xA0" "10:30", "\"2019-02-03<U+00A0>10:30\""},
    {"ByteOrderMark", "\xEF\xBB\xBFx", "\"<U+FEFF>x\""},
    {"ZeroWidthSpace", "a\xE2\x80\x8B", "\"a<U+200B>\""},
    {"VisibleUtf8Kept", "caf\xC3\xA9 \xE2\x98\x89", "\"caf\xC3\xA9 \xE2\x98\x89\""},
    {"CutAfter40Bytes", std::string(41, 'x'), "\"" + std::string(40, 'x') + "\"..."},
    {"FortyBytesWhole", std::string(40, 'x'), "\"" + std::string(40, 'x') + "\""},
};

class QuotedTextTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedTextTest, ShowsWhatATerminalWouldHide) { EXPECT_EQ(QuotedText(GetParam().text), GetParam().want); }

INSTANTIATE_TEST_SUITE_P(Texts, QuotedTextTest, testing::ValuesIn(QuoteCases),
                         [](const auto& i) { return std::string(i.param.label); });

}  // namespace
