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
#include "measurement/table.h"
#include "sunpole/julian_date.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

namespace {

// Baselines: the caption's first line, the form's first row, and the step
// from row to row, mm.
constexpr long double CaptionTop = 206.0L;
constexpr long double FormTop = 243.0L;
constexpr long double FormRowStep = 7.0L;
// Font size of the caption's title, mm.
constexpr long double TitleSize = 4.5L;
// The era over which the model was measured against SunPy.
constexpr int32_t FirstMeasuredYear = 1900;
constexpr int32_t LastMeasuredYear = 2100;

// The line that names the marks behind the disc: its baseline, under the
// caption's last line and above the form.
constexpr long double HiddenMarksY = CaptionTop + 33.2L;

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

void PlaceCaption(std::vector<DiscText>& Texts, JulianDate JD, const std::string& InstantText,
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
  Orientation += Options.Overlay ? "." : "; the dashed line runs east-west (the drift).";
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
  const struct {
    long double Y, Size;
    bool Bold;
    std::string Text;
  } Lines[] = {
      {CaptionTop, TitleSize, true, "The Sun at " + InstantText + " (UT)"},
      {CaptionTop + 6.0L, ValuesSize, false, Values},
      {CaptionTop + 11.0L, NoteSize, false, Orientation},
      {CaptionTop + 15.5L, NoteSize, false, GridFirst},
      {CaptionTop + 20.0L, NoteSize, false, GridSecond},
      {CaptionTop + 24.5L, NoteSize, false, Print},
      {CaptionTop + 29.0L, NoteSize, false, Accuracy},
  };
  for (const auto& L : Lines) {
    if (L.Text.empty()) continue;
    Texts.push_back(MakeText(DiscTextRole::Caption, L.Text, TextLeft, L.Y, -1, L.Size, L.Bold));
  }
}

// ---------------------------------------------------------------------------
// The form, the scale bar and the rotation arrow.

long double FormRowY(int32_t Row) { return FormTop + static_cast<long double>(Row) * FormRowStep; }

void PlaceForm(std::vector<DiscText>& Texts, const DiscOptions& Options) {
  for (int32_t I = 0; I < DiscFieldCount; ++I) {
    const FormLine& F = FormLines[I];
    const long double Y = FormRowY(F.Row);
    Texts.push_back(MakeText(DiscTextRole::Form, F.Label, F.From, Y, -1, NoteSize, false));
    DiscText Value =
        MakeText(DiscTextRole::Form, Options.Form[I], FormTextStart(F), Y, -1, ValuesSize, false);
    Value.Id = std::string("form-") + F.Name;
    Texts.push_back(Value);
  }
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

void PlaceHiddenMarks(std::vector<DiscText>& Texts, const DiscOptions& Options,
                      const std::vector<DiscMarkPlace>& Places) {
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
  if (Names.empty()) return;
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
    return;
  }
}
