// sunpole-ephemeris's arguments refused, its help and version, and
// standard output that cannot be written: one line on standard error and
// the exit code, in memory through RunTool and through the real program.

#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/memory_streams.h"
#include "tests/support/process.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- errors

const ErrorCase ErrorCases[] = {
    {"NoSuchDay", {"2019-02-30"}, "sunpole-ephemeris: 2019-02-30: February 2019 has no day 30\n"},
    {"NoLeapDayInGregorian1900", {"1900-02-29"},
     "sunpole-ephemeris: 1900-02-29: February 1900 has no day 29\n"},
    {"DayZero", {"2019-03-00"}, "sunpole-ephemeris: 2019-03-00: March 2019 has no day 0\n"},
    {"MonthThirteen", {"2019-13-01"}, "sunpole-ephemeris: 2019-13-01: there is no month 13\n"},
    {"GapStart", {"1582-10-05"},
     "sunpole-ephemeris: 1582-10-05: 1582-10-05 to 1582-10-14 do not exist: the Gregorian "
     "calendar follows 1582-10-04 with 1582-10-15\n"},
    {"GapEnd", {"1582-10-14T23:59"},
     "sunpole-ephemeris: 1582-10-14T23:59: 1582-10-05 to 1582-10-14 do not exist: the Gregorian "
     "calendar follows 1582-10-04 with 1582-10-15\n"},
    {"Hour24", {"2019-02-03T24:00"}, "sunpole-ephemeris: 2019-02-03T24:00: there is no hour 24 (0 to 23)\n"},
    {"Minute60", {"2019-02-03T10:60"},
     "sunpole-ephemeris: 2019-02-03T10:60: there is no minute 60 (0 to 59)\n"},
    {"LeapSecond", {"2016-12-31T23:59:60"},
     "sunpole-ephemeris: 2016-12-31T23:59:60: there is no second 60 (0 to 59; UT has no leap "
     "seconds)\n"},
    {"OneDigitMonth", {"2019-2-03"},
     "sunpole-ephemeris: 2019-2-03: not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
     "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
    {"TrailingText", {"2019-02-03T10:30:00Zx"},
     "sunpole-ephemeris: 2019-02-03T10:30:00Zx: not an instant: expected YYYY-MM-DD, "
     "YYYY-MM-DDTHH:MM or YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
    {"TenDecimals", {"2019-02-03T10:30:00.1234567890"},
     "sunpole-ephemeris: 2019-02-03T10:30:00.1234567890: more than 9 decimals of a second (the "
     "finest step is a nanosecond)\n"},
    {"YearOutOfRange", {"+1000001-01-01"},
     "sunpole-ephemeris: +1000001-01-01: the year must lie within -1000000 and +1000000\n"},
    // A bad instant among good ones: no row at all.
    {"BadAmongGood", {"2019-02-03", "2019-02-30"},
     "sunpole-ephemeris: 2019-02-30: February 2019 has no day 30\n"},
    // A control byte of an argument is not written, so the line stays one.
    {"ControlBytesInTheArgument", {"2019\n02"},
     "sunpole-ephemeris: 2019?02: not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
     "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
    {"BadJulianDate", {"--jd", "2458517,5"},
     "sunpole-ephemeris: 2458517,5: not a Julian Date: expected a decimal number such as "
     "2458517.5\n"},
    {"StepZero", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "0.0h"},
     "sunpole-ephemeris: --step 0.0h: the step must be greater than zero\n"},
    {"StepNegative", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "-1h"},
     "sunpole-ephemeris: --step -1h: the step must be greater than zero\n"},
    {"StepWithoutUnit", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "3"},
     "sunpole-ephemeris: --step 3: not a duration: expected a number and a unit s, m, h or d, as "
     "90s, 30m, 1h or 2.5d\n"},
    {"StepUnknownUnit", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1w"},
     "sunpole-ephemeris: --step 1w: not a duration: expected a number and a unit s, m, h or d, as "
     "90s, 30m, 1h or 2.5d\n"},
    {"StepBelowANanosecond", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "0.0000000001s"},
     "sunpole-ephemeris: --step 0.0000000001s: the step is not a whole number of nanoseconds\n"},
    {"BadFrom", {"--from", "2019-13-01", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --from 2019-13-01: there is no month 13\n"},
    {"ToBeforeFrom", {"--from", "2019-02-05", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --to 2019-02-04: before --from 2019-02-05\n"},
    {"RangeWithoutStep", {"--from", "2019-02-03", "--to", "2019-02-04"},
     "sunpole-ephemeris: --step: missing: a range needs --from, --to and --step\n"},
    {"RangeAndInstants", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h", "2019-02-03"},
     "sunpole-ephemeris: 2019-02-03: instants cannot be given with --from, --to and --step\n"},
    {"RangeOfJulianDates", {"--jd", "--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --jd: is not for ranges: --from and --to are calendar instants\n"},
    {"InputAndInstants", {"-", "2019-02-03"},
     "sunpole-ephemeris: -: reads the instants from standard input and takes no other instant\n"},
    {"UnknownOption", {"--frobnicate", "2019-02-03"},
     "sunpole-ephemeris: --frobnicate: unknown option (see --help)\n"},
    {"UnknownShortOption", {"-x", "2019-02-03"},
     "sunpole-ephemeris: -x: unknown option (see --help)\n"},
    {"NoInstant", {},
     "sunpole-ephemeris: no instant: give instants, - for standard input, or --from, --to and "
     "--step (see --help)\n"},
    {"DecimalsTooMany", {"--decimals", "13", "2019-02-03"},
     "sunpole-ephemeris: --decimals 13: must be a whole number from 0 to 12\n"},
    {"DecimalsNotANumber", {"--decimals", "four", "2019-02-03"},
     "sunpole-ephemeris: --decimals four: must be a whole number from 0 to 12\n"},
    {"UnknownFormat", {"--format", "xml", "2019-02-03"},
     "sunpole-ephemeris: --format xml: must be tsv, csv or json\n"},
    {"DiskWithoutInstant", {"--disk"}, "sunpole-ephemeris: --disk: needs exactly one instant\n"},
    {"DiskWithTwoInstants", {"--disk", "2019-02-03", "2019-02-04"},
     "sunpole-ephemeris: --disk: needs exactly one instant\n"},
    {"DiskFromInput", {"--disk", "-"}, "sunpole-ephemeris: --disk: needs exactly one instant (not -)\n"},
    {"DiskWithRange", {"--disk", "2019-02-03", "--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h"},
     "sunpole-ephemeris: --disk: takes one instant, not --from, --to or --step\n"},
    {"DiskBadInstant", {"--disk", "2019-02-30"},
     "sunpole-ephemeris: 2019-02-30: February 2019 has no day 30\n"},
    {"DiameterTooSmall", {"--disk", "2019-02-03", "--diameter", "49.9"},
     "sunpole-ephemeris: --diameter 49.9: must be a number of millimetres from 50 to 170\n"},
    // 170 mm is the largest disc whose compass letters keep 10 mm inside
    // the page.
    {"DiameterTooLarge", {"--disk", "2019-02-03", "--diameter", "170.1"},
     "sunpole-ephemeris: --diameter 170.1: must be a number of millimetres from 50 to 170\n"},
    {"GridNotOffered", {"--disk", "2019-02-03", "--grid", "20"},
     "sunpole-ephemeris: --grid 20: must be 5, 10, 15 or 30 degrees, or 0 for none\n"},
    {"MeridiansUnknown", {"--disk", "2019-02-03", "--meridians", "stonyhurst"},
     "sunpole-ephemeris: --meridians stonyhurst: must be central or carrington\n"},
    {"MeridiansWithoutDisk", {"--meridians", "central", "2019-02-03"},
     "sunpole-ephemeris: --meridians: is only for --disk\n"},
    {"OverlayWithoutDisk", {"--overlay", "2019-02-03"}, "sunpole-ephemeris: --overlay: is only for --disk\n"},
    {"ObserverWithoutDisk", {"--observer", "A. Observer", "2019-02-03"},
     "sunpole-ephemeris: --observer: is only for --disk\n"},
    {"FormOnOverlay", {"--disk", "2019-02-03", "--overlay", "--site", "Kew"},
     "sunpole-ephemeris: --site: does not apply to --overlay\n"},
    {"FormTextTwoLines", {"--disk", "2019-02-03", "--notes", "spots\nfaculae"},
     "sunpole-ephemeris: --notes: holds a control character\n"},
    {"FormTextNotUtf8", {"--disk", "2019-02-03", "--observer", "\xff"},
     "sunpole-ephemeris: --observer: is not UTF-8\n"},
    {"FormTextTooWide", {"--disk", "2019-02-03", "--seeing", std::string(60, 'W')},
     "sunpole-ephemeris: --seeing: is wider than its line on the form (29 mm)\n"},
    {"EmptyObserver", {"--disk", "2019-02-03", "--observer="},
     "sunpole-ephemeris: --observer: the value is empty\n"},
    {"DiameterWithoutDisk", {"--diameter", "100", "2019-02-03"},
     "sunpole-ephemeris: --diameter: is only for --disk\n"},
    {"GridWithoutDisk", {"--grid", "10", "2019-02-03"}, "sunpole-ephemeris: --grid: is only for --disk\n"},
    {"MirrorWithoutDisk", {"-", "--mirror"}, "sunpole-ephemeris: --mirror: is only for --disk, --locate and --where\n"},
    {"DiskOptionWithRange", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h", "--diameter=100"},
     "sunpole-ephemeris: --diameter: is only for --disk\n"},
    // The table's options do not apply to the disc.
    {"FormatWithDisk", {"--disk", "2019-02-03", "--format", "csv"},
     "sunpole-ephemeris: --format: does not apply to --disk\n"},
    {"DecimalsWithDisk", {"--decimals", "2", "--disk", "2019-02-03"},
     "sunpole-ephemeris: --decimals: does not apply to --disk\n"},
    {"JulianDatesWithDisk", {"--jd", "--disk", "2458517.5"}, "sunpole-ephemeris: --jd: does not apply to --disk\n"},
    {"NoHeaderWithDisk", {"--disk", "2019-02-03", "--no-header"},
     "sunpole-ephemeris: --no-header: does not apply to --disk\n"},
    {"StepWithDisk", {"--disk=2019-02-03", "--step", "1h"},
     "sunpole-ephemeris: --disk: takes one instant, not --from, --to or --step\n"},
    // Empty values are refused, not taken as the defaults.
    {"EmptyGrid", {"--disk", "2019-02-03", "--grid", ""}, "sunpole-ephemeris: --grid: the value is empty\n"},
    {"EmptyDiameter", {"--disk", "2019-02-03", "--diameter="}, "sunpole-ephemeris: --diameter: the value is empty\n"},
    {"EmptyOutput", {"-o", "", "2019-02-03"}, "sunpole-ephemeris: -o: the value is empty\n"},
    {"EmptyFormat", {"--format", "", "2019-02-03"}, "sunpole-ephemeris: --format: the value is empty\n"},
    {"EmptyDisk", {"--disk="}, "sunpole-ephemeris: --disk: the value is empty\n"},
    // Missing values and repeated options: the command's own line, the
    // option as typed.
    {"MissingFrom", {"2019-02-03", "--from"}, "sunpole-ephemeris: --from: needs a value: INSTANT\n"},
    {"MissingDecimals", {"2019-02-03", "--decimals"}, "sunpole-ephemeris: --decimals: needs a value: N\n"},
    {"MissingFormat", {"2019-02-03", "--format"}, "sunpole-ephemeris: --format: needs a value: FORMAT\n"},
    {"MissingOutputShort", {"2019-02-03", "-o"}, "sunpole-ephemeris: -o: needs a value: FILE\n"},
    {"MissingOutputLong", {"--output", "--format", "csv", "2019-02-03"},
     "sunpole-ephemeris: --output: needs a value: FILE\n"},
    {"RepeatedFrom", {"--from", "2019-02-03", "--from", "2019-02-04"},
     "sunpole-ephemeris: --from: is given more than once\n"},
    {"RepeatedOutputInTwoSpellings", {"-o", "a.tsv", "--output=b.tsv", "2019-02-03"},
     "sunpole-ephemeris: --output: is given more than once\n"},
    {"FlagWithValue", {"--mirror=yes", "--disk", "2019-02-03"}, "sunpole-ephemeris: --mirror: takes no value\n"},
    // A value as the user typed it, in either spelling.
    {"JoinedValue", {"--decimals=13", "2019-02-03"},
     "sunpole-ephemeris: --decimals=13: must be a whole number from 0 to 12\n"},
    {"JoinedGrid", {"--disk=2019-02-03", "--grid=7"},
     "sunpole-ephemeris: --grid=7: must be 5, 10, 15 or 30 degrees, or 0 for none\n"},
    {"BadDiskInstantJoined", {"--disk=2019-13-01"}, "sunpole-ephemeris: 2019-13-01: there is no month 13\n"},
    {"BadOffset", {"2019-02-03T10:30+24:00"},
     "sunpole-ephemeris: 2019-02-03T10:30+24:00: the UTC offset must lie within -23:59 and +23:59\n"},
    // Marks: only on the disc; each --mark as typed with what is wrong.
    {"MarkWithoutDisk", {"--mark", "10,20", "2019-02-03"}, "sunpole-ephemeris: --mark: is only for --disk\n"},
    {"MarksWithoutDisk", {"2019-02-03", "--marks", "spots.txt"},
     "sunpole-ephemeris: --marks: is only for --disk\n"},
    {"MarkLatitudeBeyond90", {"--disk", "2019-02-03", "--mark", "90.5,20"},
     "sunpole-ephemeris: --mark 90.5,20: the latitude must lie between -90 and 90 degrees\n"},
    {"SecondMarkBad", {"--disk", "2019-02-03", "--mark", "10,20", "--mark=-91,0,x"},
     "sunpole-ephemeris: --mark=-91,0,x: the latitude must lie between -90 and 90 degrees\n"},
    {"MarkOverflows", {"--disk", "2019-02-03", "--mark", "1e9999,20"},
     "sunpole-ephemeris: --mark 1e9999,20: the latitude is not a finite number\n"},
    {"MarkLongitudeNaN", {"--disk", "2019-02-03", "--mark", "10,nan"},
     "sunpole-ephemeris: --mark 10,nan: the longitude is not a number\n"},
    {"MarkLongitudeInfinite", {"--disk", "2019-02-03", "--mark", "10,-inf,x"},
     "sunpole-ephemeris: --mark 10,-inf,x: the longitude is not a number\n"},
    {"MarkLongitudeMissing", {"--disk", "2019-02-03", "--mark", "10,"},
     "sunpole-ephemeris: --mark 10,: the longitude is not a number\n"},
    {"MarkExponentTooLong", {"--disk", "2019-02-03", "--mark", "1e00001,5"},
     "sunpole-ephemeris: --mark 1e00001,5: the latitude is not a number\n"},
    {"MarkBlankSeparated", {"--disk", "2019-02-03", "--mark", "10 20"},
     "sunpole-ephemeris: --mark 10 20: must be LAT,LON or LAT,LON,LABEL, in degrees\n"},
    {"MarkLabelControl", {"--disk", "2019-02-03", "--mark", "1,2,a\tb"},
     "sunpole-ephemeris: --mark 1,2,a?b: the label holds a control character\n"},
    {"MarkLabelTooWide", {"--disk", "2019-02-03", "--mark", "1,2,Active region group number 13664"},
     "sunpole-ephemeris: --mark 1,2,Active region group number 13664: the label is wider than 40 mm on "
     "the page\n"},
    {"MarkEmpty", {"--disk", "2019-02-03", "--mark="}, "sunpole-ephemeris: --mark: the value is empty\n"},
    {"MarksRepeated", {"--disk", "2019-02-03", "--marks", "a", "--marks", "b"},
     "sunpole-ephemeris: --marks: is given more than once\n"},
};

// Each ErrorCases row runs in memory: the refusal must leave standard output empty, write exactly
// the expected line to standard error and exit with 2, whatever else the arguments hold.
TEST_P(ErrorTest, ExitsWithTwoAndOneLineAndNoRow) {
  const ErrorCase& c = GetParam();
  const MemoryResult R = RunInMemory(c.args);
  // An empty output also covers BadAmongGood, where the first instant is valid: the bad one is
  // found before any row is written, so no partial table ever appears.
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, c.wantErr);
  // Code 2 marks refused arguments and keeps them apart from the exit code 1 that
  // FullDeviceGivesOneAndOneLine expects when a write fails.
  EXPECT_EQ(R.ExitCode, 2);
}

// The generator uses each row's label as the test name, so every label must be unique and made
// only of letters, digits and underscores, as gtest requires of parameter names.
INSTANTIATE_TEST_SUITE_P(Usage, ErrorTest, testing::ValuesIn(ErrorCases),
                         [](const auto& i) { return std::string(i.param.label); });

// The same bytes through the real program: main hands its arguments on.
TEST(ErrorThroughMain, SameLineAndExitCode) {
  // Three kinds of refusal go through both paths: an impossible date, an unknown option and an
  // empty value. The real program's standard error must equal the in-memory run's byte for byte,
  // so main neither adds to nor drops from the line.
  for (const std::vector<std::string>& Args :
       {std::vector<std::string>{"2019-02-30"}, {"--frobnicate"}, {"--disk", "2019-02-03", "--grid", ""}}) {
    // The trace labels any failure with the first argument, which is enough to tell the three runs
    // apart.
    SCOPED_TRACE(Args[0]);
    const RunResult Real = Execute(Args);
    const MemoryResult Memory = RunInMemory(Args);
    EXPECT_EQ(Real.Out, "");
    // The real run is compared with the in-memory run, not with a fixed string, so a change to a
    // message's wording cannot break this test, only a difference between the two paths.
    EXPECT_EQ(Real.Err, Memory.Err);
    EXPECT_EQ(Real.ExitCode, 2);
  }
}

// ---------------------------------------------------------------- help

TEST(Information, VersionExitsWithZero) {
  // SUNPOLE_VERSION is joined to the literals by the preprocessor, so the expected output is the
  // program's name, one space, the version and a newline, with nothing on standard error.
  const RunResult R = Execute({"--version"});
  EXPECT_EQ(R.Out, "sunpole-ephemeris " SUNPOLE_VERSION "\n");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
}

// --help reads on an 80-column terminal: no line is wider.
TEST(Information, HelpFitsEightyColumns) {
  const MemoryResult R = RunInMemory({"--help"});
  ASSERT_EQ(R.ExitCode, 0);
  // size() counts bytes, so a line holding multibyte UTF-8 characters is held to 80 bytes, which
  // is stricter than 80 columns. Streaming the line into the failure names the one that is too
  // wide.
  for (const std::string& Line : Lines(R.Out)) EXPECT_LE(Line.size(), 80u) << Line;
}

TEST(Information, HelpNamesEveryOption) {
  const RunResult R = Execute({"--help"});
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Err, "");
  // rfind with position 0 can only return 0 when the text starts there, so the help must open with
  // this sentence, not merely contain it somewhere.
  EXPECT_EQ(R.Out.rfind("P, B0, L0 and the Carrington rotation", 0), 0u) << R.Out;
  EXPECT_NE(R.Out.find("Usage: sunpole-ephemeris"), std::string::npos);
  // find is a substring search, so "--output" alone would also match "-o, --output"; the two
  // joined spellings check that a short and a long form share one line, separated by ", ".
  for (const char* Option : {"--jd", "--from", "--to", "--step", "--format", "--decimals", "--disk",
                             "--output", "--diameter", "--grid", "--mirror", "--version", "--no-header",
                             "-o, --output", "-h, --help"})
    EXPECT_NE(R.Out.find(Option), std::string::npos) << Option;
  // A carriage return anywhere would mean CRLF line endings in the help.
  EXPECT_EQ(R.Out.find('\r'), std::string::npos);
}

// The options of the help, each the first word of one of its lines, are
// the options of the manual page (roff writes - as \-), and no more.
TEST(Information, HelpAndManualPageListTheSameOptions) {
  const RunResult R = Execute({"--help"});
  std::vector<std::string> Help;
  for (const std::string& Line : Lines(R.Out)) {
    // Leading blanks are skipped. Only a line whose first other character is '-' gives option
    // words, so prose lines that mention options further in are ignored.
    std::size_t Pos = Line.find_first_not_of(' ');
    while (Pos != std::string::npos && Line.compare(Pos, 1, "-") == 0) {
      // A word ends at the first space or comma. When neither follows, End is npos and substr
      // takes the rest of the line.
      const std::size_t End = Line.find_first_of(" ,", Pos);
      Help.push_back(Line.substr(Pos, End - Pos));
      // After a comma the scan skips ", " and reads the next spelling, so "  -o, --output FILE"
      // yields "-o" and then "--output". A space or the end of the line stops the scan for that
      // line.
      Pos = End == std::string::npos || Line[End] != ',' ? std::string::npos : End + 2;
    }
  }
  std::string Page;
  // SUNPOLE_SOURCE_DIR is joined to the path as a string literal. If the page cannot be opened,
  // Page stays empty and the assertion below stops the test.
  if (FILE* F = std::fopen(SUNPOLE_SOURCE_DIR "/docs/sunpole-ephemeris.1", "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Page.append(Buffer, N);
    std::fclose(F);
  }
  ASSERT_FALSE(Page.empty());
  // The section runs from ".SH OPTIONS" to the next ".SH". Starting that search three bytes on
  // skips the heading's own ".SH"; with no later section, End is npos and substr keeps the rest of
  // the page.
  const std::size_t Options = Page.find(".SH OPTIONS"), End = Page.find(".SH", Options + 3);
  ASSERT_NE(Options, std::string::npos);
  std::vector<std::string> Manual;
  const std::vector<std::string> PageLines = Lines(Page.substr(Options, End - Options));
  // K starts at 1 because each heading line is judged by the line before it.
  for (std::size_t K = 1; K < PageLines.size(); ++K) {
    // Option words on the heading line after each .TP: ".B \-\-jd",
    // ".BI \-\-from ...", ".BR \-h \", \" \-\-help".
    const std::string& Line = PageLines[K];
    // Only the line right after ".TP" counts, and the prefix ".B" also admits ".BI" and ".BR", so
    // option mentions in the body text are ignored.
    if (PageLines[K - 1] != ".TP" || Line.rfind(".B", 0) != 0) continue;
    std::size_t Pos = 0;
    while ((Pos = Line.find("\\-", Pos)) != std::string::npos) {
      std::string Word;
      // A word goes on through every "\-" pair and letter, so "\-\-no\-header" becomes
      // "--no-header"; a digit, space or quote ends it.
      while (Pos < Line.size() && (Line.compare(Pos, 2, "\\-") == 0 || std::isalpha(static_cast<unsigned char>(Line[Pos])))) {
        // Each "\-" is two bytes in the page and one hyphen in the word, so Pos moves on by 2.
        if (Line[Pos] == '\\') Word += '-', Pos += 2;
        else Word += Line[Pos++];
      }
      // A single hyphen is dropped: a "\-" followed by anything but a letter or another "\-" makes
      // no option word.
      if (Word.size() > 1) Manual.push_back(Word);
    }
  }
  std::sort(Help.begin(), Help.end());
  std::sort(Manual.begin(), Manual.end());
  // Only the manual's list is deduplicated, because its heading lines may name a word twice. The
  // help's list is not, so an option listed twice in the help makes the two lists differ.
  Manual.erase(std::unique(Manual.begin(), Manual.end()), Manual.end());
  EXPECT_EQ(Help, Manual);
  // A floor on the count catches both parsers finding nothing, or finding equally little, where
  // the equality alone would still pass.
  EXPECT_GE(Help.size(), 15u);

  // The README's list of the options, from "- tables:" to "`--version`.":
  // every option word in backquotes, "-o, --output" as two.
  std::string Readme;
  // The README is read like the page. If it is missing, Readme is empty, both finds give npos and
  // the assertions stop the test.
  if (FILE* F = std::fopen(SUNPOLE_SOURCE_DIR "/README.md", "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Readme.append(Buffer, N);
    std::fclose(F);
  }
  const std::size_t ListStart = Readme.find("\n- tables: ");
  // The search starts at ListStart, so a "`--version`." earlier in the README cannot end the list.
  const std::size_t ListEnd = Readme.find("`--version`.", ListStart);
  ASSERT_NE(ListStart, std::string::npos);
  ASSERT_NE(ListEnd, std::string::npos);
  // 12 is the length of "`--version`.", so the extract ends just after that period and keeps the
  // last backquoted span whole.
  const std::string List = Readme.substr(ListStart, ListEnd + 12 - ListStart);
  std::vector<std::string> Listed;
  // Each pass takes the text between one backquote and the next, then looks for the following
  // opening backquote after the closing one. Backquoted text in this part of the README must
  // therefore be option words only.
  for (std::size_t Open = List.find('`'); Open != std::string::npos;) {
    const std::size_t Close = List.find('`', Open + 1);
    std::string Span = List.substr(Open + 1, Close - Open - 1);
    // Each ", " splits off one word and is erased together with that word, so "-o, --output" gives
    // "-o" here and "--output" as the remainder below.
    for (std::size_t Comma; (Comma = Span.find(", ")) != std::string::npos; Span.erase(0, Comma + 2))
      Listed.push_back(Span.substr(0, Comma));
    Listed.push_back(Span);
    Open = List.find('`', Close + 1);
  }
  std::sort(Listed.begin(), Listed.end());
  // Listed is not deduplicated, so the README must name each option exactly once, matching the
  // help's list word for word after sorting.
  EXPECT_EQ(Help, Listed);
}

// ---------------------------------------------------------------- writing

struct WriteFailureCase {
  const char* label;
  std::vector<std::string> args;
  // The bytes fed to standard input. Only the StandardInput row fills them, since "-" reads its
  // instants from there.
  std::string input;
};

// Six ways the program writes (one instant, a range, standard input, help, version and the disk),
// so each of them must report a failed write the same way.
const WriteFailureCase WriteFailureCases[] = {
    {"Table", {"2019-02-03"}, ""},
    {"Range", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1m"}, ""},
    {"StandardInput", {"-"}, "2019-02-03\n"},
    {"Help", {"--help"}, ""},
    {"Version", {"--version"}, ""},
    {"Disk", {"--disk", "2019-02-03"}, ""},
};

class WriteFailureTest : public testing::TestWithParam<WriteFailureCase> {};

TEST_P(WriteFailureTest, FullDeviceGivesOneAndOneLine) {
  const WriteFailureCase& c = GetParam();
  // With Output::DevFull the program's writes fail with ENOSPC. The system's message for that
  // error ends the line, and the exit code is 1. Help and version are short, yet they must still
  // detect the failure.
  const RunResult R = Execute(c.args, c.input, Output::DevFull);
  EXPECT_EQ(R.Err, "sunpole-ephemeris: standard output: cannot write: No space left on device\n");
  EXPECT_EQ(R.ExitCode, 1);
}

// A reader that has gone: killed by SIGPIPE with nothing on standard
// error, as sort and jq end.
TEST_P(WriteFailureTest, ClosedPipeEndsQuietlyBySigpipe) {
  // The skip message gives the reason: under the launcher the run does not end by SIGPIPE, so the
  // signal check below would not hold.
  if (Launched()) GTEST_SKIP() << "no SIGPIPE under the launcher";
  const WriteFailureCase& c = GetParam();
  const RunResult R = Execute(c.args, c.input, Output::ClosedPipe);
  EXPECT_EQ(R.Err, "");
  // The expected code is the negated signal number, so the run must die of SIGPIPE rather than
  // exit normally, writing nothing to standard error first.
  EXPECT_EQ(R.ExitCode, -SIGPIPE);
}

// In memory the same run returns ExitBrokenPipe, quietly.
TEST_P(WriteFailureTest, ClosedPipeInMemoryGivesTheBrokenPipeCode) {
  const WriteFailureCase& c = GetParam();
  MemorySource Input;
  Input.Data = c.input;
  // The third argument makes standard output act like a pipe whose reader has gone, and Input
  // supplies the bytes for the StandardInput row.
  const MemoryResult R = RunInMemory(c.args, Input, true);
  EXPECT_EQ(R.Err, "");
  // 141 is 128 plus 13, SIGPIPE's number on Linux, and is the status a shell reports for a process
  // killed by that signal. The in-memory run thus returns what a caller would see from the real
  // program.
  EXPECT_EQ(R.ExitCode, 141);
}

// These tests are grouped under the prefix Output and named from each row's label, which must
// therefore be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Output, WriteFailureTest, testing::ValuesIn(WriteFailureCases),
                         [](const auto& i) { return std::string(i.param.label); });

}  // namespace
