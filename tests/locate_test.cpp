/*
 * Checks how measurement lines are read and located, and how the resulting rows are written. Most
 * parts pair a table of cases with a parameterized test. Decimal numbers and comma-separated pairs
 * are read first. Whole lines are then split into instant, X, Y, area and label. X and Y in a
 * measurement frame become a west and north offset in disc radii, areas become millionths of the
 * hemisphere, and rows and headers are written as TSV, CSV or JSON. Refusals are matched by a part
 * of the problem text, and each test uses its own local outputs, so no case depends on another.
 */
#include "measurement/locate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/test_support.h"

namespace {

// ---------------------------------------------------------------- numbers

struct NumberCase {
  const char* label;
  const char* text;
  long double want;
};

// clang-format off
const NumberCase NumberCases[] = {
  {"Whole",            "12",      12.0L},
  {"Negative",         "-0.5",    -0.5L},
  {"PlusSign",         "+3",      3.0L},
  {"NoWholePart",      ".5",      0.5L},
  {"NoDecimals",       "5.",      5.0L},
  {"Exponent",         "1e-3",    0.001L},
  {"ExponentUpper",    "2.5E+2",  250.0L},
  {"Zero",             "0",       0.0L},
  {"FourExponentDigits", "1e-0010", 1e-10L},
};
// clang-format on

class DecimalTest : public testing::TestWithParam<NumberCase> {};

// Within an ulp of the value: the digits are scaled by the nearest power
// of ten, which is not always the correctly rounded quotient.
TEST_P(DecimalTest, ReadsTheValue) {
  // Got starts at -99 so that a parse which reports success without writing its output shows up as
  // a wrong value.
  const NumberCase& c = GetParam();
  long double Got = -99.0L;
  std::string Problem;
  ASSERT_TRUE(ParseDecimal(c.text, Got, Problem)) << Problem;
  // The tolerance passed is |want| times 1e-18, so the Zero case gets a tolerance of zero.
  EXPECT_TRUE(NearL(Got, c.want, std::fabs(c.want) * 1e-18L));
}

INSTANTIATE_TEST_SUITE_P(Accepted, DecimalTest, testing::ValuesIn(NumberCases), LabelOf<NumberCase>);

// One case type serves refused numbers, pairs and lines. Only the input text and a fragment of the
// expected problem are kept.
struct RefusedCase {
  const char* label;
  const char* text;
  const char* problem;  // a part of the problem
};

// clang-format off
const RefusedCase RefusedNumbers[] = {
  {"Empty",            "",          "not a decimal number"},
  {"SignAlone",        "-",         "not a decimal number"},
  {"PointAlone",       ".",         "not a decimal number"},
  {"ExponentAlone",    "e5",        "not a decimal number"},
  {"ExponentNoDigits", "1e",        "not a decimal number"},
  {"FiveExponentDigits", "1e10000", "not a decimal number"},
  {"Hexadecimal",      "0x10",      "not a decimal number"},
  {"DecimalComma",     "1,5",       "not a decimal number"},
  {"Infinity",         "inf",       "not a decimal number"},
  {"NotANumber",       "nan",       "not a decimal number"},
  {"LeadingBlank",     " 1",        "not a decimal number"},
  {"TrailingBlank",    "1 ",        "not a decimal number"},
  {"TwoPoints",        "1.2.3",     "not a decimal number"},
  {"TwoSigns",         "--1",       "not a decimal number"},
  {"Overflow",         "9e9999",    "out of range"},
  {"NegativeOverflow", "-9e9999",   "out of range"},
};
// clang-format on

class RefusedDecimalTest : public testing::TestWithParam<RefusedCase> {};

// Covers empty input, stray signs, points and exponents, hexadecimal, a decimal comma, inf/nan and
// surrounding blanks. Five exponent digits are refused while four are read, as the
// FourExponentDigits case shows.
TEST_P(RefusedDecimalTest, SaysWhatIsWrong) {
  const RefusedCase& c = GetParam();
  long double Got = -99.0L;
  std::string Problem;
  EXPECT_FALSE(ParseDecimal(c.text, Got, Problem));
  // A substring match: the message may carry more context around the fragment without failing the
  // case.
  EXPECT_NE(Problem.find(c.problem), std::string::npos) << Problem;
  // A refused number must leave the output as it was, which the -99 sentinel shows.
  EXPECT_EQ(Got, -99.0L);
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedDecimalTest, testing::ValuesIn(RefusedNumbers),
                         LabelOf<RefusedCase>);

TEST(DecimalPair, ReadsBothNumbers) {
  long double A = 0.0L, B = 0.0L;
  std::string Problem;
  ASSERT_TRUE(ParseDecimalPair("12.5,-3", A, B, Problem)) << Problem;
  EXPECT_EQ(A, 12.5L);
  EXPECT_EQ(B, -3.0L);
}

// clang-format off
const RefusedCase RefusedPairs[] = {
  {"OneNumber",        "12",       "two numbers separated by a comma"},
  {"SecondMissing",    "12,",      "the second number: not a decimal number"},
  {"FirstMissing",     ",12",      "the first number: not a decimal number"},
  {"ThreeNumbers",     "1,2,3",    "the second number"},
  {"BlankAfterComma",  "1, 2",     "the second number"},
  {"FirstNotANumber",  "a,1",      "the first number"},
};
// clang-format on

class RefusedPairTest : public testing::TestWithParam<RefusedCase> {};

// The fragments name which of the two numbers failed. "1,2,3" fails on the second number, so
// everything after the first comma is that number's text, and "1, 2" fails because a leading blank
// is not part of a decimal.
TEST_P(RefusedPairTest, NamesTheNumber) {
  const RefusedCase& c = GetParam();
  long double A = 0.0L, B = 0.0L;
  std::string Problem;
  EXPECT_FALSE(ParseDecimalPair(c.text, A, B, Problem));
  EXPECT_NE(Problem.find(c.problem), std::string::npos) << Problem;
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedPairTest, testing::ValuesIn(RefusedPairs),
                         LabelOf<RefusedCase>);

// ---------------------------------------------------------------- lines

struct LineCase {
  // One accepted line and the fields expected from it. jd chooses the Julian-date form of the
  // instant, and instant is the instant's text as the parser keeps it.
  const char* label;
  const char* line;
  bool jd;
  const char* instant;
  long double x, y;
  // Without an area the area value is not compared, so area holds 0 there only as filler.
  bool hasArea;
  long double area;
  // The expected label: the rest of the line after the area, or after Y when the next field is not
  // an area. Inner blanks are kept, outer ones dropped.
  const char* text;  // the label
};

// clang-format off
const LineCase LineCases[] = {
  {"InstantWithT",       "2019-02-03T10:30 0.1 0.2",             false, "2019-02-03T10:30",    0.1L, 0.2L, false, 0.0L, ""},
  {"SpaceForT",          "2019-02-03 10:30 0.1 0.2",             false, "2019-02-03 10:30",    0.1L, 0.2L, false, 0.0L, ""},
  {"DateWithZAndTime",   "2019-02-03T10:30Z 0.1 0.2",            false, "2019-02-03T10:30Z",   0.1L, 0.2L, false, 0.0L, ""},
  {"TabsAndUtcOffset",   "2019-02-03\t05:30:00-05:00\t-0.1\t0.2", false, "2019-02-03 05:30:00-05:00", -0.1L, 0.2L, false, 0.0L, ""},
  {"AreaAndLabel",       "2019-02-03T10:30 -0.1 .2 12.5 group A", false, "2019-02-03T10:30",   -0.1L, 0.2L, true, 12.5L, "group A"},
  {"LabelWithoutArea",   "2019-02-03T10:30 0.1 0.2 p spot",      false, "2019-02-03T10:30",    0.1L, 0.2L, false, 0.0L, "p spot"},
  {"BlanksAroundAndCr",  "  2019-02-03T10:30 0.1 0.2   AR  12345 \t\r", false, "2019-02-03T10:30", 0.1L, 0.2L, false, 0.0L, "AR  12345"},
  {"DashForNoArea",      "2019-02-03T10:30 0.1 0.2 - 12345",           false, "2019-02-03T10:30",   0.1L, 0.2L, false, 0.0L, "12345"},
  {"DashAsLabel",        "2019-02-03T10:30 0.1 0.2 7 -",               false, "2019-02-03T10:30",   0.1L, 0.2L, true, 7.0L, "-"},
  {"LabelKeepsHash",     "2019-02-03T10:30 0.1 0.2 #4",                false, "2019-02-03T10:30",   0.1L, 0.2L, false, 0.0L, "#4"},
  {"Utf8Label",          "2019-02-03T10:30 0.1 0.2 caf\xC3\xA9 \xE2\x98\x89", false, "2019-02-03T10:30", 0.1L, 0.2L, false, 0.0L, "caf\xC3\xA9 \xE2\x98\x89"},
  {"JulianDate",         "2458517.5 0.1 0.2 3",                  true,  "2458517.5",           0.1L, 0.2L, true, 3.0L, ""},
};
// clang-format on

class MeasurementTest : public testing::TestWithParam<LineCase> {};

// LineKind::Measured is asserted first, so a refused line stops the case before fields of an
// unfilled Measurement are compared.
TEST_P(MeasurementTest, SplitsTheFields) {
  const LineCase& c = GetParam();
  Measurement M;
  std::string Problem;
  ASSERT_EQ(ParseMeasurement(c.line, c.jd, M, Problem), LineKind::Measured) << Problem;
  // In SpaceForT the blank between date and time becomes part of the instant text. In
  // TabsAndUtcOffset the tab becomes a single blank.
  EXPECT_EQ(M.InstantText, c.instant);
  // X and Y get an absolute tolerance of 1e-19. 0.1 and 0.2 are not exact in binary, so an exact
  // comparison would depend on how the parser rounds.
  EXPECT_TRUE(NearL(M.X, c.x, 1e-19L));
  EXPECT_TRUE(NearL(M.Y, c.y, 1e-19L));
  EXPECT_EQ(M.HasArea, c.hasArea);
  if (c.hasArea) {
    // An exact compare: each case's area is exactly representable in long double.
    EXPECT_EQ(M.Area, c.area);
  }
  EXPECT_EQ(std::string(M.Label), c.text);
}

INSTANTIATE_TEST_SUITE_P(Lines, MeasurementTest, testing::ValuesIn(LineCases), LabelOf<LineCase>);

// A line whose first non-blank byte is '#' is skipped whole, even when a measurement follows the
// hash. A hash later on the line stays in the label, as LabelKeepsHash shows.
TEST(Measurement, SkipsBlankLinesAndComments) {
  for (const char* Line : {"", "   ", "\t", "\r", " # a comment", "#2019-02-03 0.1 0.2"}) {
    Measurement M;
    std::string Problem;
    EXPECT_EQ(ParseMeasurement(Line, false, M, Problem), LineKind::Skipped) << '"' << Line << '"';
  }
}

// clang-format off
const RefusedCase RefusedLines[] = {
  {"InstantAlone",       "2019-02-03T10:30",             "X missing"},
  {"YMissing",           "2019-02-03T10:30 0.1",         "Y missing"},
  // A date alone would be read as 0 h UT: refused, and the dialogue's
  // hh.mm form named when the next field has it.
  {"DateAlone",          "2019-02-03 0.1 0.2",           "\"2019-02-03\": the instant has no time of day"},
  {"DateAndHoursPoint",  "2026-12-17 10.00 12 5 2 lab",  "\"10.00\" is the hh.mm form of the dialogue: write 2026-12-17T10:00"},
  {"DateAndShortHours",  "2026-12-17 9.05 12 5",         "write 2026-12-17T09:05"},
  {"DateAndNotHours",    "2026-12-17 25.00 12 5",        "write it as YYYY-MM-DDTHH:MM"},
  {"YMissingAfterTime",  "2019-02-03 10:30 0.1",         "Y missing"},
  {"DecimalComma",       "2019-02-03T10:30 0,1 0.2",     "X \"0,1\": not a decimal number"},
  {"YNotANumber",        "2019-02-03T10:30 0.1 north",   "Y \"north\": not a decimal number"},
  {"TimeAfterTime",      "2019-02-03T10:30 10:30 0.1",   "X \"10:30\""},
  {"AreaZero",           "2019-02-03T10:30 0.1 0.2 0",   "AREA \"0\": must be greater than zero"},
  {"AreaNegative",       "2019-02-03T10:30 0.1 0.2 -5 A", "AREA \"-5\": must be greater than zero"},
  {"AreaNegativeZero",   "2019-02-03T10:30 0.1 0.2 -0.0", "AREA \"-0.0\": must be greater than zero"},
  {"AreaOverflow",       "2019-02-03T10:30 0.1 0.2 9e9999", "AREA \"9e9999\": out of range"},
  {"ControlByteShown",   "2019-02-03T10:30 0.\x01 0.2",  "X \"0.?\": not a decimal number"},
  // A label goes into JSON strings and SVG text: UTF-8 only.
  {"LabelLatin1",        "2019-02-03T10:30 0.1 0.2 2.5 R\xE9gion", "LABEL \"R?gion\": not UTF-8 text"},
  {"LabelCutSequence",   "2019-02-03T10:30 0.1 0.2 A \xE2\x98", "LABEL \"A ??\": not UTF-8 text"},
  {"LongFieldCut",       "2019-02-03T10:30 0.1111111111111111111111111111111111111111111111x 0.2",
                         "X \"0.11111111111111111111111111111111111111\"...: not"},
};
// clang-format on

class RefusedLineTest : public testing::TestWithParam<RefusedCase> {};

// Every refused line is read without --jd. The Julian-date refusal has its own test below.
TEST_P(RefusedLineTest, SaysWhatIsWrongOnOneLine) {
  const RefusedCase& c = GetParam();
  Measurement M;
  std::string Problem;
  ASSERT_EQ(ParseMeasurement(c.text, false, M, Problem), LineKind::Refused);
  EXPECT_NE(Problem.find(c.problem), std::string::npos) << Problem;
  // No byte below 32 may reach the problem text. ControlByteShown shows an 0x01 byte in a field
  // quoted as '?', and LabelLatin1 shows an invalid UTF-8 byte quoted the same way.
  for (const char C : Problem) EXPECT_FALSE(static_cast<unsigned char>(C) < 32) << Problem;
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedLineTest, testing::ValuesIn(RefusedLines),
                         LabelOf<RefusedCase>);

// With --jd the instant is one field: a colon after it is not its time.
TEST(Measurement, JulianDateTakesNoTimeField) {
  // Here the second field "10:30" is taken as X rather than as a time of day, and is then refused
  // as a decimal.
  Measurement M;
  std::string Problem;
  EXPECT_EQ(ParseMeasurement("2458517.5 10:30 0.1 0.2", true, M, Problem), LineKind::Refused);
  EXPECT_NE(Problem.find("X \"10:30\""), std::string::npos) << Problem;
}

// ---------------------------------------------------------------- forms

struct FormCase {
  // One frame, the measured X and Y, and the west and north offsets in disc radii, worked out by
  // hand.
  const char* label;
  MeasurementFrame frame;
  long double x, y;
  long double west, north;  // by hand
};

// sqrt(3)/2 to about twenty digits, more than long double holds. It gives the cosine of 30
// degrees, and the sine of 60, in the turned-image cases.
constexpr long double Root3Over2 = 0.86602540378443864676L;

// clang-format off
const FormCase FormCases[] = {
  // The drawing: north up, east left, so right is west.
  {"DrawingUnitRadius",  {MeasurementForm::Drawing, 1.0L, false, 0, 0, 0}, 0.3L, 0.4L, 0.3L, 0.4L},
  {"DrawingMirrored",    {MeasurementForm::Drawing, 1.0L, true, 0, 0, 0},  0.3L, 0.4L, -0.3L, 0.4L},
  {"DrawingMillimetres", {MeasurementForm::Drawing, 75.0L, false, 0, 0, 0}, 30.0L, -45.0L, 0.4L, -0.6L},
  // Polar: position angle from north through east; east is -x.
  {"PolarNorth",         {MeasurementForm::Polar, 1.0L, false, 0, 0, 0},   0.5L, 0.0L, 0.0L, 0.5L},
  {"PolarEast",          {MeasurementForm::Polar, 1.0L, false, 0, 0, 0},   0.5L, 90.0L, -0.5L, 0.0L},
  {"PolarSouth",         {MeasurementForm::Polar, 1.0L, false, 0, 0, 0},   0.5L, 180.0L, 0.0L, -0.5L},
  {"PolarWestOnLimb",    {MeasurementForm::Polar, 1.0L, false, 0, 0, 0},   1.0L, 270.0L, 1.0L, 0.0L},
  {"PolarThirty",        {MeasurementForm::Polar, 1.0L, false, 0, 0, 0},   0.5L, 30.0L, -0.25L, 0.5L * Root3Over2},
  {"PolarNegativeAngle", {MeasurementForm::Polar, 2.0L, false, 0, 0, 0},   1.0L, -90.0L, 0.5L, 0.0L},
  // Image: 100 px right and 100 px up (row 412 above the centre's 512).
  {"ImageNorthUp",       {MeasurementForm::Image, 400.0L, false, 512, 512, 0},  612.0L, 412.0L, 0.25L, 0.25L},
  {"ImageMirrored",      {MeasurementForm::Image, 400.0L, true, 512, 512, 0},   612.0L, 412.0L, -0.25L, 0.25L},
  // North turned to the image's left: up is then west, right is south.
  {"ImageNorthLeft",     {MeasurementForm::Image, 400.0L, false, 512, 512, 90}, 612.0L, 412.0L, 0.25L, -0.25L},
  {"ImageNorthRight",    {MeasurementForm::Image, 400.0L, false, 512, 512, -90}, 612.0L, 412.0L, -0.25L, 0.25L},
  // North turned 30 degrees counterclockwise: celestial north is the
  // direction (-sin 30, cos 30) in (right, up), west (cos 30, sin 30).
  {"ImageNorthPointTurned", {MeasurementForm::Image, 400.0L, false, 500, 500, 30},
   500.0L - 400.0L * 0.5L, 500.0L - 400.0L * Root3Over2, 0.0L, 1.0L},
  {"ImageWestPointTurned",  {MeasurementForm::Image, 400.0L, false, 500, 500, 30},
   500.0L + 200.0L * Root3Over2, 500.0L - 200.0L * 0.5L, 0.5L, 0.0L},
  // Mirrored and turned: east 90 degrees clockwise from north, so west is
  // counterclockwise from it, at (-cos 30, -sin 30).
  {"ImageWestPointTurnedMirrored", {MeasurementForm::Image, 400.0L, true, 500, 500, 30},
   500.0L - 200.0L * Root3Over2, 500.0L + 200.0L * 0.5L, 0.5L, 0.0L},
  // On the limb: 0.6 and 0.8 are not exact, and the point stays on the disc.
  {"OnTheLimb",          {MeasurementForm::Drawing, 1.0L, false, 0, 0, 0}, 0.6L, 0.8L, 0.6L, 0.8L},
};
// clang-format on

class FormTest : public testing::TestWithParam<FormCase> {};

// The angles' sines and cosines in extended: a few units of the last place.
TEST_P(FormTest, MapsToTheDiscFrame) {
  // For a drawing, the offset is X and Y divided by the radius, 75 mm in DrawingMillimetres: 30/75
  // = 0.4 west, -45/75 = -0.6 north. Mirroring changes the sign of west.
  const FormCase& c = GetParam();
  DiscOffset Offset;
  std::string Problem;
  ASSERT_TRUE(DiscOffsetOf(c.frame, c.x, c.y, Offset, Problem)) << Problem;
  // The tolerance is absolute, 1e-18 radii, because several expected offsets are 0, where a
  // relative tolerance would leave no room for rounding.
  EXPECT_TRUE(NearL(Offset.West, c.west, 1e-18L));
  EXPECT_TRUE(NearL(Offset.North, c.north, 1e-18L));
  // OnTheLimb is why this holds: 0.6 and 0.8 are rounded in binary, yet the point they give must
  // not come out beyond radius 1.
  EXPECT_LE(std::hypot(Offset.West, Offset.North), 1.0L);
}

INSTANTIATE_TEST_SUITE_P(Forms, FormTest, testing::ValuesIn(FormCases), LabelOf<FormCase>);

// A frame and a point that must be refused, with a fragment of the problem. The radii in the
// fragments show how far out the point lies.
struct OffDiscCase {
  const char* label;
  MeasurementFrame frame;
  long double x, y;
  const char* problem;
};

// clang-format off
const OffDiscCase OffDiscCases[] = {
  // Just beyond the margin of a spot drawn on the limb: as many decimals
  // as show that it is beyond 1.01.
  {"DrawingJustOutside", {MeasurementForm::Drawing, 1.0L, false, 0, 0, 0},  0.6L, 0.8124655L, "outside the disc (1.0100001 radii"},
  {"DrawingMillimetres", {MeasurementForm::Drawing, 75.0L, false, 0, 0, 0}, 80.0L, 0.0L, "outside the disc (1.0667 radii"},
  {"PolarBeyondLimb",    {MeasurementForm::Polar, 1.0L, false, 0, 0, 0},    1.5L, 45.0L, "outside the disc (1.5000 radii"},
  {"PolarNegative",      {MeasurementForm::Polar, 1.0L, false, 0, 0, 0},    -0.1L, 45.0L, "must not be negative"},
  {"ImageCorner",        {MeasurementForm::Image, 400.0L, false, 512, 512, 0}, 0.0L, 0.0L, "outside the disc (1.8102 radii"},
};
// clang-format on

class OffDiscTest : public testing::TestWithParam<OffDiscCase> {};

// ImageCorner traced: pixel (0,0) lies 512 px left and 512 px up of centre (512,512), so
// hypot(512,512) / 400 = 724.08 / 400 = 1.8102 radii.
TEST_P(OffDiscTest, IsRefused) {
  const OffDiscCase& c = GetParam();
  DiscOffset Offset;
  std::string Problem;
  EXPECT_FALSE(DiscOffsetOf(c.frame, c.x, c.y, Offset, Problem));
  EXPECT_NE(Problem.find(c.problem), std::string::npos) << Problem;
}

// PolarBeyondLimb gives 1.5 radii at any angle, and DrawingMillimetres 80 / 75 = 1.0667. A
// negative polar distance is refused before any radius is worked out.
INSTANTIATE_TEST_SUITE_P(Refused, OffDiscTest, testing::ValuesIn(OffDiscCases), LabelOf<OffDiscCase>);

// ---------------------------------------------------------------- areas

struct AreaCase {
  // Area is in the squared unit of radius. mu is the factor that undoes foreshortening: a smaller
  // mu gives more millionths.
  const char* label;
  long double area, radius, mu;
  long double want;  // by hand: 10^6 * area / (2 pi radius^2 mu)
};

// clang-format off
const AreaCase AreaCases[] = {
  // 10^6 * 0.001 / (2 pi) = 159.15494309189533577
  {"AtTheCentre",      0.001L, 1.0L,  1.0L,  159.15494309189533577L},
  {"Foreshortened",    0.001L, 1.0L,  0.5L,  318.30988618379067154L},
  // 0.1 mm^2 on a disc of 10 mm is 0.001 of the radius squared.
  {"OtherUnit",        0.1L,   10.0L, 1.0L,  159.15494309189533577L},
  // The whole disc seen face on is the hemisphere's projection: 10^6 / 2.
  {"WholeDisc",        3.14159265358979323846L, 1.0L, 1.0L, 500000.0L},
};
// clang-format on

class AreaTest : public testing::TestWithParam<AreaCase> {};

// Foreshortened traced: with mu 0.5 the divisor halves, so 159.1549... doubles to 318.3098...
TEST_P(AreaTest, MillionthsOfTheHemisphere) {
  const AreaCase& c = GetParam();
  long double Got = 0.0L;
  std::string Problem;
  // A case that is not accepted stops here, so want is never compared against an unset Got.
  ASSERT_TRUE(HemisphereMillionths(c.area, c.radius, c.mu, Got, Problem)) << Problem;
  // A few units of the last place.
  EXPECT_TRUE(NearL(Got, c.want, c.want * 1e-18L));
}

INSTANTIATE_TEST_SUITE_P(Areas, AreaTest, testing::ValuesIn(AreaCases), LabelOf<AreaCase>);

// The whole disc is pi times radius squared. 3.2 exceeds pi at radius 1, and 320 exceeds 100 pi =
// 314.16 at radius 10, so both are refused. mu of 0 would divide by zero in the formula and is
// refused as a spot on the limb.
TEST(Area, RefusesMoreThanTheDiscAndTheLimb) {
  long double Got = 0.0L;
  std::string Problem;
  EXPECT_FALSE(HemisphereMillionths(3.2L, 1.0L, 1.0L, Got, Problem));
  EXPECT_NE(Problem.find("larger than the whole disc"), std::string::npos) << Problem;
  EXPECT_FALSE(HemisphereMillionths(320.0L, 10.0L, 1.0L, Got, Problem));
  EXPECT_NE(Problem.find("larger than the whole disc"), std::string::npos) << Problem;
  EXPECT_FALSE(HemisphereMillionths(0.001L, 1.0L, 0.0L, Got, Problem));
  EXPECT_NE(Problem.find("on the limb"), std::string::npos) << Problem;
}

// ---------------------------------------------------------------- rows

constexpr LocatedValues Spot = {-12.34564L, 359.99996L, -0.00004L, 0.98765432L};

// All rows are written from Spot. decimals sets lat, lon, cmd and area, while mu is written with
// two more: 6 at decimals 4, 3 at decimals 1, 2 at decimals 0, 7 at decimals 5.
struct LocatedRowCase {
  const char* label;
  TableFormat format;
  int32_t decimals;
  bool hasArea;
  long double area;
  const char* text;
  const char* want;
};

// clang-format off
const LocatedRowCase LocatedRowCases[] = {
  // lon 359.99996 rounds to 360 and is written as 0; cmd -0.00004 rounds
  // to zero and is written without its sign.
  {"TsvBare",        TableFormat::Tsv, 4, false, 0, "",
   "2019-02-03T10:30:00Z\t-12.3456\t0.0000\t0.0000\t0.987654\t\t\n"},
  {"TsvAreaLabel",   TableFormat::Tsv, 4, true, 123.456789L, "AR 12345",
   "2019-02-03T10:30:00Z\t-12.3456\t0.0000\t0.0000\t0.987654\t123.4568\tAR 12345\n"},
  {"TsvControls",    TableFormat::Tsv, 1, false, 0, "a\tb\x01" "c",
   "2019-02-03T10:30:00Z\t-12.3\t0.0\t0.0\t0.988\t\ta b c\n"},
  {"TsvFiveDecimals", TableFormat::Tsv, 5, false, 0, "",
   "2019-02-03T10:30:00Z\t-12.34564\t359.99996\t-0.00004\t0.9876543\t\t\n"},
  {"CsvPlain",       TableFormat::Csv, 2, true, 5.0L, "p",
   "2019-02-03T10:30:00Z,-12.35,0.00,0.00,0.9877,5.00,p\n"},
  {"CsvComma",       TableFormat::Csv, 0, false, 0, "group 7, leader",
   "2019-02-03T10:30:00Z,-12,0,0,0.99,,\"group 7, leader\"\n"},
  {"CsvQuotes",      TableFormat::Csv, 0, false, 0, "the \"big\" one",
   "2019-02-03T10:30:00Z,-12,0,0,0.99,,\"the \"\"big\"\" one\"\n"},
  {"CsvTabAndCr",    TableFormat::Csv, 0, false, 0, "a\tb\rc",
   "2019-02-03T10:30:00Z,-12,0,0,0.99,,a b c\n"},
  {"JsonBare",       TableFormat::Json, 4, false, 0, "",
   "{\"instant\":\"2019-02-03T10:30:00Z\",\"lat\":-12.3456,\"lon\":0.0000,\"cmd\":0.0000,\"mu\":0.987654}\n"},
  {"JsonAreaLabel",  TableFormat::Json, 0, true, 17.5L, "A",
   "{\"instant\":\"2019-02-03T10:30:00Z\",\"lat\":-12,\"lon\":0,\"cmd\":0,\"mu\":0.99,\"area\":18,\"label\":\"A\"}\n"},
  {"JsonEscapes",    TableFormat::Json, 0, false, 0, "q\"b\\t\tc\r\x01\x7f\xc3\xa9",
   "{\"instant\":\"2019-02-03T10:30:00Z\",\"lat\":-12,\"lon\":0,\"cmd\":0,\"mu\":0.99,\"label\":\"q\\\"b\\\\t\\tc\\r\\u0001\\u007f\xc3\xa9\"}\n"},
};
// clang-format on

class LocatedRowTest : public testing::TestWithParam<LocatedRowCase> {};

// TsvAreaLabel traced: area 123.456789 at 4 decimals is written 123.4568. Without an area the area
// column stays empty in TSV and CSV, and JSON leaves out the key.
TEST_P(LocatedRowTest, WritesTheColumns) {
  const LocatedRowCase& c = GetParam();
  std::string Out = "before|";
  // Out starts with "before|" to show the row is appended and the text already there is kept.
  AppendLocatedRow(Out, "2019-02-03T10:30:00Z", Spot, c.hasArea, c.area, c.text, {c.format, c.decimals});
  EXPECT_EQ(Out, std::string("before|") + c.want);
}

INSTANTIATE_TEST_SUITE_P(Formats, LocatedRowTest, testing::ValuesIn(LocatedRowCases),
                         LabelOf<LocatedRowCase>);

// offset is {West, North} in radii. mirror changes the sign of the x column and of nothing else,
// as the Mirrored case shows.
struct WhereRowCase {
  const char* label;
  DiscOffset offset;
  bool visible, mirror;
  TableFormat format;
  const char* want;
};

// clang-format off
const WhereRowCase WhereRowCases[] = {
  // theta = 360 - atan(0.3 / 0.4) = 323.130102354...
  {"NorthWest",     {0.3L, 0.4L}, true, false, TableFormat::Tsv,
   "2019-02-03T10:30:00Z\t0.500000\t323.1301\t0.300000\t0.400000\ttrue\n"},
  {"Mirrored",      {0.3L, 0.4L}, true, true, TableFormat::Tsv,
   "2019-02-03T10:30:00Z\t0.500000\t323.1301\t-0.300000\t0.400000\ttrue\n"},
  {"EastBehind",    {-0.5L, 0.0L}, false, false, TableFormat::Csv,
   "2019-02-03T10:30:00Z,0.500000,90.0000,-0.500000,0.000000,false\n"},
  {"SouthJson",     {0.0L, -1.0L}, true, false, TableFormat::Json,
   "{\"instant\":\"2019-02-03T10:30:00Z\",\"r\":1.000000,\"theta\":180.0000,\"x\":0.000000,\"y\":-1.000000,\"visible\":true}\n"},
  // The centre has the position angle 0, whatever the signs of its zeros.
  {"Centre",        {0.0L, -0.0L}, true, false, TableFormat::Tsv,
   "2019-02-03T10:30:00Z\t0.000000\t0.0000\t0.000000\t0.000000\ttrue\n"},
  // Just west of north: theta just below 360 is written as 0.
  {"NearlyNorth",   {1e-9L, 0.5L}, true, false, TableFormat::Tsv,
   "2019-02-03T10:30:00Z\t0.500000\t0.0000\t0.000000\t0.500000\ttrue\n"},
};
// clang-format on

class WhereRowTest : public testing::TestWithParam<WhereRowCase> {};

// With decimals 4, theta is written with four decimals and r, x and y with six. EastBehind: west
// -0.5 is due east, so theta = 90.
TEST_P(WhereRowTest, WritesTheColumns) {
  const WhereRowCase& c = GetParam();
  std::string Out;
  AppendWhereRow(Out, "2019-02-03T10:30:00Z", c.offset, c.visible, c.mirror, {c.format, 4});
  EXPECT_EQ(Out, c.want);
}

INSTANTIATE_TEST_SUITE_P(Formats, WhereRowTest, testing::ValuesIn(WhereRowCases),
                         LabelOf<WhereRowCase>);

// passage selects AppendPassageRow, whose instant rounds to the nearest second. Otherwise
// AppendRotationRow writes a start, and both its columns round up.
struct TimingRowCase {
  const char* label;
  bool passage;
  sunpole::JulianDate jd;
  TableFormat format;
  const char* want;
};

// clang-format off
const TimingRowCase TimingRowCases[] = {
  {"RotationTsv",      false, 2458517.5L, TableFormat::Tsv, "2213\t2019-02-03T00:00:00Z\t2458517.500000\n"},
  {"RotationCsv",      false, 2458517.5L, TableFormat::Csv, "2213,2019-02-03T00:00:00Z,2458517.500000\n"},
  {"RotationJson",     false, 2458517.5L, TableFormat::Json,
   "{\"rotation\":2213,\"start\":\"2019-02-03T00:00:00Z\",\"jd\":2458517.500000}\n"},
  {"PassageJson",      true,  2458517.5L, TableFormat::Json,
   "{\"rotation\":2213,\"instant\":\"2019-02-03T00:00:00Z\",\"jd\":2458517.500000}\n"},
  // To the nearest second: 0.4 s and 0.6 s after midnight, 0.4 s before.
  {"RoundsDown",       true,  2458517.5L + 0.4L / 86400.0L, TableFormat::Tsv, "2213\t2019-02-03T00:00:00Z\t2458517.500005\n"},
  {"RoundsUp",         true,  2458517.5L + 0.6L / 86400.0L, TableFormat::Tsv, "2213\t2019-02-03T00:00:01Z\t2458517.500007\n"},
  {"RoundsIntoNextDay", true, 2458518.5L - 0.4L / 86400.0L, TableFormat::Tsv, "2213\t2019-02-04T00:00:00Z\t2458518.499995\n"},
  // A start is rounded up, in both columns: 0.1 s after midnight is
  // 1.157e-6 days; 0.4 s before midnight, -4.63e-6 days.
  {"StartRoundsUp",    false, 2458517.5L + 0.1L / 86400.0L, TableFormat::Tsv, "2213\t2019-02-03T00:00:01Z\t2458517.500002\n"},
  {"StartRoundsUpToDay", false, 2458518.5L - 0.4L / 86400.0L, TableFormat::Tsv, "2213\t2019-02-04T00:00:00Z\t2458518.499996\n"},
};
// clang-format on

class TimingRowTest : public testing::TestWithParam<TimingRowCase> {};

// RoundsDown traced: 0.4 s is 4.63e-6 days, so jd 2458517.5000046 is written 2458517.500005, while
// the instant stays at 00:00:00Z.
TEST_P(TimingRowTest, WritesTheColumns) {
  const TimingRowCase& c = GetParam();
  std::string Out;
  if (c.passage) AppendPassageRow(Out, 2213, c.jd, false, {c.format, 4});
  else AppendRotationRow(Out, 2213, c.jd, {c.format, 4});
  EXPECT_EQ(Out, c.want);
}

INSTANTIATE_TEST_SUITE_P(Formats, TimingRowTest, testing::ValuesIn(TimingRowCases),
                         LabelOf<TimingRowCase>);

// Each Append call adds one header line to the string of its format. Order matters: located,
// where, rotation, then passage.
TEST(Headers, OneLinePerFormatNoneForJson) {
  std::string Tsv, Csv, Json;
  for (const TableFormat F : {TableFormat::Tsv, TableFormat::Csv, TableFormat::Json}) {
    std::string& Out = F == TableFormat::Tsv ? Tsv : F == TableFormat::Csv ? Csv : Json;
    AppendLocatedHeader(Out, {F, 4});
    AppendWhereHeader(Out, {F, 4});
    AppendRotationHeader(Out, {F, 4});
    AppendPassageHeader(Out, {F, 4});
  }
  EXPECT_EQ(Tsv,
            "instant\tlat\tlon\tcmd\tmu\tarea\tlabel\n"
            "instant\tr\ttheta\tx\ty\tvisible\n"
            "rotation\tstart\tjd\n"
            "rotation\tinstant\tjd\n");
  EXPECT_EQ(Csv,
            "instant,lat,lon,cmd,mu,area,label\n"
            "instant,r,theta,x,y,visible\n"
            "rotation,start,jd\n"
            "rotation,instant,jd\n");
  // JSON rows carry their own keys, so no header line is written for them.
  EXPECT_EQ(Json, "");
}

}  // namespace
