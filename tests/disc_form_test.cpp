// The observing form of the disc page (the count, the group table, the
// fields and their options), the grid labels' sizes, and the marks'
// labels that never overprint one another: the layout itself, and the
// command run end to end.

#include "disc/disc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

const JulianDate Feb3 = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
constexpr double DegreeD = 3.14159265358979323846 / 180.0;

// ---------------------------------------------------------------------------
// Reading the page: the start tags with an id, their attributes, and the
// text after them.

struct Tag {
  std::string Name;
  std::map<std::string, std::string> Attributes;
  std::string Content;
};

std::vector<Tag> TagsWithIds(const std::string& Svg) {
  std::vector<Tag> All;
  for (std::size_t At = Svg.find('<'); At != std::string::npos; At = Svg.find('<', At + 1)) {
    const std::size_t Close = Svg.find('>', At);
    if (Close == std::string::npos) break;
    const std::string Inside = Svg.substr(At + 1, Close - At - 1);
    if (Inside.find(" id=\"") == std::string::npos) continue;
    Tag T;
    T.Name = Inside.substr(0, Inside.find(' '));
    for (std::size_t Eq = Inside.find("=\""); Eq != std::string::npos; Eq = Inside.find("=\"", Eq + 2)) {
      const std::size_t NameStart = Inside.rfind(' ', Eq) + 1;
      const std::size_t End = Inside.find('"', Eq + 2);
      T.Attributes[Inside.substr(NameStart, Eq - NameStart)] = Inside.substr(Eq + 2, End - Eq - 2);
      Eq = End;
    }
    const std::size_t Next = Svg.find('<', Close);
    T.Content = Svg.substr(Close + 1, Next - Close - 1);
    All.push_back(T);
  }
  return All;
}

const Tag* FindId(const std::vector<Tag>& Tags, const std::string& Id) {
  const Tag* Found = nullptr;
  for (const Tag& T : Tags) {
    if (T.Attributes.count("id") && T.Attributes.at("id") == Id) {
      if (Found != nullptr) return nullptr;  // an id names one element
      Found = &T;
    }
  }
  return Found;
}

double Number(const Tag& T, const std::string& Name) {
  return std::strtod(T.Attributes.at(Name).c_str(), nullptr);
}

struct Rect {
  double Left, Top, Right, Bottom;
};

// The ink box of a text element as DejaVu Sans (Bold) sets it: the
// advance widths, from the cap height (1493/2048 em) for digits and
// capitals, else the ascender (1556) and the descender (483).
Rect TextBox(const Tag& T) {
  const double X = Number(T, "x"), Y = Number(T, "y"), Size = Number(T, "font-size");
  const bool Bold = T.Attributes.count("font-weight") != 0;
  const double Width = static_cast<double>(DiscTextWidth(T.Content, Size, Bold));
  const std::string Anchor = T.Attributes.count("text-anchor") ? T.Attributes.at("text-anchor") : "start";
  const double Left = Anchor == "start" ? X : Anchor == "middle" ? X - Width / 2.0 : X - Width;
  bool Small = false;
  for (const char C : T.Content) Small = Small || (C >= 'a' && C <= 'z');
  return {Left, Y - (Small ? 1556.0 : 1493.0) / 2048.0 * Size, Left + Width,
          Y + (Small ? 483.0 / 2048.0 * Size : 0.0)};
}

bool Overlap(const Rect& A, const Rect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

double PointToRect(double X, double Y, const Rect& R) {
  const double DX = std::fmax(R.Left - X, std::fmax(0.0, X - R.Right));
  const double DY = std::fmax(R.Top - Y, std::fmax(0.0, Y - R.Bottom));
  return std::sqrt(DX * DX + DY * DY);
}

// Every mark's label and every dot of a page: no label overlaps another,
// and none covers a dot (the dots have a radius of 0.9 mm).
void ExpectMarkLabelsApart(const std::string& Svg) {
  const std::vector<Tag> Tags = TagsWithIds(Svg);
  std::vector<std::pair<std::string, Rect>> Labels;
  std::vector<std::pair<double, double>> Dots;
  for (const Tag& T : Tags) {
    const std::string& Id = T.Attributes.at("id");
    if (Id.rfind("mark-label-", 0) == 0) Labels.push_back({T.Content, TextBox(T)});
    if (T.Name == "circle" && Id.rfind("mark-", 0) == 0) Dots.push_back({Number(T, "cx"), Number(T, "cy")});
  }
  for (std::size_t I = 0; I < Labels.size(); ++I) {
    for (std::size_t J = I + 1; J < Labels.size(); ++J) {
      EXPECT_FALSE(Overlap(Labels[I].second, Labels[J].second))
          << Labels[I].first << " overprints " << Labels[J].first;
    }
    for (const auto& [X, Y] : Dots) {
      EXPECT_GE(PointToRect(X, Y, Labels[I].second), 0.9)
          << Labels[I].first << " covers the dot at " << X << ", " << Y;
    }
  }
}

// ---------------------------------------------------------------------------
// The command, run end to end.

const ProgramUnderTest& Command() {
  static const BuildsUnderTest B = FindBuilds(SUNPOLE_EPHEMERIS_BINARY, "SUNPOLE_EPHEMERIS_PROGRAM");
  return B.UnderTest;
}

RunResult RunCommand(const std::vector<std::string>& Arguments, const std::string& Input = "") {
  return RunProgram(WithArguments(Command(), Arguments), Input);
}

// The README's next-day pipeline: yesterday's drawing reduced, its
// latitude, longitude and label cut out, and marked on the next day's
// disc.  Two spots of one group 5.5 degrees apart stand 7 mm apart on the
// page; their labels, 15 mm wide, must not overprint each other.
TEST(DiscMarkLabels, ReadmeNextDayPipelineKeepsEveryLabelApart) {
  const RunResult Located = RunCommand({"--locate", "-", "--radius", "75", "--no-header"},
                                "2019-02-03 10:30  -31.2  26.5  2.5  AR 12734 p\n"
                                "2019-02-03 10:30  -25.0  25.1  1.2  AR 12734 f\n"
                                "2019-02-03 10:30   40.3 -22.8  0.6  AR 12735\n");
  ASSERT_EQ(Located.ExitCode, 0) << Located.Err;
  // cut -f2,3,7
  std::string Marks;
  std::istringstream Lines(Located.Out);
  for (std::string Line; std::getline(Lines, Line);) {
    std::vector<std::string> Fields;
    std::istringstream Split(Line);
    for (std::string F; std::getline(Split, F, '\t');) Fields.push_back(F);
    ASSERT_GE(Fields.size(), 7u) << Line;
    Marks += Fields[1] + "\t" + Fields[2] + "\t" + Fields[6] + "\n";
  }
  const RunResult Page = RunCommand({"--disk", "2019-02-04T10:30", "--marks", "-"}, Marks);
  EXPECT_EQ(Page.ExitCode, 0);
  EXPECT_EQ(Page.Err, "");
  const std::vector<Tag> Tags = TagsWithIds(Page.Out);
  for (const char* Label : {"AR 12734 p", "AR 12734 f", "AR 12735"}) {
    bool Found = false;
    for (const Tag& T : Tags) Found = Found || T.Content == Label;
    EXPECT_TRUE(Found) << Label;
  }
  ExpectMarkLabelsApart(Page.Out);
}

// The form's new fields filled from their options, on their lines; the
// method crosses its own box.
struct FieldCase {
  const char* label;
  std::vector<std::string> Arguments;
  const char* Id;
  const char* Content;
};

const FieldCase FieldCases[] = {
    {"Code", {"--code", "OBS1"}, "form-code", "OBS1"},
    {"Filter", {"--filter", "ND 3.8 film"}, "form-filter", "ND 3.8 film"},
    {"Quality", {"--quality", "4 (good)"}, "form-quality", "4 (good)"},
    {"MethodCrossed", {"--method", "visual"}, "form-method", "X"},
};

class DiscFormFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(DiscFormFieldTest, FillsItsLine) {
  const FieldCase& C = GetParam();
  std::vector<std::string> Arguments = {"--disk", "2019-02-03T10:30"};
  Arguments.insert(Arguments.end(), C.Arguments.begin(), C.Arguments.end());
  const RunResult Page = RunCommand(Arguments);
  EXPECT_EQ(Page.ExitCode, 0);
  EXPECT_EQ(Page.Err, "");
  const std::vector<Tag> Tags = TagsWithIds(Page.Out);
  const Tag* Text = FindId(Tags, C.Id);
  ASSERT_NE(Text, nullptr) << C.Id;
  EXPECT_EQ(Text->Content, C.Content);
  const std::string Name = std::string(C.Id).substr(5);  // after "form-"
  if (Name == "method") {
    // The cross in the middle of the box of the method given.
    const Tag* Box = FindId(Tags, "method-visual");
    ASSERT_NE(Box, nullptr);
    EXPECT_NEAR(Number(*Text, "x"), Number(*Box, "x") + Number(*Box, "width") / 2.0, 0.001);
    const Rect Ink = TextBox(*Text);
    EXPECT_GT(Ink.Top, Number(*Box, "y"));
    EXPECT_LT(Ink.Bottom, Number(*Box, "y") + Number(*Box, "height"));
  } else {
    // On its rule, after its label.
    const Tag* Rule = FindId(Tags, "rule-" + Name);
    ASSERT_NE(Rule, nullptr);
    EXPECT_GT(Number(*Text, "x"), Number(*Rule, "x1"));
    EXPECT_LT(TextBox(*Text).Right, Number(*Rule, "x2"));
    EXPECT_NEAR(Number(*Rule, "y1"), Number(*Text, "y") + 0.8, 0.001);
  }
}

INSTANTIATE_TEST_SUITE_P(Fields, DiscFormFieldTest, testing::ValuesIn(FieldCases), LabelOf<FieldCase>);

// Without the options the fields are blank: no text on their lines, no
// method crossed, and nothing in the count's boxes.
TEST(DiscForm, FieldsAndCountAreBlankWhenNotGiven) {
  const RunResult Page = RunCommand({"--disk", "2019-02-03T10:30"});
  ASSERT_EQ(Page.ExitCode, 0);
  const std::vector<Tag> Tags = TagsWithIds(Page.Out);
  for (const char* Id : {"form-code", "form-filter", "form-quality"}) {
    const Tag* T = FindId(Tags, Id);
    ASSERT_NE(T, nullptr) << Id;
    EXPECT_EQ(T->Content, "") << Id;
  }
  EXPECT_EQ(FindId(Tags, "form-method"), nullptr);
  for (const char* Id : {"method-projection", "method-visual", "method-photograph"}) {
    EXPECT_NE(FindId(Tags, Id), nullptr) << Id;
  }
  const DiscLayout L = LayOutDisc(Feb3, "2019-02-03T10:30:00Z", DiscOptions());
  for (const DiscRect& B : L.Boxes) {
    if (B.Id.rfind("count-", 0) != 0) continue;
    for (const DiscText& T : L.Texts) {
      if (T.Text.empty()) continue;
      EXPECT_FALSE(T.Left < B.X + B.Width && B.X < T.Right && T.Top < B.Y + B.Height && B.Y < T.Bottom)
          << "\"" << T.Text << "\" in " << B.Id;
    }
  }
}

// Refusals of the new options: exit status 2, one line on standard error,
// nothing on standard output.
struct RefusalCase {
  const char* label;
  std::vector<std::string> Arguments;
  const char* Error;
};

const RefusalCase RefusalCases[] = {
    {"MethodUnknown", {"--disk", "2019-02-03", "--method", "binoculars"},
     "sunpole-ephemeris: --method: must be projection, visual or photograph\n"},
    {"MethodCapital", {"--disk", "2019-02-03", "--method", "Visual"},
     "sunpole-ephemeris: --method: must be projection, visual or photograph\n"},
    {"CodeOnOverlay", {"--disk", "2019-02-03", "--overlay", "--code", "OBS1"},
     "sunpole-ephemeris: --code: does not apply to --overlay\n"},
    {"QualityOnOverlay", {"--disk", "2019-02-03", "--quality", "3", "--overlay"},
     "sunpole-ephemeris: --quality: does not apply to --overlay\n"},
    {"FilterWithoutDisk", {"--filter", "Herschel wedge", "2019-02-03"},
     "sunpole-ephemeris: --filter: is only for --disk\n"},
    {"CodeTwice", {"--disk", "2019-02-03", "--code", "A", "--code", "B"},
     "sunpole-ephemeris: --code: is given more than once\n"},
    {"QualityWithTab", {"--disk", "2019-02-03", "--quality", "3\t4"},
     "sunpole-ephemeris: --quality: holds a control character\n"},
    // The notes' two lines on the left of the form are 92.5 mm each (15 to
    // 108 mm, less half a millimetre); 60 letters W of 3.5 mm are 3.46 mm
    // each, 208 mm in all.
    {"NotesBeyondTwoLines", {"--disk", "2019-02-03", "--notes", std::string(60, 'W')},
     "sunpole-ephemeris: --notes: is longer than its lines on the form (2 lines of 92 mm)\n"},
};

class DiscFormRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(DiscFormRefusalTest, ExitsTwoWithOneLine) {
  const RefusalCase& C = GetParam();
  const RunResult R = RunCommand(C.Arguments);
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, C.Error);
}

INSTANTIATE_TEST_SUITE_P(Options, DiscFormRefusalTest, testing::ValuesIn(RefusalCases),
                         LabelOf<RefusalCase>);

// ---------------------------------------------------------------------------
// The layout of the form.

// The notes run on over the next line, broken at a space, and read back
// as given.
TEST(DiscForm, NotesRunOnOverTheNextLine) {
  DiscOptions Options;
  const std::string Notes =
      "Two groups; faculae near the east limb, a light bridge in the leader of the larger group";
  Options.Form[static_cast<int32_t>(DiscField::Notes)] = Notes;
  ASSERT_EQ(DiscFormTextProblem(DiscField::Notes, Notes), "");
  const DiscLayout L = LayOutDisc(Feb3, "2019-02-03T10:30:00Z", Options);
  const DiscText* First = nullptr;
  const DiscText* Second = nullptr;
  for (const DiscText& T : L.Texts) {
    if (T.Id == "form-notes") First = &T;
    if (T.Id == "form-notes-2") Second = &T;
  }
  ASSERT_TRUE(First != nullptr && Second != nullptr);
  EXPECT_EQ(First->Text + " " + Second->Text, Notes);
  EXPECT_GT(Second->Y, First->Y);
  for (const DiscSegment& S : L.Rules) {
    const DiscText* On = S.Id == "rule-notes" ? First : S.Id == "rule-notes-2" ? Second : nullptr;
    if (On == nullptr) continue;
    EXPECT_LE(On->Right, S.X2) << S.Id;
    EXPECT_GE(On->Left, S.X1) << S.Id;
  }
}

// The group table at every diameter: ten rows where the page has room,
// never fewer than six; all of it inside the margins, below the caption's
// last line and above the scale bar (its ticks reach 2 mm above 281 mm),
// the rows evenly spaced.
class DiscGroupTableTest : public testing::TestWithParam<double> {};

TEST_P(DiscGroupTableTest, FitsBetweenTheCaptionAndTheScaleBar) {
  DiscOptions Options;
  Options.Diameter = GetParam();
  const DiscLayout L = LayOutDisc(Feb3, "2019-02-03T10:30:00Z", Options);
  if (Options.Diameter <= 150.0) {
    EXPECT_EQ(L.GroupRows, 10);
  } else {
    EXPECT_GE(L.GroupRows, 6);
  }
  long double CaptionBottom = 0.0L;
  for (const DiscText& T : L.Texts) {
    if (T.Role == DiscTextRole::Caption) CaptionBottom = std::fmax(CaptionBottom, T.Bottom);
  }
  std::vector<long double> Rows;
  for (const DiscSegment& S : L.Rules) {
    for (const long double Y : {S.Y1, S.Y2}) {
      EXPECT_GT(Y, CaptionBottom) << S.Id;
      EXPECT_LT(Y, 279.0L) << S.Id;
    }
    for (const long double X : {S.X1, S.X2}) {
      EXPECT_GE(X, 10.0L) << S.Id;
      EXPECT_LE(X, 200.0L) << S.Id;
    }
    if (S.Id.rfind("group-row-", 0) == 0 || S.Id == "group-table-head") Rows.push_back(S.Y1);
  }
  ASSERT_EQ(Rows.size(), static_cast<std::size_t>(L.GroupRows) + 1);
  for (std::size_t K = 2; K < Rows.size(); ++K) {
    EXPECT_NEAR(static_cast<double>(Rows[K] - Rows[K - 1]), static_cast<double>(Rows[1] - Rows[0]), 1e-9);
  }
  EXPECT_GE(static_cast<double>(Rows[1] - Rows[0]), 3.6);  // room to write in
  // The form's texts below the caption too.
  for (const DiscText& T : L.Texts) {
    if (T.Role == DiscTextRole::Form && !T.Text.empty() && T.Text != "100 mm" && T.Text != "Rotation") {
      EXPECT_GT(T.Top, CaptionBottom) << T.Text;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Diameters, DiscGroupTableTest,
                         testing::Values(50.0, 100.0, 150.0, 160.0, 170.0));

// An orthographic page names its projection in the caption's title.
TEST(DiscCaption, OrthographicPageSaysSo) {
  DiscOptions Options;
  const std::string Perspective = DiscSvg(Feb3, "2019-02-03T10:30:00Z", Options);
  Options.Projection = DiscProjection::Orthographic;
  const std::string Orthographic = DiscSvg(Feb3, "2019-02-03T10:30:00Z", Options);
  EXPECT_NE(Orthographic.find(">The Sun at 2019-02-03T10:30:00Z (UT), orthographic projection</text>"),
            std::string::npos);
  EXPECT_EQ(Perspective.find("orthographic"), std::string::npos);
  EXPECT_NE(Perspective.find(">The Sun at 2019-02-03T10:30:00Z (UT)</text>"), std::string::npos);
}

// ---------------------------------------------------------------------------
// The grid's labels scale with the disc: 2.2 mm from 150 mm up, 1.6 mm at
// 50 mm, in proportion between.
struct SizeCase {
  const char* label;
  double Diameter;
  double Size;
};

const SizeCase SizeCases[] = {
    {"Smallest", 50.0, 1.6}, {"Between", 100.0, 1.9}, {"Full", 150.0, 2.2}, {"Largest", 170.0, 2.2},
};

class DiscLabelSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(DiscLabelSizeTest, GridLabelsScaleWithTheDisc) {
  const SizeCase& C = GetParam();
  DiscOptions Options;
  Options.Diameter = C.Diameter;
  Options.Grid = 10;
  int32_t Labels = 0;
  for (const DiscText& T : LayOutDisc(Feb3, "", Options).Texts) {
    if (T.Role != DiscTextRole::Latitude && T.Role != DiscTextRole::Longitude &&
        T.Role != DiscTextRole::LimbLongitude) {
      continue;
    }
    ++Labels;
    EXPECT_NEAR(static_cast<double>(T.Size), C.Size, 1e-12) << T.Text;
  }
  EXPECT_GT(Labels, 3);
}

INSTANTIATE_TEST_SUITE_P(Diameters, DiscLabelSizeTest, testing::ValuesIn(SizeCases), LabelOf<SizeCase>);

// A 50 mm disc with a 5-degree grid: the parallels stand 2.2 mm apart at
// the equator, so the latitudes are labelled every 10 degrees, their
// labels at least two labels' heights apart.
TEST(DiscLabels, SmallDiscWithFineGridLabelsEveryOtherParallel) {
  DiscOptions Options;
  Options.Diameter = 50.0;
  Options.Grid = 5;
  std::vector<const DiscText*> Latitudes;
  const DiscLayout L = LayOutDisc(Feb3, "", Options);
  for (const DiscText& T : L.Texts) {
    if (T.Role == DiscTextRole::Latitude) Latitudes.push_back(&T);
  }
  ASSERT_GE(Latitudes.size(), 3u);
  for (const DiscText* A : Latitudes) {
    if (A->Degrees != 0) {
      EXPECT_EQ(A->Degrees % 10, 0) << A->Text;
    }
    for (const DiscText* B : Latitudes) {
      if (A == B || A->Degrees == 0 || B->Degrees == 0) continue;
      EXPECT_GE(std::fabs(static_cast<double>(A->Y - B->Y)), 2.0 * 1493.0 / 2048.0 * 1.6 - 1e-9)
          << A->Text << " and " << B->Text;
    }
  }
}

// ---------------------------------------------------------------------------
// Marks that crowd the page.

// A cluster of spots drawn over the places of the latitude 0 and of the
// nearest latitudes beside the central meridian: the labels that every
// page keeps stay, the latitude 0 and one north and one south.
TEST(DiscMarkLabels, MarksKeepTheLatitudesOfTheCentralMeridian) {
  const double L0 = static_cast<double>(SolarOrientationAt(Feb3).L0) / DegreeD;
  DiscOptions Options;
  for (int32_t Lat = -25; Lat <= 25; Lat += 1) {
    for (const double West : {1.5, 3.0, 4.5}) Options.Marks.push_back({Lat + 0.5, L0 + West, ""});
  }
  const DiscLayout L = LayOutDisc(Feb3, "", Options);
  bool Zero = false, North = false, South = false;
  for (const DiscText& T : L.Texts) {
    if (T.Role != DiscTextRole::Latitude) continue;
    Zero = Zero || T.Degrees == 0;
    North = North || T.Degrees > 0;
    South = South || T.Degrees < 0;
  }
  EXPECT_TRUE(Zero);
  EXPECT_TRUE(North);
  EXPECT_TRUE(South);
}

// So many labelled spots in one group on a small disc (12 spots 3 degrees
// apart in latitude, 4 in longitude: 1.3 and 1.7 mm) that not every label
// has room: each one left without its label shows its number, and the
// legend under the caption names it; the labels and numbers overprint
// nothing, and every leader joins its own dot to its own text.
TEST(DiscMarkLabels, CrowdedMarksAreNumberedInTheLegend) {
  const double L0 = static_cast<double>(SolarOrientationAt(Feb3).L0) / DegreeD;
  DiscOptions Options;
  Options.Diameter = 50.0;
  for (int32_t K = 0; K < 12; ++K) {
    Options.Marks.push_back({10.0 + 3.0 * (K % 4), L0 + 4.0 * (K / 4),
                             "AR 12734 spot " + std::to_string(K + 1)});
  }
  const DiscLayout L = LayOutDisc(Feb3, "", Options);
  const std::string Svg = DiscSvg(Feb3, "", Options);
  std::string Legend;
  for (const DiscText& T : L.Texts) {
    if (T.Id.rfind("marks-legend", 0) != 0) continue;
    Legend += T.Text + " ";
    EXPECT_LE(T.Right, 195.0L);
  }
  EXPECT_EQ(Legend.rfind("Marks by number: ", 0), 0u);
  int32_t Numbered = 0, Labelled = 0;
  for (std::size_t I = 0; I < Options.Marks.size(); ++I) {
    const std::string Number = std::to_string(I + 1);
    const DiscText* Own = nullptr;
    for (const DiscText& T : L.Texts) {
      if (T.Id == "mark-label-" + Number) Own = &T;
    }
    ASSERT_NE(Own, nullptr) << Number;
    if (Own->Text == Number) {
      ++Numbered;
      EXPECT_NE(Legend.find(" " + Number + " " + Options.Marks[I].Label), std::string::npos) << Number;
    } else {
      ++Labelled;
      EXPECT_EQ(Own->Text, Options.Marks[I].Label);
    }
  }
  EXPECT_GT(Numbered, 0);
  EXPECT_GT(Labelled, 0);
  ExpectMarkLabelsApart(Svg);
  EXPECT_NE(Svg.find("<line id=\"mark-leader-"), std::string::npos);
}

}  // namespace
