// sunpole-ephemeris's spot modes end to end: --locate on standard input
// and from a file, --where and --where-cmd, --rotations and --cmp, checked
// against each other, against the table's rows and against hand
// calculations.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/memory_streams.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- spots

// The columns of one row of TSV.
std::vector<std::string> Fields(const std::string& Row) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  for (;;) {
    const std::size_t Tab = Row.find('\t', Start);
    Result.push_back(Row.substr(Start, Tab == std::string::npos ? std::string::npos : Tab - Start));
    if (Tab == std::string::npos) return Result;
    Start = Tab + 1;
  }
}

long double Number(const std::string& Text) { return std::strtold(Text.c_str(), nullptr); }

// The rows of a TSV output without its header, each split into columns.
std::vector<std::vector<std::string>> RowsOf(const std::string& Out) {
  std::vector<std::vector<std::string>> Rows;
  const std::vector<std::string> All = Lines(Out);
  for (std::size_t K = 1; K < All.size(); ++K) Rows.push_back(Fields(All[K]));
  return Rows;
}

const ErrorCase SpotErrorCases[] = {
    {"LocateWithInstant", {"--locate", "-", "2019-02-03"},
     "sunpole-ephemeris: 2019-02-03: --locate reads its measurements from its FILE, not arguments\n"},
    {"LocateAndDisk", {"--disk", "2019-02-03", "--locate", "-"},
     "sunpole-ephemeris: --locate: cannot be combined with --disk\n"},
    {"PolarWithoutLocate", {"--polar", "2019-02-03"}, "sunpole-ephemeris: --polar: is only for --locate\n"},
    {"CentreWithoutLocate", {"-", "--centre", "1,2"}, "sunpole-ephemeris: --centre: is only for --locate\n"},
    {"RadiusWithRange", {"--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h", "--radius", "2"},
     "sunpole-ephemeris: --radius: is only for --locate\n"},
    {"PolarAndCentre", {"--locate", "-", "--polar", "--centre", "5,5", "--radius", "3"},
     "sunpole-ephemeris: --polar: cannot be combined with --centre (the image form)\n"},
    {"PolarMirrored", {"--locate", "-", "--polar", "--mirror"},
     "sunpole-ephemeris: --mirror: does not apply to --polar: the position angle is the sky's own\n"},
    {"NorthWithoutCentre", {"--locate", "-", "--north", "10"},
     "sunpole-ephemeris: --north: needs --centre, the image form\n"},
    {"CentreWithoutRadius", {"--locate", "-", "--centre", "512,512"},
     "sunpole-ephemeris: --centre: needs --radius, the disc's radius in pixels\n"},
    {"CentreNotAPair", {"--locate", "-", "--centre", "512;512", "--radius", "400"},
     "sunpole-ephemeris: --centre 512;512: expected two numbers separated by a comma\n"},
    {"CentreSecondBad", {"--locate", "-", "--centre=512,", "--radius", "400"},
     "sunpole-ephemeris: --centre=512,: the second number: not a decimal number (digits with an "
     "optional point, as 0.25 or -12)\n"},
    {"RadiusZero", {"--locate", "-", "--radius", "0"}, "sunpole-ephemeris: --radius 0: must be greater than 0\n"},
    {"RadiusNegative", {"--locate", "-", "--radius", "-3"}, "sunpole-ephemeris: --radius -3: must be greater than 0\n"},
    {"RadiusWithComma", {"--locate", "-", "--radius", "1,5"},
     "sunpole-ephemeris: --radius 1,5: not a decimal number (digits with an optional point, as 0.25 or -12)\n"},
    {"NorthHexadecimal", {"--locate", "-", "--centre", "1,1", "--radius", "1", "--north", "0x10"},
     "sunpole-ephemeris: --north 0x10: not a decimal number (digits with an optional point, as 0.25 or -12)\n"},
    {"WhereBeyondThePole", {"--where", "90.5,10", "2019-02-03"},
     "sunpole-ephemeris: --where 90.5,10: the latitude must lie between -90 and 90 degrees\n"},
    {"WhereCmdBelowThePole", {"--where-cmd=-91,0", "2019-02-03"},
     "sunpole-ephemeris: --where-cmd=-91,0: the latitude must lie between -90 and 90 degrees\n"},
    {"WhereLongitudeInfinite", {"--where", "10,1e9999", "2019-02-03"},
     "sunpole-ephemeris: --where 10,1e9999: the second number: out of range\n"},
    {"WhereLongitudeBeyondDoubles", {"--where", "10,1e400", "2019-02-03"},
     "sunpole-ephemeris: --where 10,1e400: the longitude must lie between -720 and 720 degrees\n"},
    {"WhereLongitudeNotANumber", {"--where", "10,nan", "2019-02-03"},
     "sunpole-ephemeris: --where 10,nan: the second number: not a decimal number (digits with an "
     "optional point, as 0.25 or -12)\n"},
    {"WhereOneNumber", {"--where", "10", "2019-02-03"},
     "sunpole-ephemeris: --where 10: expected two numbers separated by a comma\n"},
    {"WhereAndWhereCmd", {"--where", "1,2", "--where-cmd", "1,2", "2019-02-03"},
     "sunpole-ephemeris: --where-cmd: cannot be combined with --where\n"},
    {"WhereWithLocate", {"--locate", "-", "--where", "1,2"},
     "sunpole-ephemeris: --where: cannot be combined with --locate\n"},
    {"WhereWithoutInstant", {"--where", "1,2"},
     "sunpole-ephemeris: no instant: give instants, - for standard input, or --from, --to and "
     "--step (see --help)\n"},
    {"MirrorOnATable", {"--mirror", "2019-02-03"},
     "sunpole-ephemeris: --mirror: is only for --disk, --locate and --where\n"},
    {"OrthographicOnATable", {"--orthographic", "2019-02-03"},
     "sunpole-ephemeris: --orthographic: is only for --disk, --locate and --where\n"},
    {"RotationsWithoutRange", {"--rotations"}, "sunpole-ephemeris: --rotations: needs a range: --from and --to\n"},
    {"RotationsWithoutTo", {"--rotations", "--from", "2019-01-01"},
     "sunpole-ephemeris: --rotations: needs a range: --from and --to\n"},
    {"CmpWithoutRange", {"--cmp", "10"}, "sunpole-ephemeris: --cmp: needs a range: --from and --to\n"},
    {"CmpWithoutFrom", {"--cmp", "10", "--to", "2019-01-01"},
     "sunpole-ephemeris: --cmp: needs a range: --from and --to\n"},
    {"RotationsWithStep", {"--rotations", "--from", "2019-01-01", "--to", "2019-02-01", "--step", "1d"},
     "sunpole-ephemeris: --step: does not apply to --rotations\n"},
    {"CmpWithDecimals", {"--cmp", "10", "--from", "2019-01-01", "--to", "2019-02-01", "--decimals", "3"},
     "sunpole-ephemeris: --decimals: does not apply to --cmp\n"},
    {"RotationsWithJulianDates", {"--jd", "--rotations", "--from", "2019-01-01", "--to", "2019-02-01"},
     "sunpole-ephemeris: --jd: does not apply to --rotations\n"},
    {"RotationsWithInstant", {"--rotations", "--from", "2019-01-01", "--to", "2019-02-01", "2019-01-05"},
     "sunpole-ephemeris: 2019-01-05: instants cannot be given with --rotations\n"},
    {"RotationsToBeforeFrom", {"--rotations", "--from", "2019-02-01", "--to", "2019-01-01"},
     "sunpole-ephemeris: --to 2019-01-01: before --from 2019-02-01\n"},
    // 200000 years are some 2.7 million rotations.
    {"RotationsTooMany", {"--rotations", "--from", "-100000-01-01", "--to", "+100000-01-01"},
     "sunpole-ephemeris: --to +100000-01-01: the range would list more than 1000000 rows\n"},
    {"CmpTooMany", {"--cmp", "0", "--from", "-100000-01-01", "--to", "+100000-01-01"},
     "sunpole-ephemeris: --to +100000-01-01: the range would list more than 1000000 rows\n"},
    {"CmpNotANumber", {"--cmp", "east", "--from", "2019-01-01", "--to", "2019-02-01"},
     "sunpole-ephemeris: --cmp east: not a decimal number (digits with an optional point, as 0.25 or -12)\n"},
    {"RotationsAndCmp", {"--rotations", "--cmp", "10", "--from", "2019-01-01", "--to", "2019-02-01"},
     "sunpole-ephemeris: --cmp: cannot be combined with --rotations\n"},
};

INSTANTIATE_TEST_SUITE_P(Spots, ErrorTest, testing::ValuesIn(SpotErrorCases),
                         [](const auto& i) { return std::string(i.param.label); });

// Bad lines of measurements: the rows of the lines before it, which are
// those of a run over those lines alone, then one line and exit code 2.
struct SpotLineCase {
  const char* label;
  std::vector<std::string> args;
  std::string good, bad;  // the lines before the bad one, and the rest
  const char* wantErr;
};

std::vector<SpotLineCase> SpotLineCases() {
  const std::string Good = "2019-02-03 10:30 0.1 0.2\n# a comment\n\n";
  return {
      {"OutsideTheDisc", {"--locate", "-"}, Good, "2019-02-03 10:30 0.8 0.8\n2019-02-03T00:00 0 0\n",
       "sunpole-ephemeris: -: line 4: \"2019-02-03 10:30 0.8 0.8\": outside the disc (1.1314 radii from the "
       "centre; up to 1.01 is taken as on the limb)\n"},
      {"OutsideInMillimetres", {"--locate", "-", "--radius", "75"}, Good, "2019-02-03T00:00 -61 46\n",
       "sunpole-ephemeris: -: line 4: \"2019-02-03T00:00 -61 46\": outside the disc (1.0187 radii from the "
       "centre; up to 1.01 is taken as on the limb)\n"},
      {"MalformedNumber", {"--locate", "-"}, Good, "2019-02-03T00:00 0,1 0.2\n",
       "sunpole-ephemeris: -: line 4: X \"0,1\": not a decimal number (digits with an optional point, as 0.25 or -12)\n"},
      {"MissingNumber", {"--locate", "-"}, Good, "2019-02-03 10:30 0.1\n",
       "sunpole-ephemeris: -: line 4: Y missing: expected INSTANT X Y [AREA] [LABEL]\n"},
      {"AreaZero", {"--locate", "-"}, Good, "2019-02-03T00:00 0.1 0.2 0 p\n",
       "sunpole-ephemeris: -: line 4: AREA \"0\": must be greater than zero\n"},
      {"AreaNegative", {"--locate", "-"}, Good, "2019-02-03T00:00 0.1 0.2 -2\n",
       "sunpole-ephemeris: -: line 4: AREA \"-2\": must be greater than zero\n"},
      {"AreaLargerThanTheDisc", {"--locate", "-", "--radius", "10"}, Good, "2019-02-03T00:00 1 2 315\n",
       "sunpole-ephemeris: -: line 4: \"2019-02-03T00:00 1 2 315\": AREA larger than the whole disc\n"},
      {"BadInstant", {"--locate", "-"}, Good, "2019-02-30T10:00 0.1 0.2\n",
       "sunpole-ephemeris: -: line 4: \"2019-02-30T10:00\": February 2019 has no day 30\n"},
      {"ControlByteInTheInstant", {"--locate", "-"}, Good, "2019-02-03T1\x1b:00 0.1 0.2\n",
       "sunpole-ephemeris: -: line 4: \"2019-02-03T1?:00\": not an instant: expected YYYY-MM-DD, YYYY-MM-DDTHH:MM or "
       "YYYY-MM-DDTHH:MM:SS[.fraction], with an optional Z or UTC offset such as +05:30\n"},
      {"NegativeDistance", {"--locate", "-", "--polar"}, "2019-02-03T00:00 0.5 30\n", "2019-02-03T00:00 -0.5 30\n",
       "sunpole-ephemeris: -: line 2: \"2019-02-03T00:00 -0.5 30\": the distance from the centre must not be "
       "negative\n"},
      {"ImageCorner", {"--locate", "-", "--centre", "512,512", "--radius", "400"}, "2019-02-03T00:00 600 400\n",
       "2019-02-03T00:00 0 0\n", "sunpole-ephemeris: -: line 2: \"2019-02-03T00:00 0 0\": outside the disc (1.8102 radii from the "
       "centre; up to 1.01 is taken as on the limb)\n"},
      {"Overlong", {"--locate", "-"}, Good, "2019-02-03T00:00 0.1 0.2 " + std::string(5000, 'x') + "\n",
       "sunpole-ephemeris: -: line 4: longer than 4096 bytes\n"},
      {"FirstLineLeavesNoHeader", {"--locate", "-"}, "", "2019-02-03T00:00 0.1\n",
       "sunpole-ephemeris: -: line 1: Y missing: expected INSTANT X Y [AREA] [LABEL]\n"},
  };
}

class SpotLineTest : public testing::TestWithParam<SpotLineCase> {};

TEST_P(SpotLineTest, EndsWithTwoAfterTheRowsBeforeIt) {
  const SpotLineCase& c = GetParam();
  const MemoryResult Before = RunInMemory(c.args, c.good);
  ASSERT_EQ(Before.ExitCode, 0) << Before.Err;
  const MemoryResult R = RunInMemory(c.args, c.good + c.bad);
  EXPECT_EQ(R.Out, c.good.empty() ? "" : Before.Out);
  EXPECT_EQ(R.Err, c.wantErr);
  EXPECT_EQ(R.ExitCode, 2);
}

INSTANTIATE_TEST_SUITE_P(Spots, SpotLineTest, testing::ValuesIn(SpotLineCases()),
                         [](const auto& i) { return std::string(i.param.label); });

// The centre of the disc is the centre of the table's row: latitude B0,
// longitude L0, 0 from the central meridian, mu 1.
TEST(Locate, CentreOfTheDiscIsTheTablesCentre) {
  for (const bool Orthographic : {false, true}) {
    std::vector<std::string> Args = {"--locate", "-", "--decimals", "8"};
    if (Orthographic) Args.push_back("--orthographic");
    const MemoryResult R = RunInMemory(Args, "2019-02-03T10:30 0 0\n");
    const MemoryResult Table = RunInMemory({"--decimals", "8", "2019-02-03T10:30"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    const std::vector<std::string> Row = RowsOf(R.Out).at(0), Angles = RowsOf(Table.Out).at(0);
    EXPECT_EQ(Lines(R.Out).at(0), "instant\tlat\tlon\tcmd\tmu\tarea\tlabel");
    EXPECT_EQ(Row, (std::vector<std::string>{"2019-02-03T10:30:00Z", Angles[3], Angles[4], "0.00000000",
                                             "1.0000000000", "", ""}));
  }
}

// One point of the disc in every form gives the same row: 0.3 radii west
// and 0.4 north of the centre.
TEST(Locate, EveryFormGivesTheSamePlace) {
  const std::string Want = RunInMemory({"--locate", "-", "--decimals", "6"}, "2019-02-03T00:00 0.3 0.4\n").Out;
  struct Form {
    std::vector<std::string> args;
    const char* line;
  };
  const Form Forms[] = {
      // A drawing of 75 mm radius, east on the right.
      {{"--radius", "75", "--mirror"}, "2019-02-03T00:00 -22.5 30"},
      // 0.5 radii at the position angle 360 - atan(0.3 / 0.4).
      {{"--polar"}, "2019-02-03T00:00 0.5 323.130102354155978703"},
      // An image of 400 px radius, north up: 120 px right, 160 px up.
      {{"--centre", "500,500", "--radius", "400"}, "2019-02-03T00:00 620 340"},
      // North turned to the image's left: west is up, north left.
      {{"--centre", "500,500", "--radius", "400", "--north", "90"}, "2019-02-03T00:00 340 380"},
      // The same image mirrored (east 90 degrees clockwise from north):
      // west is down.
      {{"--centre", "500,500", "--radius", "400", "--north", "90", "--mirror"}, "2019-02-03T00:00 340 620"},
  };
  for (const Form& F : Forms) {
    std::vector<std::string> Args = {"--locate", "-", "--decimals", "6"};
    Args.insert(Args.end(), F.args.begin(), F.args.end());
    const MemoryResult R = RunInMemory(Args, std::string(F.line) + "\n");
    EXPECT_EQ(R.Out, Want) << F.line;
    EXPECT_EQ(R.Err, "");
  }
}

// The area in millionths of the hemisphere: 10^6 * A / (2 pi R^2 mu), with
// mu read from the row itself.
TEST(Locate, AreaIsCorrectedForForeshortening) {
  const MemoryResult Centre = RunInMemory({"--locate", "-", "--radius", "10"}, "2019-02-03T00:00 0 0 0.1 g\n");
  // 10^6 * 0.001 / (2 pi) = 159.15494...
  EXPECT_EQ(RowsOf(Centre.Out).at(0).at(5), "159.1549");
  EXPECT_EQ(RowsOf(Centre.Out).at(0).at(6), "g");
  const MemoryResult Off = RunInMemory({"--locate", "-", "--decimals", "6"}, "2019-02-03T00:00 0.6 -0.5 0.001\n");
  const std::vector<std::string> Row = RowsOf(Off.Out).at(0);
  EXPECT_TRUE(NearL(Number(Row.at(5)), 159.15494309189533577L / Number(Row.at(4)), 1e-5L)) << Row.at(5);
}

// Consecutive lines of one instant share its evaluation; lines of other
// instants between them do not take it over.
TEST(Locate, EachLineIsReducedAtItsOwnInstant) {
  const char* const Measurements[] = {"2019-02-03T10:30 0.1 0.2\n", "2019-02-03T10:30 -0.4 0.7 2 a\n",
                                "2019-02-03T10:30:00Z 0.5 -0.1\n", "2019-02-10T00:00 0.1 0.2\n",
                                "2019-02-03 10:30 0.1 0.2\n"};
  std::string All, Separately;
  for (const char* Line : Measurements) {
    All += Line;
    Separately += Lines(RunInMemory({"--locate", "-", "--no-header"}, Line).Out).at(0) + "\n";
  }
  const MemoryResult R = RunInMemory({"--locate", "-", "--no-header"}, All);
  EXPECT_EQ(R.Out, Separately);
}

// Both ways: the disc position of a place reduces to the place again.
TEST(Locate, PlacesFoundByWhereReduceToThemselves) {
  struct Place {
    const char *lat, *lon;
  };
  const Place Places[] = {{"15", "200"}, {"-32.5", "150.25"}, {"70", "170"}, {"-5", "101"}};
  for (const bool Orthographic : {false, true}) {
    for (const Place& P : Places) {
      std::vector<std::string> Where = {"--where", std::string(P.lat) + "," + P.lon, "--decimals", "10",
                                        "2019-02-03T10:30"};
      std::vector<std::string> Locate = {"--locate", "-", "--decimals", "8"};
      if (Orthographic) Where.push_back("--orthographic"), Locate.push_back("--orthographic");
      const std::vector<std::string> At = RowsOf(RunInMemory(Where).Out).at(0);
      ASSERT_EQ(At.at(5), "true") << P.lat << "," << P.lon;
      const MemoryResult Back = RunInMemory(Locate, At[0] + " " + At[3] + " " + At[4] + "\n");
      const std::vector<std::string> Row = RowsOf(Back.Out).at(0);
      // 10^-12 radii at the disc are some 10^-8 degrees, more near the limb.
      EXPECT_TRUE(NearL(Number(Row.at(1)), Number(P.lat), 2e-7L)) << Row.at(1);
      EXPECT_TRUE(NearL(Number(Row.at(2)), Number(P.lon), 2e-7L)) << Row.at(2);
    }
  }
}

// --where-cmd, worked out by hand for the orthographic view: the axis
// leans by B0 toward the observer, so the equator's point on the central
// meridian lies -sin B0 radii from the centre along the projected axis,
// which points to the position angle P.
TEST(Where, CentralMeridianAndTheLimb) {
  const std::vector<std::string> Table = RowsOf(RunInMemory({"--decimals", "10", "2019-02-03"}).Out).at(0);
  const long double P = Number(Table.at(2)) / 180.0L * TablePi, B0 = Number(Table.at(3)) / 180.0L * TablePi;
  const std::vector<std::string> Meridian =
      RowsOf(RunInMemory({"--where-cmd", "0,0", "--orthographic", "--decimals", "10", "2019-02-03"}).Out).at(0);
  // The axis points to the position angle P, x = -sin P and y = cos P on
  // the drawing; the point is -sin B0 along it.
  EXPECT_TRUE(NearL(Number(Meridian.at(3)), std::sin(B0) * std::sin(P), 1e-11L)) << Meridian.at(3);
  EXPECT_TRUE(NearL(Number(Meridian.at(4)), -std::sin(B0) * std::cos(P), 1e-11L)) << Meridian.at(4);
  EXPECT_EQ(Meridian.at(5), "true");
  // On the equator 90 degrees west: on the limb of the orthographic view;
  // in the perspective sqrt(1 - 1/D^2) radii out, D the distance in solar
  // radii (about 211 to 219 in the year), and behind the limb.
  const std::vector<std::string> Ortho =
      RowsOf(RunInMemory({"--where-cmd", "0,90", "--orthographic", "2019-02-03"}).Out).at(0);
  const std::vector<std::string> Persp = RowsOf(RunInMemory({"--where-cmd", "0,90", "--decimals", "6",
                                                             "2019-02-03"}).Out).at(0);
  EXPECT_EQ(Ortho.at(1), "1.000000");
  EXPECT_GT(Number(Persp.at(1)), 1.0L - 0.5L / (211.0L * 211.0L));
  EXPECT_LT(Number(Persp.at(1)), 1.0L - 0.5L / (219.0L * 219.0L));
  EXPECT_EQ(Persp.at(5), "false");
  // The far side: the antipode of the centre is not visible.
  EXPECT_EQ(RowsOf(RunInMemory({"--where-cmd", "0,180", "2019-02-03"}).Out).at(0).at(5), "false");
}

// Instants, ranges and standard input as for the table; JSON's visible is
// a boolean.
TEST(Where, TakesTheTablesInstants) {
  const MemoryResult List = RunInMemory({"--where", "10,20", "2019-02-03", "2019-02-04T12:00"});
  const MemoryResult Input = RunInMemory({"--where", "10,20", "-"}, "2019-02-03\n# c\n2019-02-04 12:00\n");
  const MemoryResult Range =
      RunInMemory({"--where", "10,20", "--from", "2019-02-03", "--to", "2019-02-04T12:00", "--step", "36h"});
  EXPECT_EQ(Lines(List.Out).at(0), "instant\tr\ttheta\tx\ty\tvisible");
  EXPECT_EQ(Lines(List.Out).size(), 3u);
  EXPECT_EQ(Input.Out, List.Out);
  EXPECT_EQ(Range.Out, List.Out);
  const MemoryResult Json = RunInMemory({"--where", "10,20", "--format", "json", "2019-02-03"});
  EXPECT_NE(Json.Out.find("\"visible\":false}"), std::string::npos) << Json.Out;
  // Mirrored: x changes its sign, nothing else.
  std::vector<std::string> Mirrored = RowsOf(RunInMemory({"--where", "10,20", "--mirror", "2019-02-03"}).Out).at(0);
  std::vector<std::string> Plain = RowsOf(List.Out).at(0);
  ASSERT_EQ(Plain.at(3).at(0), '-');
  EXPECT_EQ(Mirrored.at(3), Plain.at(3).substr(1));
  Mirrored[3] = Plain[3];
  EXPECT_EQ(Mirrored, Plain);
}

// A rotation begins where the table's rotation number passes a whole
// number: a second before, the rotation before it.
TEST(Rotations, StartWhereTheTablesRotationTurns) {
  const MemoryResult R = RunInMemory({"--rotations", "--from", "2019-01-01", "--to", "2019-06-01"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(Lines(R.Out).at(0), "rotation\tstart\tjd");
  const auto Rows = RowsOf(R.Out);
  ASSERT_EQ(Rows.size(), 5u);  // a rotation is 27.3 days
  for (std::size_t K = 0; K < Rows.size(); ++K) {
    const std::string& N = Rows[K].at(0);
    EXPECT_EQ(N, std::to_string(2213 + K));
    const long double JD = Number(Rows[K].at(2));
    const auto RotationAt = [](long double At) {
      return RowsOf(RunInMemory({"--jd", Fixed(At, 9)}).Out).at(0).at(5);
    };
    EXPECT_EQ(RotationAt(JD - 2.0L / 86400.0L).substr(0, 4), std::to_string(2212 + K));
    EXPECT_EQ(RotationAt(JD + 2.0L / 86400.0L).substr(0, 4), N);
  }
  // The start instant is the Julian Date to the second.
  const MemoryResult Table = RunInMemory({"--no-header", Rows[0].at(1)});
  EXPECT_TRUE(NearL(Number(Fields(Table.Out).at(1)), Number(Rows[0].at(2)), 0.6L / 86400.0L));
}

// A passage is where the table's L0 equals the longitude; the passages of
// longitude 0 are the rotation starts.
TEST(Passages, WhereLZeroIsTheLongitude) {
  const MemoryResult R = RunInMemory({"--cmp", "133.5", "--from", "2019-01-01", "--to", "2019-06-01"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(Lines(R.Out).at(0), "rotation\tinstant\tjd");
  const auto Rows = RowsOf(R.Out);
  // 151 days are 5.5 rotations, so 5 or 6 passages, the first within a
  // synodic rotation (27.2 to 27.4 days) of the start, each next one a
  // synodic rotation after the one before.
  ASSERT_GE(Rows.size(), 5u);
  ASSERT_LE(Rows.size(), 6u);
  EXPECT_LT(Number(Rows[0].at(2)) - 2458484.5L, 27.4L);
  for (std::size_t K = 1; K < Rows.size(); ++K) {
    const long double Apart = Number(Rows[K].at(2)) - Number(Rows[K - 1].at(2));
    EXPECT_TRUE(Apart > 27.2L && Apart < 27.4L) << Rows[K].at(1);
  }
  for (const auto& Row : Rows) {
    const auto Angles = Fields(Lines(RunInMemory({"--no-header", "--decimals", "6", Row.at(1)}).Out).at(0));
    // L0 turns 0.00015 degrees a second; the instant is to the second.
    EXPECT_TRUE(NearL(Number(Angles.at(4)), 133.5L, 0.0002L)) << Row.at(1);
    EXPECT_EQ(Angles.at(5).substr(0, 4), Row.at(0));
  }
  const std::string Range[] = {"--from", "2019-01-01", "--to", "2019-06-01"};
  const MemoryResult Zero = RunInMemory({"--cmp", "0", Range[0], Range[1], Range[2], Range[3]});
  const MemoryResult Starts = RunInMemory({"--rotations", Range[0], Range[1], Range[2], Range[3]});
  EXPECT_EQ(Lines(Zero.Out).size(), Lines(Starts.Out).size());
  for (std::size_t K = 1; K < Lines(Zero.Out).size(); ++K) EXPECT_EQ(Lines(Zero.Out)[K], Lines(Starts.Out)[K]);
  const MemoryResult Json = RunInMemory({"--cmp", "360", "--format", "json", Range[0], Range[1], Range[2], Range[3]});
  EXPECT_EQ(Json.Out.rfind("{\"rotation\":2213,\"instant\":\"", 0), 0u) << Json.Out;
}

// The real program: --locate FILE gives the bytes of --locate - on the
// same lines, and a bad line its exit code and line after the rows.
TEST_F(OutputFileTest, LocateReadsAFile) {
  const std::string Spots =
      "# a drawing of 2019-02-03, radius 75 mm\n2019-02-03 10:30 -22.5 30 40 group 1, p\n"
      "2019-02-03 10:30 31 -12.2 - 12345\r\n2019-02-03 10:30 5 5\n";
  WriteFile(Folder + "/spots.txt", Spots);
  const std::vector<std::string> Options = {"--radius", "75", "--format", "csv"};
  std::vector<std::string> FromFile = {"--locate", Folder + "/spots.txt"}, FromInput = {"--locate", "-"};
  FromFile.insert(FromFile.end(), Options.begin(), Options.end());
  FromInput.insert(FromInput.end(), Options.begin(), Options.end());
  const RunResult R = Execute(FromFile);
  EXPECT_EQ(R.Out, RunInMemory(FromInput, Spots).Out);
  EXPECT_EQ(Lines(R.Out).size(), 4u);
  EXPECT_NE(R.Out.find(",\"group 1, p\"\n"), std::string::npos) << R.Out;
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  const RunResult Bad = Execute({"--locate", "-"}, "2019-02-03T00:00 0.1 0.2\n2019-02-03T00:00 0.9 0.9\n");
  EXPECT_EQ(Bad.Out, RunInMemory({"--locate", "-"}, "2019-02-03T00:00 0.1 0.2\n").Out);
  EXPECT_EQ(Bad.Err, "sunpole-ephemeris: -: line 2: \"2019-02-03T00:00 0.9 0.9\": outside the disc (1.2728 "
                     "radii from the centre; up to 1.01 is taken as on the limb)\n");
  EXPECT_EQ(Bad.ExitCode, 2);
}

// Each row comes out while standard input stays open.
TEST(Locate, WritesEachRowBeforeTheNextLine) {
  StartedProgram S = Start({"--locate", "-"}, Output::Captured);
  ASSERT_GE(S.Pid, 0);
  const std::string First = RunInMemory({"--locate", "-"}, "2019-02-03T00:00 0.1 0.2\n").Out;
  const std::string Second = Lines(RunInMemory({"--locate", "-"}, "2019-02-03T00:00 -0.3 0.2\n").Out).at(1) + "\n";
  std::string Out;
  ASSERT_EQ(write(S.In, "2019-02-03T00:00 0.1 0.2\n", 25), 25);
  EXPECT_TRUE(ReadUntil(S.Out, Out, First.size())) << "first row held back";
  ASSERT_EQ(write(S.In, "2019-02-03T00:00 -0.3 0.2\n", 26), 26);
  EXPECT_TRUE(ReadUntil(S.Out, Out, First.size() + Second.size())) << "second row held back";
  EXPECT_EQ(Out, First + Second);
  const RunResult R = FinishProgram(S, "");
  EXPECT_EQ(R.ExitCode, 0);
}

}  // namespace
