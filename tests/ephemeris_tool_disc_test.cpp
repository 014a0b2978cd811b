// sunpole-ephemeris --disk: the page to standard output and to a file,
// and its marks, from --mark, from a marks file and from standard input,
// with the refusals of bad marks lines.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/memory_streams.h"
#include "tests/support/process.h"

#include "ephemeris/julian_date.h"
#include "disc/disc.h"
#include "ephemeris_tool/tool.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- disc

TEST(Disk, WritesTheSamePageToAFileAsToStandardOutput) {
  char Dir[] = "/tmp/sunpole-ephemeris-XXXXXX";
  ASSERT_NE(mkdtemp(Dir), nullptr);
  const std::string File = std::string(Dir) + "/disc.svg";
  const RunResult ToFile = Execute({"--disk", "2019-02-03T10:30", "-o", File});
  EXPECT_EQ(ToFile.ExitCode, 0) << ToFile.Err;
  EXPECT_EQ(ToFile.Out, "");
  const RunResult ToOut = Execute({"--disk", "2019-02-03T10:30"});
  EXPECT_EQ(ToOut.ExitCode, 0);
  std::string Page;
  if (FILE* F = std::fopen(File.c_str(), "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Page.append(Buffer, N);
    std::fclose(F);
  }
  EXPECT_EQ(Page, ToOut.Out);
  EXPECT_NE(Page.find("<svg"), std::string::npos);
  EXPECT_NE(Page.find("id=\"limb\""), std::string::npos);
  std::remove(File.c_str());
  rmdir(Dir);
}

// The instant is the value of --disk, in both spellings.
TEST(Disk, TakesItsInstantAsItsValue) {
  const RunResult Separate = Execute({"--disk", "2019-02-03T10:30"});
  const RunResult Joined = Execute({"--disk=2019-02-03T10:30"});
  EXPECT_EQ(Joined.ExitCode, 0) << Joined.Err;
  EXPECT_EQ(Joined.Out, Separate.Out);
  EXPECT_NE(Joined.Out.find("2019-02-03T10:30:00Z"), std::string::npos);
}

TEST(Disk, UnwritableFileGivesOneAndOneLine) {
  const RunResult R = Execute({"--disk", "2019-02-03", "-o", "/nonexistent-folder/disc.svg"});
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: -o /nonexistent-folder/disc.svg: cannot write: No such file "
                   "or directory\n");
  EXPECT_EQ(R.ExitCode, 1);
}

// ---------------------------------------------------------------- marks

// A file in a new folder of /tmp, removed with it at the end of the test.
class MarksFileTest : public testing::Test {
 protected:
  void SetUp() override {
    char Template[] = "/tmp/sunpole-marks-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Dir = Template;
    Path = Dir + "/marks.txt";
  }
  void TearDown() override {
    std::remove(Path.c_str());
    rmdir(Dir.c_str());
  }
  void Write(const std::string& Text) {
    FILE* F = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(F, nullptr);
    std::fwrite(Text.data(), 1, Text.size(), F);
    std::fclose(F);
  }
  std::string Dir, Path;
};

// The marks as the request holds them: the --mark options in the order
// typed, then the file's lines; blanks, tabs, CR LF, a byte-order mark,
// comments and blank lines as observers' files have them.
TEST_F(MarksFileTest, MarksOfOptionsAndFileInTheirOrder) {
  Write("\xEF\xBB\xBF# spots of 2019-02-03\r\n"
        "12.5 240 AR 12345 leader\r\n"
        "\n"
        "   \t\n"
        "-7\t95.25\n"
        "  # a note\n"
        "+3.0e1  -10  p  \n"
        "0 0");
  ToolRequest Request;
  MemorySource None;
  MemorySink Out, Error;
  const std::string& Err = Error.Data;
  const ToolStreams Streams{SourceOf(None), SinkOf(Out), SinkOf(Error), false, false, nullptr,
                            FixedClock};
  ASSERT_EQ(ReadToolRequest({"--marks", Path, "--disk", "2019-02-03", "--mark", "-45,10,first, with comma",
                             "--mark=60.125,359.5"},
                            Streams, Request),
            0)
      << Err;
  const struct {
    double Latitude, Longitude;
    const char* Label;
  } Want[] = {{-45.0, 10.0, "first, with comma"}, {60.125, 359.5, ""},  {12.5, 240.0, "AR 12345 leader"},
              {-7.0, 95.25, ""},                  {30.0, -10.0, "p"},    {0.0, 0.0, ""}};
  // The options hold the marks of --mark and the file's name; the run
  // reads the file and draws its marks after them.
  EXPECT_EQ(Request.MarksFile, Path);
  DiscOptions Drawn = Request.Disk;
  Drawn.Marks.clear();
  for (const auto& W : Want) Drawn.Marks.push_back({W.Latitude, W.Longitude, W.Label});
  ASSERT_EQ(Request.Disk.Marks.size(), 2u);
  for (std::size_t K = 0; K < 2; ++K) {
    SCOPED_TRACE(K);
    EXPECT_EQ(Request.Disk.Marks[K].Latitude, Want[K].Latitude);
    EXPECT_EQ(Request.Disk.Marks[K].Longitude, Want[K].Longitude);
    EXPECT_EQ(Request.Disk.Marks[K].Label, Want[K].Label);
  }
  EXPECT_EQ(RunToolRequest(Request, Streams), 0) << Err;
  EXPECT_EQ(Out.Data, DiscSvg(Request.DiskInstant.JD, Request.DiskInstant.Text, Drawn));
}

struct MarksLineCase {
  const char* label;
  std::string File;
  const char* WantProblem;  // after "sunpole-ephemeris: FILE: "
};

const MarksLineCase MarksLineCases[] = {
    {"CommaForm", "# a\n12.5,240\n", "line 2: \"12.5,240\": must be LAT LON or LAT LON LABEL, in degrees"},
    {"OneNumber", "12.5\n", "line 1: \"12.5\": must be LAT LON or LAT LON LABEL, in degrees"},
    {"LatitudeBeyond", "10 20\n\n-90.001 20\n",
     "line 3: \"-90.001 20\": the latitude must lie between -90 and 90 degrees"},
    {"LatitudeWord", "north 20\n", "line 1: \"north 20\": the latitude is not a number"},
    {"LongitudeInfinite", "10 inf\n", "line 1: \"10 inf\": the longitude is not a number"},
    {"LongitudeOverflows", "10 1e400\n", "line 1: \"10 1e400\": the longitude is not a finite number"},
    {"LatitudeNaN", "nan 10\n", "line 1: \"nan 10\": the latitude is not a number"},
    {"DecimalComma", "10,5 20\n", "line 1: \"10,5 20\": the latitude is not a number"},
    {"LabelControl", "10 20 a\x01z\n", "line 1: \"10 20 a?z\": the label holds a control character"},
    {"LabelNotUtf8", "10 20 caf\xE9\n", "line 1: \"10 20 caf?\": not UTF-8 text"},
    {"LongLine", "10 20 " + std::string(5000, 'x') + "\n", "line 1: longer than 4096 bytes"},
    {"EndlessLastLine", "1 2\n" + std::string(100000, '7'), "line 2: longer than 4096 bytes"},
};

class MarksLineTest : public MarksFileTest, public testing::WithParamInterface<MarksLineCase> {};

TEST_P(MarksLineTest, ExitsWithTwoAndTheFileAndLine) {
  Write(GetParam().File);
  const MemoryResult R = RunInMemory({"--disk", "2019-02-03", "--marks", Path});
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: " + Path + ": " + GetParam().WantProblem + "\n");
  EXPECT_EQ(R.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Lines, MarksLineTest, testing::ValuesIn(MarksLineCases),
                         [](const auto& i) { return std::string(i.param.label); });

TEST_F(MarksFileTest, MoreThanTenThousandMarksAreRefused) {
  std::string Text;
  for (int32_t K = 0; K < 10001; ++K) Text += "1 2\n";
  Write(Text);
  const MemoryResult R = RunInMemory({"--disk", "2019-02-03", "--marks", Path});
  EXPECT_EQ(R.Err, "sunpole-ephemeris: " + Path + ": line 10001: more than 10000 marks\n");
  EXPECT_EQ(R.ExitCode, 2);
}

// --orthographic draws the page with the observer at infinity, the
// projection in which the same option reduces the spots; without it the
// page is in the perspective from the Earth.
TEST(DiscProjectionOption, OrthographicDrawsTheOrthographicPage) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  DiscOptions Orthographic;
  Orthographic.Projection = DiscProjection::Orthographic;
  const MemoryResult R = RunInMemory({"--disk", "2019-02-03T10:30", "--orthographic"});
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(R.Out, DiscSvg(JD, "2019-02-03T10:30:00Z", Orthographic));
  EXPECT_NE(R.Out, RunInMemory({"--disk", "2019-02-03T10:30"}).Out);
}

// The real program: the page of its marks, the same bytes as the page of
// the same marks drawn in memory, one of them on the far side and named
// under the caption; a file of the same marks gives the same page.
TEST_F(MarksFileTest, TheProgramDrawsTheMarksOfOptionsAndFile) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  // L0 is 128.17 degrees: 130 is near the centre, 300 behind the disc.
  const RunResult R = Execute({"--disk", "2019-02-03T10:30", "--mark", "10,130,AR 1 <big>",
                               "--mark", "-20,300,Far group", "--mark", "15,100"});
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  DiscOptions Options;
  Options.Marks = {{10.0, 130.0, "AR 1 <big>"}, {-20.0, 300.0, "Far group"}, {15.0, 100.0, ""}};
  EXPECT_EQ(R.Out, DiscSvg(JD, "2019-02-03T10:30:00Z", Options));
  EXPECT_NE(R.Out.find("<circle id=\"mark-1\" cx="), std::string::npos);
  EXPECT_NE(R.Out.find("<circle id=\"mark-3\" cx="), std::string::npos);
  EXPECT_EQ(R.Out.find("id=\"mark-2\""), std::string::npos);
  EXPECT_NE(R.Out.find(">AR 1 &lt;big&gt;</text>"), std::string::npos);
  EXPECT_NE(R.Out.find("Behind the disc (latitude, Carrington longitude): Far group (-20.0, 300.0)."),
            std::string::npos);

  Write("10 130 AR 1 <big>\n-20 300 Far group\n15 100\n");
  const RunResult FromFile = Execute({"--disk", "2019-02-03T10:30", "--marks", Path});
  EXPECT_EQ(FromFile.Err, "");
  EXPECT_EQ(FromFile.ExitCode, 0);
  EXPECT_EQ(FromFile.Out, R.Out);

  // The same lines on standard input, from a pipe, with --marks -.
  const RunResult FromInput = Execute({"--disk", "2019-02-03T10:30", "--marks", "-"},
                                      "10 130 AR 1 <big>\n-20 300 Far group\n15 100\n");
  EXPECT_EQ(FromInput.Err, "");
  EXPECT_EQ(FromInput.ExitCode, 0);
  EXPECT_EQ(FromInput.Out, R.Out);
}

// --marks - reads standard input to its end as a marks file, and a bad line
// names "-", the read failing is one line too.
TEST(MarksFromStandardInput, ReadAsAFile) {
  const MemoryResult Good = RunInMemory({"--disk", "2019-02-03", "--marks", "-"}, "# groups\n12 140 A\n-8 95");
  DiscOptions Options;
  Options.Marks = {{12.0, 140.0, "A"}, {-8.0, 95.0, ""}};
  EXPECT_EQ(Good.Err, "");
  EXPECT_EQ(Good.ExitCode, 0);
  EXPECT_EQ(Good.Out, DiscSvg(JulianDateAt(CalendarDate{3, 2, 2019}, 0, 0, 0.0L), "2019-02-03T00:00:00Z",
                              Options));

  const MemoryResult Bad = RunInMemory({"--disk", "2019-02-03", "--marks", "-"}, "12 140\n95 10\n");
  EXPECT_EQ(Bad.Out, "");
  EXPECT_EQ(Bad.Err,
            "sunpole-ephemeris: -: line 2: \"95 10\": the latitude must lie between -90 and 90 degrees\n");
  EXPECT_EQ(Bad.ExitCode, 2);

  MemorySource Failing;
  Failing.Data = "12 140\n";
  Failing.FailErrno = EIO;
  const MemoryResult Failed = RunInMemory({"--disk", "2019-02-03", "--marks", "-"}, Failing);
  EXPECT_EQ(Failed.Out, "");
  EXPECT_EQ(Failed.Err, std::string("sunpole-ephemeris: --marks -: cannot read: ") + std::strerror(EIO) + "\n");
  EXPECT_EQ(Failed.ExitCode, 1);
}

}  // namespace
