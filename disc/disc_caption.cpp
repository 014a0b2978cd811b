// The texts under the printable disc: the caption with the instant, the
// orientation and the model's accuracy, the line that names the marks
// behind the disc, the observer's form, and the labels of the scale bar and
// of the rotation arrow.

#include "disc_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "common/utf8_text.h"
#include "measurement/table.h"
#include "sunpole/julian_date.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

namespace {

// Font size of the caption's title, mm, and the room from the disc's
// centre to the title's baseline beyond the radius: the compass letter S
// and a gap above the title's capitals.
constexpr long double TitleSize = 4.5L;
constexpr long double TitleBelowDisc = 13.0L;
// The form: the widest step from row to row, the last row's baseline (the
// scale bar and the rotation arrow below it), mm.
constexpr long double FormRowStepMost = 7.0L;
constexpr long double FormBottom = 274.5L;
// The count's boxes and the group table (the right column), mm.
constexpr long double RightColumn = 113.0L;
constexpr long double CountBoxWidth = 11.0L;
constexpr long double CountBoxHeight = 6.0L;
constexpr long double TableHeadSize = 2.4L;
constexpr long double TableRowMost = 6.0L;
constexpr long double TableRowLeast = 3.6L;
// The method's boxes: side, mm.
constexpr long double MethodBox = 2.6L;
// The era over which the model was measured against SunPy.
constexpr int32_t FirstMeasuredYear = 1900;
constexpr int32_t LastMeasuredYear = 2100;

// An angle in degrees with Decimals places, the sign only where a digit
// is not zero.
std::string DegreesText(long double Degrees, int32_t Decimals) {
  std::string Text;
  WriteFixed(Text, Degrees, 0, Decimals);
  if (Text[0] == '-' && Text.find_first_of("123456789") == std::string::npos) Text.erase(0, 1);
  return Text;
}

bool InMeasuredEra(JulianDate JD) {
  return JD >= JulianDateAt(CalendarDate{1, 1, FirstMeasuredYear}, 0, 0, 0.0L) &&
         JD < JulianDateAt(CalendarDate{1, 1, LastMeasuredYear + 1}, 0, 0, 0.0L);
}

}  // namespace

long double CaptionTop(const DiscOptions& Options) {
  return DiscCentreYOf(Options) + static_cast<long double>(Options.Diameter) / 2.0L + TitleBelowDisc;
}

long double PlaceCaption(std::vector<DiscText>& Texts, JulianDate JD, const std::string& InstantText,
                         const DiscOptions& Options, const AxisOrientation& Axis, long double Rotation) {
  const std::string Deg = "\xC2\xB0";
  const auto Degrees = [](double Radians) { return TableDegrees(static_cast<long double>(Radians)); };
  std::string L0;
  AppendLongitude(L0, Degrees(Axis.L0), 3);
  std::string Cut;
  AppendRotation(Cut, Rotation, 4);
  const std::string Values = "P = " + DegreesText(Degrees(Axis.P), 3) + Deg + "    B0 = " +
                             DegreesText(Degrees(Axis.B0), 3) + Deg + "    L0 = " + L0 + Deg +
                             "    Carrington rotation " + Cut;
  std::string Orientation = Options.Mirror
                                ? "Mirror image: celestial north up, east right"
                                : "As seen in the sky: celestial north up, east left";
  Orientation += Options.Overlay ? "; the dashed line runs east-west: lay it on the drawing's."
                                 : "; the dashed line runs east-west (the drift).";
  const std::string Grid = std::to_string(Options.Grid);
  std::string GridFirst, GridSecond;
  if (Options.Grid == 0) {
    GridFirst = "No grid: the rotation axis with its poles, and the celestial directions.";
  } else if (Options.Meridians == DiscMeridians::Central) {
    GridFirst = "Grid every " + Grid + Deg +
                ": latitude along the central meridian; each meridian's distance";
    GridSecond = "east (E) or west (W) of it below the equator or at the limb. Carrington "
                 "longitude = L0 + W.";
  } else {
    GridFirst = "Grid every " + Grid + Deg +
                ": latitude along the central meridian; each meridian's Carrington";
    GridSecond = "longitude below the equator or at the limb. The heavy meridian is the central "
                 "one (L0).";
  }
  std::string Print = "Print at 100 % (actual size, no fitting to the page): the disc is " +
                      NumberText(static_cast<long double>(Options.Diameter)) +
                      " mm across, the bar 100 mm.";
  const std::string Accuracy =
      InMeasuredEra(JD)
          ? "Model values: against SunPy 1900-2100, P and B0 within 0.016" + Deg +
                ", L0 within 0.14" + Deg + "."
          : "Model values: outside 1900-2100 the model's distance from the sky is not measured.";
  const std::string Title =
      "The Sun at " + InstantText + " (UT)" +
      (Options.Projection == DiscProjection::Orthographic ? ", orthographic projection" : "");
  const struct {
    long double Step, Size;
    bool Bold;
    std::string Text;
  } Lines[] = {
      {0.0L, TitleSize, true, Title},
      {5.5L, ValuesSize, false, Values},
      {4.5L, NoteSize, false, Orientation},
      {CaptionStep, NoteSize, false, GridFirst},
      {CaptionStep, NoteSize, false, GridSecond},
      {CaptionStep, NoteSize, false, Print},
      {CaptionStep, NoteSize, false, Accuracy},
  };
  long double Y = CaptionTop(Options);
  bool First = true;
  for (const auto& L : Lines) {
    if (L.Text.empty()) continue;
    if (!First) Y += L.Step;
    First = false;
    Texts.push_back(MakeText(DiscTextRole::Caption, L.Text, TextLeft, Y, -1, L.Size, L.Bold));
  }
  return Y;
}

// ---------------------------------------------------------------------------
// The form, the scale bar and the rotation arrow.

namespace {

DiscSegment Segment(const std::string& Id, long double X1, long double Y1, long double X2,
                    long double Y2) {
  return {Id, X1, Y1, X2, Y2};
}

// The count that observers report: boxes for the groups g, the spots s
// and the relative number R = 10 g + s, left blank; below them the group
// table, with as many rows as there is room for down to the form's last
// row, at most DiscGroupRowsMost.
void PlaceCountAndTable(DiscLayout& Layout, long double FormTop) {
  std::vector<DiscText>& Texts = Layout.Texts;
  const long double BoxTop = FormTop - CountBoxHeight + 1.5L;
  long double X = RightColumn;
  const struct {
    const char* Label;
    const char* Id;
  } Boxes[] = {{"g", "count-g"}, {"s", "count-s"}, {"R = 10 g + s", "count-r"}};
  for (const auto& B : Boxes) {
    const DiscText T = MakeText(DiscTextRole::Form, B.Label, X, FormTop, -1, NoteSize, false);
    Texts.push_back(T);
    X = T.Right + 1.5L;
    Layout.Boxes.push_back({B.Id, X, BoxTop, CountBoxWidth, CountBoxHeight});
    X += CountBoxWidth + 5.0L;
  }
  // The table: a head row and the rows for the groups.
  const struct {
    const char* Head;
    long double Width;
  } Columns[] = {{"Group", 22.0L}, {"Type", 12.0L}, {"Spots", 12.0L},
                 {"Latitude", 18.0L}, {"Carr. long.", 18.0L}};
  const long double Top = BoxTop + CountBoxHeight + 2.5L;
  const long double HeadY = Top + CapHeight * TableHeadSize + 1.0L;
  const long double RowsTop = HeadY + 1.2L;
  const long double Room = FormBottom + 1.0L - RowsTop;
  long double Step = Room / static_cast<long double>(DiscGroupRowsMost);
  if (Step > TableRowMost) Step = TableRowMost;
  int32_t Rows = DiscGroupRowsMost;
  if (Step < TableRowLeast) {
    Step = TableRowLeast;
    Rows = static_cast<int32_t>(std::floor(Room / Step));
  }
  Layout.GroupRows = Rows;
  long double Right = RightColumn;
  for (const auto& C : Columns) {
    Texts.push_back(
        MakeText(DiscTextRole::Form, C.Head, Right + 1.0L, HeadY, -1, TableHeadSize, false));
    Right += C.Width;
  }
  const long double Bottom = RowsTop + static_cast<long double>(Rows) * Step;
  Layout.Rules.push_back(Segment("group-table-top", RightColumn, Top, Right, Top));
  for (int32_t Row = 0; Row <= Rows; ++Row) {
    const long double Y = RowsTop + static_cast<long double>(Row) * Step;
    Layout.Rules.push_back(Segment(Row == 0 ? "group-table-head" : "group-row-" + std::to_string(Row),
                                   RightColumn, Y, Right, Y));
  }
  long double ColumnX = RightColumn;
  Layout.Rules.push_back(Segment("", ColumnX, Top, ColumnX, Bottom));
  for (const auto& C : Columns) {
    ColumnX += C.Width;
    Layout.Rules.push_back(Segment("", ColumnX, Top, ColumnX, Bottom));
  }
}

}  // namespace

long double NotesLineRoom() { return FormLeftEnd - FormEndGap - TextLeft; }

bool WrapNotes(const std::string& Text, const std::vector<long double>& Rooms,
               std::vector<std::string>& Lines) {
  Lines.clear();
  std::size_t From = 0;
  while (From < Text.size()) {
    if (Lines.size() == Rooms.size()) return false;
    const long double Room = Rooms[Lines.size()];
    // The longest run from From that fits, ended at a space where one is.
    std::size_t End = From, LastSpace = std::string::npos;
    for (std::size_t I = From; I < Text.size();) {
      std::size_t Next = I;
      NextCodePoint(Text, Next);
      if (DiscTextWidth(Text.substr(From, Next - From), ValuesSize, false) > Room) break;
      if (Text[I] == ' ') LastSpace = I;
      I = Next;
      End = I;
    }
    if (End == From) return false;  // not even one character fits
    if (End < Text.size() && LastSpace != std::string::npos && LastSpace > From) End = LastSpace;
    Lines.push_back(Text.substr(From, End - From));
    From = End;
    while (From < Text.size() && Text[From] == ' ') ++From;
  }
  if (Lines.empty()) Lines.push_back("");
  return true;
}

void PlaceForm(DiscLayout& Layout, const DiscOptions& Options, long double FormTop) {
  std::vector<DiscText>& Texts = Layout.Texts;
  // The fields' rows and the notes' lines share the room down to the
  // form's last row, each row at most FormRowStepMost.
  long double Step = (FormBottom - FormTop) /
                     static_cast<long double>(FormFieldRows + FormLeastNoteLines - 1);
  if (Step > FormRowStepMost) Step = FormRowStepMost;
  const int32_t NoteLines =
      static_cast<int32_t>(std::floor((FormBottom - FormTop) / Step + 1.0e-9L)) + 1 - FormFieldRows;
  const auto RowY = [FormTop, Step](int32_t Row) {
    return FormTop + static_cast<long double>(Row) * Step;
  };
  // The values' size: smaller where the rows are close.
  const long double Size = Step < 5.0L ? ValuesSize * Step / 5.0L : ValuesSize;
  for (int32_t I = 0; I < DiscFieldCount; ++I) {
    const FormLine& F = FormLines[I];
    const long double Y = RowY(F.Row);
    Texts.push_back(MakeText(DiscTextRole::Form, F.Label, F.From, Y, -1, NoteSize, false));
    const long double Start = FormTextStart(F);
    if (static_cast<DiscField>(I) == DiscField::Method) {
      // A box for each method, the one given crossed.
      long double X = Start;
      for (const char* Method : DiscMethods) {
        const long double BoxTop = Y - MethodBox + 0.2L;
        Layout.Boxes.push_back({std::string("method-") + Method, X, BoxTop, MethodBox, MethodBox});
        if (Options.Form[I] == Method) {
          DiscText Cross = MakeText(DiscTextRole::Form, "X", X + MethodBox / 2.0L,
                                    BoxTop + MethodBox / 2.0L + CapHeight * 2.4L / 2.0L, 0, 2.4L, true);
          Cross.Id = "form-method";
          Texts.push_back(Cross);
        }
        const DiscText Word =
            MakeText(DiscTextRole::Form, Method, X + MethodBox + 1.2L, Y, -1, NoteSize, false);
        Texts.push_back(Word);
        X = Word.Right + 4.0L;
      }
      continue;
    }
    const long double RuleY = Y + 0.8L;
    Layout.Rules.push_back(Segment(std::string("rule-") + F.Name,
                                   F.From + DiscTextWidth(F.Label, NoteSize, false) + 1.0L, RuleY,
                                   F.To, RuleY));
    if (static_cast<DiscField>(I) == DiscField::Notes) {
      std::vector<long double> Rooms = {F.To - FormEndGap - Start};
      for (int32_t K = 1; K < NoteLines; ++K) Rooms.push_back(NotesLineRoom());
      std::vector<std::string> Lines;
      if (!WrapNotes(Options.Form[I], Rooms, Lines)) Lines = {Options.Form[I]};
      for (int32_t K = 0; K < NoteLines; ++K) {
        const long double LineY = RowY(F.Row + K);
        if (K > 0) {
          Layout.Rules.push_back(Segment("rule-notes-" + std::to_string(K + 1), TextLeft,
                                         LineY + 0.8L, F.To, LineY + 0.8L));
        }
        if (K > 0 && (static_cast<std::size_t>(K) >= Lines.size() || Lines[K].empty())) continue;
        DiscText Value = MakeText(DiscTextRole::Form, static_cast<std::size_t>(K) < Lines.size() ? Lines[K] : "",
                                  K == 0 ? Start : TextLeft, LineY, -1, Size, false);
        Value.Id = K == 0 ? "form-notes" : "form-notes-" + std::to_string(K + 1);
        Texts.push_back(Value);
      }
      continue;
    }
    DiscText Value = MakeText(DiscTextRole::Form, Options.Form[I], Start, Y, -1, Size, false);
    Value.Id = std::string("form-") + F.Name;
    Texts.push_back(Value);
  }
  PlaceCountAndTable(Layout, FormTop);
}

void PlaceScaleBar(std::vector<DiscText>& Texts, const DiscOptions& Options) {
  Texts.push_back(MakeText(DiscTextRole::Form, "100 mm", TextLeft + ScaleBarLength / 2.0L,
                           ScaleBarY + 4.0L, 0, NoteSize, false));
  if (!Options.Overlay) {
    Texts.push_back(MakeText(DiscTextRole::Form, "Rotation", ArrowCentreX - ArrowHalfLength - 4.0L,
                             ScaleBarY + CapHeight * NoteSize / 2.0L, 1, NoteSize, false));
  }
}

// ---------------------------------------------------------------------------
// Marks: those behind the disc, named under the caption.

bool PlaceHiddenMarks(std::vector<DiscText>& Texts, const DiscOptions& Options,
                      const std::vector<DiscMarkPlace>& Places, long double HiddenMarksY) {
  std::vector<std::string> Names;
  for (std::size_t I = 0; I < Places.size(); ++I) {
    if (Places[I].Visible) continue;
    const DiscMark& M = Options.Marks[I];
    long double Longitude = std::fmod(static_cast<long double>(M.Longitude), 360.0L);
    if (Longitude < 0.0L) Longitude += 360.0L;
    std::string Lon;
    AppendLongitude(Lon, Longitude, 1);
    Names.push_back((M.Label.empty() ? "mark " + std::to_string(I + 1) : M.Label) + " (" +
                    DegreesText(static_cast<long double>(M.Latitude), 1) + ", " + Lon + ")");
  }
  if (Names.empty()) return false;
  // The names that fit before the edge without the count of the rest, by
  // their widths one by one: a line with more than one name beyond them is
  // wider by a whole name, so the search below starts there and stays
  // linear in the number of marks.
  const std::string Heading = "Behind the disc (latitude, Carrington longitude): ";
  long double Width = DiscTextWidth(Heading, NoteSize, false);
  std::size_t Fitting = 0;
  while (Fitting < Names.size()) {
    Width += DiscTextWidth((Fitting > 0 ? "; " : "") + Names[Fitting], NoteSize, false);
    if (TextLeft + Width > TextRight) break;
    ++Fitting;
  }
  for (std::size_t Shown = std::min(Names.size(), Fitting + 1) + 1; Shown-- > 0;) {
    std::string Text = Heading;
    for (std::size_t K = 0; K < Shown; ++K) Text += (K > 0 ? "; " : "") + Names[K];
    if (Shown < Names.size()) {
      Text += (Shown > 0 ? "; and " : "") + std::to_string(Names.size() - Shown) +
              (Shown > 0 ? " more" : " marks");
    }
    Text += ".";
    DiscText T = MakeText(DiscTextRole::Caption, Text, TextLeft, HiddenMarksY, -1, NoteSize, false);
    if (T.Right > TextRight && Shown > 0) continue;
    T.Id = "marks-behind";
    Texts.push_back(T);
    return true;
  }
  return false;
}
