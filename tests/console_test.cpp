// The console layer and the prompts, driven in memory through byte sources
// and sinks that can deliver in small pieces, be interrupted or fail.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dialogue/console.h"
#include "dialogue/dialogue_loop.h"
#include "dialogue/prompts.h"
#include "tests/support/memory_streams.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// Wraps the three in-memory streams in a console named "sunpole", the name every expected error
// line below starts with. Only the addresses of In, Out and Err go into the source and sinks, so
// each test keeps those objects alive as long as the console.
Console MemoryConsole(MemorySource& In, MemorySink& Out, MemorySink& Err) {
  return OpenConsole(ByteSource{SourceRead, &In}, ByteSink{SinkWrite, &Out},
                     ByteSink{SinkWrite, &Err}, "sunpole");
}

// ---------------------------------------------------------------- lines

struct LineCase {
  const char* label;
  std::string_view input;
  std::vector<std::string> lines;  // delivered before the end of input
};

// Line ends are LF or CRLF. A CR that no LF follows is dropped, and 0x1A throws away the rest of
// its line up to the next line end. Any byte read makes a last line, even without a line end: "\r"
// gives one empty line, while "" gives none. The last row uses the s suffix because a plain
// literal would be cut at its leading NUL, and the test then checks that NUL, TAB, 0xF8, 0xFF and
// ESC are all kept.
const LineCase LineCases[] = {
    {"LineFeed", "ab\ncd\n"sv, {"ab", "cd"}},
    {"CarriageReturnLineFeed", "ab\r\ncd\r\n"sv, {"ab", "cd"}},
    {"EmptyLines", "\n\r\n\n"sv, {"", "", ""}},
    {"LoneCarriageReturnDropped", "a\rb\r\rc\n"sv, {"abc"}},
    {"CarriageReturnsBeforeLineEnd", "ab\r\r\n"sv, {"ab"}},
    {"LoneCarriageReturnAtEnd", "\r"sv, {""}},
    {"TextAndCarriageReturnAtEnd", "ab\r"sv, {"ab"}},
    {"EndOfTextDiscardsRestOfLine", "ab\x1a" "cd\r\nef\n"sv, {"ab", "ef"}},
    {"EndOfTextFirst", "\x1a" "cd\nef"sv, {"", "ef"}},
    {"EndOfTextAtEndOfInput", "ab\x1a" "cd"sv, {"ab"}},
    {"LastLineWithoutLineEnd", "ab\ncd"sv, {"ab", "cd"}},
    {"NoInput", ""sv, {}},
    {"EveryOtherByteKept", "\x00\t \xF8\xFF\x1b\n"sv, {"\x00\t \xF8\xFF\x1b"s}},
};

class LineReaderTest : public testing::TestWithParam<LineCase> {};

// Each case runs twice with a fresh source and console, so both read sizes must give the same
// lines.
TEST_P(LineReaderTest, DeliversLinesThenEndOfInput) {
  const LineCase& c = GetParam();
  // Whole at once and one byte per read: a carriage return at the end of
  // one read must still see the line feed of the next.
  for (const std::size_t chunk : {SIZE_MAX, std::size_t{1}}) {
    SCOPED_TRACE(chunk == 1 ? "one byte per read" : "whole input per read");
    MemorySource in;
    in.Data = std::string(c.input);
    in.Chunk = chunk;
    MemorySink out, err;
    Console con = MemoryConsole(in, out, err);
    std::string line;
    for (const std::string& want : c.lines) {
      ASSERT_EQ(ReadTextLine(con, line), LineRead::Line);
      EXPECT_EQ(line, want);
    }
    // After the last line, end of input is reported with the line emptied. Reaching it neither
    // stops the console nor writes to the error sink.
    EXPECT_EQ(ReadTextLine(con, line), LineRead::EndOfInput);
    EXPECT_EQ(line, "");
    EXPECT_EQ(ReadTextLine(con, line), LineRead::EndOfInput);  // and so on
    EXPECT_FALSE(con.Stopped);
    EXPECT_EQ(err.Data, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, LineReaderTest, testing::ValuesIn(LineCases),
                         [](const auto& i) { return std::string(i.param.label); });

// A line of the longest length is delivered whole across many reads; one
// byte more stops the console with its one report, the output pending
// handed on first.
TEST(LineReaderTest, VeryLongLineIsDeliveredWhole) {
  // Builds a line of exactly ConsoleLineLimit bytes by appending ten-byte groups and trimming the
  // surplus.
  std::string longLine;
  while (longLine.size() < ConsoleLineLimit) longLine += "0123456789";
  longLine.resize(ConsoleLineLimit);
  {
    MemorySource in;
    in.Data = longLine + "\r\nnext\n";
    // 4093 keeps read boundaries off any round size, so the line and its CRLF are split across
    // many reads.
    in.Chunk = 4093;
    MemorySink out, err;
    Console con = MemoryConsole(in, out, err);
    std::string line;
    ASSERT_EQ(ReadTextLine(con, line), LineRead::Line);
    EXPECT_EQ(line.size(), longLine.size());
    EXPECT_TRUE(line == longLine);
    ASSERT_EQ(ReadTextLine(con, line), LineRead::Line);
    EXPECT_EQ(line, "next");
  }
  MemorySource in;
  // A single extra "0" pushes the line one byte past the limit. The report below gives that limit
  // as 1048576 bytes.
  in.Data = longLine + "0\r\nnext\n";
  in.Chunk = 4093;
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  // This prompt text is still pending when the read fails. The assertion on out.Data shows it is
  // handed on before the error line.
  WriteText(con, "Day: ");
  std::string line;
  EXPECT_EQ(ReadTextLine(con, line), LineRead::Failure);
  EXPECT_TRUE(con.Stopped);
  EXPECT_EQ(con.ExitCode, 1);
  EXPECT_EQ(out.Data, "Day: ");
  EXPECT_EQ(err.Data, "sunpole: cannot read standard input: a line is longer than 1048576 bytes\r\n");
}

TEST(LineReaderTest, InterruptedReadsAreRetried) {
  MemorySource in;
  in.Data = "ab\n";
  // The source reports an interruption three times before delivering "ab\n". ReadTextLine retries
  // each time and still returns the line.
  in.Interrupts = 3;
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  std::string line;
  ASSERT_EQ(ReadTextLine(con, line), LineRead::Line);
  EXPECT_EQ(line, "ab");
  EXPECT_FALSE(con.Stopped);
}

TEST(LineReaderTest, BrokenInputPipeIsEndOfInput) {
  MemorySource in;
  in.Data = "ab";  // then the source fails with EPIPE
  // On input, EPIPE counts as an ordinary end: no error line, and the console keeps running.
  // Compare the output test below, where EPIPE stops the console.
  in.FailErrno = EPIPE;
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  std::string line;
  ASSERT_EQ(ReadTextLine(con, line), LineRead::Line);
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(ReadTextLine(con, line), LineRead::EndOfInput);
  EXPECT_FALSE(con.Stopped);
  EXPECT_EQ(err.Data, "");
}

// Any read errno other than a broken pipe stops the console with exit code 1. It writes one line:
// the program name, what failed, and the errno's system text.
TEST(LineReaderTest, ReadErrorStopsWithOneErrorLine) {
  MemorySource in;
  in.Data = "ab";  // then the source fails
  in.FailErrno = EISDIR;
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  WriteText(con, "pending");
  std::string line;
  EXPECT_EQ(ReadTextLine(con, line), LineRead::Failure);
  EXPECT_TRUE(con.Stopped);
  EXPECT_EQ(con.ExitCode, 1);
  EXPECT_EQ(out.Data, "pending");  // flushed before the report
  EXPECT_EQ(err.Data, "sunpole: cannot read standard input: Is a directory\r\n");
  // A stopped console reads and writes nothing more.
  const int calls = in.Calls;
  WriteText(con, "more");
  FlushOutput(con);
  EXPECT_EQ(ReadTextLine(con, line), LineRead::Failure);
  EXPECT_EQ(in.Calls, calls);
  EXPECT_EQ(out.Data, "pending");
}

// ---------------------------------------------------------------- output

TEST(ConsoleOutputTest, ShortAndInterruptedWritesAreContinued) {
  MemorySource in;
  MemorySink out, err;
  // The sink takes at most three bytes per call and is interrupted twice. FlushOutput keeps
  // calling it until all 17 bytes have gone.
  out.Chunk = 3;
  out.Interrupts = 2;
  Console con = MemoryConsole(in, out, err);
  WriteText(con, "Position angle");
  // WriteByte passes 0xF8 through unchanged, as the flushed data shows.
  WriteByte(con, '\xF8');
  WriteLineEnd(con);
  EXPECT_EQ(out.Data, "");  // nothing is written before a flush
  FlushOutput(con);
  EXPECT_EQ(out.Data, "Position angle\xF8\r\n");
  EXPECT_FALSE(con.Stopped);
}

TEST(ConsoleOutputTest, FullBlockIsHandedOnWithoutFlush) {
  MemorySource in;
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  const std::string row(25, 'r');
  std::size_t written = 0;
  // Writes 25-byte rows until the pending output reaches ConsoleOutputBlock. Exactly one sink call
  // then holds every byte, so a full block goes out without FlushOutput.
  while (written < ConsoleOutputBlock) {
    WriteText(con, row);
    written += row.size();
  }
  EXPECT_EQ(out.Calls, 1);
  EXPECT_EQ(out.Data.size(), written);
}

TEST(ConsoleOutputTest, WriteErrorStopsWithOneErrorLine) {
  MemorySource in;
  MemorySink out, err;
  // The sink takes four bytes and then fails with EPIPE. On output this is an error: exit code 1
  // and one report.
  out.Capacity = 4;
  out.FailErrno = EPIPE;
  Console con = MemoryConsole(in, out, err);
  WriteText(con, "abcdefgh");
  FlushOutput(con);
  EXPECT_TRUE(con.Stopped);
  EXPECT_EQ(con.ExitCode, 1);
  EXPECT_EQ(out.Data, "abcd");
  EXPECT_EQ(err.Data, "sunpole: cannot write to standard output: Broken pipe\r\n");
  // StopConsole after a failure leaves exit code 1 in place instead of resetting it to a normal
  // exit.
  StopConsole(con);  // a later normal end keeps the failure
  EXPECT_EQ(con.ExitCode, 1);
}

// The report names the program the console was opened for.
TEST(ConsoleOutputTest, ErrorLineStartsWithTheGivenProgramName) {
  MemorySource in;
  MemorySink out, err;
  // With no capacity, the first flush fails before any byte is taken.
  out.Capacity = 0;
  out.FailErrno = ENOSPC;
  Console con = OpenConsole(ByteSource{SourceRead, &in}, ByteSink{SinkWrite, &out},
                            ByteSink{SinkWrite, &err}, "solar-table");
  WriteText(con, "row");
  FlushOutput(con);
  EXPECT_EQ(err.Data, "solar-table: cannot write to standard output: No space left on device\r\n");
}

// ---------------------------------------------------------------- prompts

struct PromptCase {
  const char* label;
  std::string_view prompt, defaultText, input;
  std::string_view wantShown, wantDefault;
};

// The prompt is shown as prompt, then " (", the default, and ") ". A prompt ending in a blank
// therefore gives two blanks: "     Day:  (3) ". An empty default shows the bare prompt. A typed
// line replaces the default exactly, blanks included. An empty line, LF or CRLF, keeps the
// default. Prompt bytes go through the code page map (0xF6 to 0x94, 0xDF to 0xE1), but the default
// is written as stored.
constexpr PromptCase PromptCases[] = {
    {"DefaultInParentheses", "     Day: ", "3", "\n", "     Day:  (3) ", "3"},
    {"EmptyDefaultShowsBarePrompt", "     Day: ", "", "\n", "     Day: ", ""},
    {"TypedLineReplacesDefaultAsTyped", " UT (hh:mm:ss) : ", "00:00:00", " 10:30 \n",
     " UT (hh:mm:ss) :  (00:00:00) ", " 10:30 "},
    {"EmptyLineKeepsDefault", "   Month: ", "2", "\r\n", "   Month:  (2) ", "2"},
    // The prompt passes through the code page map, the default does not.
    {"PromptConvertedDefaultNot", "Gr\xF6\xDF" "e: ", "\xFC", "\n",
     "Gr\x94\xE1" "e:  (\xFC) ", "\xFC"},
};

class PromptLineTest : public testing::TestWithParam<PromptCase> {};

TEST_P(PromptLineTest, ShowsDefaultAndReadsLine) {
  const PromptCase& c = GetParam();
  MemorySource in;
  in.Data = std::string(c.input);
  MemorySink out, err;
  // The source records what the output sink held at each read. This lets the test check that the
  // prompt was flushed before input was requested.
  in.Watched = &out;
  Console con = MemoryConsole(in, out, err);
  std::string defaultText(c.defaultText);
  PromptLine(con, std::string(c.prompt), defaultText);
  EXPECT_EQ(out.Data, c.wantShown);
  ASSERT_FALSE(in.SeenAtRead.empty());
  EXPECT_EQ(in.SeenAtRead.front(), c.wantShown);  // flushed before the read
  EXPECT_EQ(defaultText, c.wantDefault);
  EXPECT_FALSE(con.Stopped);
}

INSTANTIATE_TEST_SUITE_P(Layout, PromptLineTest, testing::ValuesIn(PromptCases),
                         [](const auto& i) { return std::string(i.param.label); });

// End of input at a prompt writes a line end and stops the console with exit code 0. The default
// stays as it was.
TEST(PromptLineTest, EndOfInputEndsLineAndStopsWithZero) {
  MemorySource in;
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  std::string defaultText = "3";
  PromptLine(con, "     Day: ", defaultText);
  EXPECT_EQ(out.Data, "     Day:  (3) \r\n");
  EXPECT_TRUE(con.Stopped);
  EXPECT_EQ(con.ExitCode, 0);
  EXPECT_EQ(defaultText, "3");
  EXPECT_EQ(err.Data, "");
}

struct IntegerCase {
  const char* label;
  std::string_view input;
  std::string_view wantOutput;  // from the first prompt on, default "3"
  std::string_view wantDefault;
  int32_t wantValue;
  bool wantStopped;  // by the end of input
};

// A rejected text rings the bell (\a) and becomes the next default. For example, "15 " fails
// because of its trailing blank and is shown again as "(15 )". The empty line that follows keeps
// "15 ", which is rejected again, so the bell rings a second time before "7" is accepted. A
// leading blank is accepted and the text is kept as typed, " 15".
constexpr IntegerCase IntegerCases[] = {
    {"LeadingBlankValid", " 15\n", "     Day:  (3) ", " 15", 15, false},
    {"KeptDefault", "\n", "     Day:  (3) ", "3", 3, false},
    {"TrailingBlankRingsAndStaysDefault", "15 \n\n7\n",
     "     Day:  (3) \a     Day:  (15 ) \a     Day:  (15 ) ", "7", 7, false},
    {"LettersRing", "abc\n-12\n", "     Day:  (3) \a     Day:  (abc) ", "-12", -12, false},
    // The value of a rejected text is stored all the same.
    {"EndOfInputWhileRejected", "12a",
     "     Day:  (3) \a     Day:  (12a) \r\n", "12a", 12, true},
};

class PromptIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(PromptIntegerTest, RingsAndRetriesUntilValid) {
  const IntegerCase& c = GetParam();
  MemorySource in;
  in.Data = std::string(c.input);
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  std::string defaultText = "3";
  // -99 is a value no case expects, so every row proves that PromptInteger wrote the result.
  int32_t value = -99;
  PromptInteger(con, "     Day: ", defaultText, value);
  EXPECT_EQ(out.Data, c.wantOutput);
  EXPECT_EQ(defaultText, c.wantDefault);
  EXPECT_EQ(value, c.wantValue);
  EXPECT_EQ(con.Stopped, c.wantStopped);
  EXPECT_EQ(con.ExitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(Retry, PromptIntegerTest, testing::ValuesIn(IntegerCases),
                         [](const auto& i) { return std::string(i.param.label); });

struct AnswerCase {
  const char* label;
  std::string_view input;
  char start, want;
};

// The answer is the last byte of the typed line, with no case folding: "no" gives 'o', "n " gives
// a blank, "N" stays 'N'. An empty line keeps the starting byte.
constexpr AnswerCase AnswerCases[] = {
    {"No", "no\n", 'y', 'o'},       {"Yes", "yes\n", 'y', 's'},
    {"NBlank", "n \n", 'y', ' '},   {"UpperN", "N\n", 'y', 'N'},
    {"YesNo", "yn\n", 'y', 'n'},    {"EmptyKeeps", "\n", 's', 's'},
};

class PromptAnswerCharTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(PromptAnswerCharTest, TakesLastByte) {
  const AnswerCase& c = GetParam();
  MemorySource in;
  in.Data = std::string(c.input);
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  char answer = c.start;
  PromptAnswerChar(con, " once more (y/n) ? ", answer);
  EXPECT_EQ(answer, c.want);
  // The current answer is shown as the default, in the same layout as PromptLine.
  EXPECT_EQ(out.Data, " once more (y/n) ?  ("s + c.start + ") ");
}

INSTANTIATE_TEST_SUITE_P(Answers, PromptAnswerCharTest, testing::ValuesIn(AnswerCases),
                         [](const auto& i) { return std::string(i.param.label); });

// ---------------------------------------------------------------- dialogue

const std::string Opening =
    " Calculation of the position angle of the sun's north pole\r\n " + std::string(57, '=') +
    "\r\n\r\n Input of the date of interest\r\n " + std::string(29, '-') + "\r\n";

// End of input at the first prompt ends the dialogue with 0. The output is the opening, the Day
// prompt and a line end.
TEST(RunDialogueTest, EndOfInputAtFirstPromptExitsWithZero) {
  MemorySource in;
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  EXPECT_EQ(RunDialogue(con), 0);
  EXPECT_EQ(out.Data, Opening + "     Day:  (3) \r\n");
  EXPECT_EQ(err.Data, "");
}

TEST(RunDialogueTest, OneWritePerPromptNotPerRow) {
  // 99 rows from -80:00:00; the output reaches the sink at the five prompts
  // and at the end only.
  MemorySource in;
  // Three empty lines keep the defaults for day, month and year. "-80:00:00" is the time, and "n"
  // declines another run.
  in.Data = "\n\n\n-80:00:00\nn\n";
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  EXPECT_EQ(RunDialogue(con), 0);
  // Six calls: one flush at each of the five prompts and one at the end. The table rows do not
  // cause a write of their own.
  EXPECT_EQ(out.Calls, 6);
  EXPECT_EQ(out.Data.substr(out.Data.size() - 28), "\r\n once more (y/n) ?  (y) \r\n");
}

TEST(RunDialogueTest, FailingOutputExitsWithOneErrorLine) {
  MemorySource in;
  in.Data = "\n\n\n\nn\n";
  MemorySink out, err;
  // Even though FailErrno is unset, the expected report names "No space left on device" for a sink
  // with no room.
  out.Capacity = 0;
  Console con = MemoryConsole(in, out, err);
  EXPECT_EQ(RunDialogue(con), 1);
  EXPECT_EQ(err.Data, "sunpole: cannot write to standard output: No space left on device\r\n");
  // The read count is zero because the first prompt's flush fails and the dialogue stops before
  // reading.
  EXPECT_EQ(in.Calls, 0);  // the first prompt could not be shown, so nothing was read
}

TEST(RunDialogueTest, FailureInsideTableStopsTheTable) {
  // Some 5000 rows fill more than one output block; the sink fails at the
  // first block of the table, and the answer line is never read.
  MemorySource in;
  in.Data = "\n\n\n-5000:00:00\nn\n";
  // The source hands over one byte per read, so in.Pos is exactly the number of bytes consumed.
  in.Chunk = 1;  // so that the source position tells how far the dialogue read
  MemorySink out, err;
  // 1000 bytes is room for the opening and the prompts but not for the table's first output block.
  out.Capacity = 1000;
  Console con = MemoryConsole(in, out, err);
  EXPECT_EQ(RunDialogue(con), 1);
  EXPECT_EQ(err.Data, "sunpole: cannot write to standard output: No space left on device\r\n");
  // The two unread bytes are "n\n", the answer to the once-more question.
  EXPECT_EQ(in.Pos, in.Data.size() - 2);
  EXPECT_LT(LoopValue, 0.0L);  // the rows after the failure were not computed
}

struct ClockRangeCase {
  const char* label;
  long double clock;
  bool accepted;
};

// The lower bound is inclusive: -1000000 is accepted, while the next long double below it is
// refused. Among these cases only infinities and NaN are rejected above the bound, and 1e30 is
// accepted.
const ClockRangeCase ClockRangeCases[] = {
    {"EarliestAccepted", -1000000.0L, true},
    {"JustBeforeEarliest", std::nextafter(-1000000.0L, -2000000.0L), false},
    {"Midnight", 0.0L, true},
    {"FarFutureFinite", 1e30L, true},
    {"Infinite", std::numeric_limits<long double>::infinity(), false},
    {"MinusInfinite", -std::numeric_limits<long double>::infinity(), false},
    {"NotANumber", std::numeric_limits<long double>::quiet_NaN(), false},
};

class AcceptedClockTest : public testing::TestWithParam<ClockRangeCase> {};

TEST_P(AcceptedClockTest, FiniteAndNotBeforeAMillionHoursBack) {
  EXPECT_EQ(IsAcceptedClock(GetParam().clock), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(TimePrompt, AcceptedClockTest, testing::ValuesIn(ClockRangeCases),
                         [](const auto& i) { return std::string(i.param.label); });

// The source fails on its first read with EIO. The opening and the Day prompt have already been
// flushed, without a line end, before the report is written.
TEST(RunDialogueTest, FailingInputExitsWithOneErrorLine) {
  MemorySource in;
  in.FailErrno = EIO;
  MemorySink out, err;
  Console con = MemoryConsole(in, out, err);
  EXPECT_EQ(RunDialogue(con), 1);
  EXPECT_EQ(out.Data, Opening + "     Day:  (3) ");
  EXPECT_EQ(err.Data, "sunpole: cannot read standard input: Input/output error\r\n");
}

}  // namespace
