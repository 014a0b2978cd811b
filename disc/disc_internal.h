#pragma once
// The parts of the printable disc shared by its source files: the page's
// measures, the font's metrics, the frame of the projection on the page,
// the grid's curves, the compass, the form's lines, and the routines that
// one part of the page asks of another.  disc_text.cpp holds the texts'
// widths, boxes and escaping; disc_projection.cpp the projection and the
// curves; disc_layout.cpp the placing of the labels; disc_caption.cpp the
// caption and the form; disc.cpp writes the SVG.

#include <cstdint>
#include <string>
#include <vector>

#include "sunpole/angles.h"
#include "disc/disc.h"
#include "sunpole/heliographic.h"
#include "sunpole/julian_date.h"
#include "sunpole/solar_axis.h"

// ---------------------------------------------------------------------------
// Constants of the page.

// Page: A4 portrait, millimetres.
inline constexpr long double PageWidth = 210.0L;
inline constexpr long double PageHeight = 297.0L;
// Caption and form: left and right edge of their lines.
inline constexpr long double TextLeft = 15.0L;
inline constexpr long double TextRight = 195.0L;
// Scale bar and rotation arrow: baseline of the bar, length of the bar,
// centre and half length of the arrow, mm.
inline constexpr long double ScaleBarY = 281.0L;
inline constexpr long double ScaleBarLength = 100.0L;
inline constexpr long double ArrowCentreX = 172.0L;
inline constexpr long double ArrowHalfLength = 11.0L;

// The font families the page names, the first being the widest; the
// widths and heights of the texts are those of DejaVu Sans, in units of
// 1/2048 em.
inline constexpr const char* FontFamily = "'DejaVu Sans', Helvetica, Arial, 'Liberation Sans', sans-serif";
inline constexpr long double EmUnits = 2048.0L;
// Cap height, em.
inline constexpr long double CapHeight = 1493.0L / EmUnits;

// Degrees to radians, pi / 180 with pi at full extended precision.
inline constexpr long double Degree = sunpole::FullDegreesToRadians;

// Strokes, mm; the half widths are what a label keeps clear of.
inline constexpr long double HeavyStroke = 0.45L;
inline constexpr long double LimbStroke = 0.35L;
inline constexpr long double AxisStroke = 0.3L;
inline constexpr long double TickStroke = 0.3L;
// The axis runs this far beyond the limb at both ends, mm.
inline constexpr long double AxisOverhang = 4.0L;
// Pole markers: radius, mm.
inline constexpr long double PoleMarker = 0.9L;
// Celestial directions: ticks from the limb outwards, mm.
inline constexpr long double TickStart = 0.8L;
inline constexpr long double TickEnd = 3.0L;
// Caption and form: font sizes of the values and of the notes, mm.
inline constexpr long double ValuesSize = 3.5L;
inline constexpr long double NoteSize = 3.0L;
// A mark's dot: radius, mm, as large as a pole marker, so that the labels
// of the grid keep clear of it as of those.
inline constexpr long double MarkRadius = PoleMarker;

// ---------------------------------------------------------------------------
// Text: boxes, escaping, numbers.

// Appends Text as XML character data, ASCII only: markup characters as
// entities, code points beyond ASCII as character references, control
// characters and malformed bytes as '?'.
void AppendEscaped(std::string& Out, const std::string& Text);

// A text of the page with its box (DiscText), without an id, Degrees 0.
DiscText MakeText(DiscTextRole Role, const std::string& Text, long double X, long double Y,
                  int32_t Anchor, long double Size, bool Bold);

// X with up to three decimals, without trailing zeros or point: "150",
// "2.2".
std::string NumberText(long double X);

// ---------------------------------------------------------------------------
// The projection on the page.

struct PagePoint {
  long double X, Y;  // mm from the top left corner, Y downwards
};

struct SinCos {
  long double Sin, Cos;
};

// The page geometry of one disc.
struct PageGeometry {
  long double CentreX, CentreY;  // disc centre, mm
  long double LimbRadius;        // mm: the apparent radius
  SinCos B0, P;
  long double WestSign;  // +1: west to the right; -1 mirrored
  sunpole::DiscGeometry Sky;  // the instant in the page's projection
};

// A point of the sphere on the page.
struct SpherePoint {
  PagePoint At;
  bool Visible;  // on the hemisphere that faces the observer
};

// The visible part of a parallel or a meridian as a polyline.
struct Curve {
  std::vector<PagePoint> Points;  // empty when the curve is hidden
  bool Closed = false;            // visible all round
  bool StartsOnLimb = false, EndsOnLimb = false;
};

// A grid curve: the parallel at Latitude (radians), its longitude running
// from -180 to 180 degrees, or the meridian at Longitude west, its
// latitude running from -90 to 90 degrees.
struct CurveOf {
  bool Parallel;
  long double Angle;  // radians: the latitude, or the longitude west
  int32_t WholeDegrees;  // the same in degrees, when IsWhole
  bool IsWhole;
  SinCos Fixed;  // of WholeDegrees when IsWhole, else of Angle
};

// The meridians of the grid.
struct GridMeridian {
  std::string Id;
  int32_t Degrees;     // label value: distance west (Central) or longitude
  long double West;    // radians west of the central meridian, (-pi, pi]
  CurveOf Curve;
};

// Sine and cosine of a whole number of degrees, exact at the multiples of
// 90.  The curves ask for the same few hundred angles on every page, and
// the extended sine and cosine are slow, so each is computed once.
SinCos OfDegrees(int32_t Degrees);

// Sine and cosine of X radians, the library's SineCosine: the same bits on
// every system, as the library's own projection has them.
SinCos OfRadians(long double X);

// Page point of the disc point (X, Y): unit disc, X towards solar west, Y
// towards the north end of the axis.
PagePoint FromDisc(const PageGeometry& G, long double X, long double Y);

// The page position and visibility of the heliographic point at latitude
// Lat and longitude Lon west of the central meridian: the disc point of
// DiscPointOfCentralMeridianDistance, in the same order of operations, from
// the sines and cosines given.
SpherePoint ProjectOnPage(const PageGeometry& G, SinCos Lat, SinCos Lon);

// A pole on the page: the north end of the axis, or the south end.
SpherePoint PoleOnPage(const PageGeometry& G, bool North);

// Distance of a pole from the disc centre on the page, mm.
long double PoleDistance(const PageGeometry& G, bool North);

// Page point at a position angle (from celestial north towards east) and a
// distance (mm) from the disc centre.
PagePoint AtPositionAngle(const PageGeometry& G, SinCos PA, long double Distance);

// The position angle opposite PA.
SinCos SouthOf(SinCos PA);

// The disc's centre on the page, mm from the top: the disc's top, with its
// compass letter N, at the same height for every diameter, and the room
// below it for the caption and the form.
long double DiscCentreYOf(const DiscOptions& Options);

// The page geometry of the disc of Options in the projection Sky.
PageGeometry GeometryOf(const sunpole::DiscGeometry& Sky, const DiscOptions& Options);

// The visible run of a grid curve sampled at every whole degree of its
// parameter.  The visible part of a parallel or meridian is one arc (the
// set where a cosine of the parameter's offset is above a bound), so it
// is one run of samples, bounded by the limb on both sides.
Curve VisibleCurve(const PageGeometry& G, const CurveOf& C);

// The parallel at a whole number of degrees of latitude.
CurveOf Parallel(int32_t Latitude);

// The meridian a whole number of degrees west of the central meridian.
CurveOf Meridian(int32_t Longitude);

// The meridians that the grid of Options draws, with their ids and
// labels, for the central meridian at Carrington longitude L0 (radians).
std::vector<GridMeridian> GridMeridians(const DiscOptions& Options, double L0);

// Where a meridian's visible arc ends on the limb, the southern end first,
// as VisibleCurve finds it, within half a micrometre; false when the meridian is
// hidden or visible from pole to pole.  The visible whole degrees of
// latitude are one run, so from one visible latitude its ends are found by
// halving the whole degrees on either side, without sampling them all.
bool MeridianLimbEnd(const PageGeometry& G, const CurveOf& C, PagePoint& End);

// The page laid out (LayOutDisc) together with the page geometry and the
// grid's meridians it was laid out on, which the writer of the SVG draws
// from: each computed once.
struct DiscPage {
  DiscLayout Layout;
  PageGeometry G;
  std::vector<GridMeridian> Meridians;
};
DiscPage LayOutPage(sunpole::JulianDate JD, const std::string& InstantText,
                    const DiscOptions& Options);

// Where each mark stands: the disc point of its latitude and Carrington
// longitude by DiscPointOfCarringtonLongitude, the inverse of the
// reduction, on the page's geometry.
std::vector<DiscMarkPlace> MarkPlaces(const PageGeometry& G, const DiscOptions& Options);

// ---------------------------------------------------------------------------
// Compass and form.

// The celestial directions, by position angle, and their letters.
struct CompassPoint {
  SinCos PA;
  const char* Letter;
};
inline constexpr CompassPoint Compass[] = {
    {{0.0L, 1.0L}, "N"}, {{1.0L, 0.0L}, "E"}, {{0.0L, -1.0L}, "S"}, {{-1.0L, 0.0L}, "W"}};

// The form's fields: label, the row, and the left and right end of the
// field (label and rule), mm, in the order of DiscField.  The fields stand
// in the left column; the count and the group table in the right one.
struct FormLine {
  const char* Name;   // for the ids
  const char* Label;
  int32_t Row;
  long double From, To;
};
inline constexpr long double FormLeftEnd = 108.0L;
// A filled text keeps this far from the end of its rule, mm.
inline constexpr long double FormEndGap = 0.5L;
inline constexpr FormLine FormLines[DiscFieldCount] = {
    {"observer", "Observer", 0, TextLeft, 76.0L},
    {"site", "Site", 1, TextLeft, FormLeftEnd},
    {"instrument", "Instrument", 2, TextLeft, FormLeftEnd},
    {"seeing", "Seeing", 5, TextLeft, 58.0L},
    {"transparency", "Transparency", 5, 62.0L, FormLeftEnd},
    {"start", "Start (UT)", 6, TextLeft, 58.0L},
    {"end", "End (UT)", 6, 62.0L, FormLeftEnd},
    {"notes", "Notes", 7, TextLeft, FormLeftEnd},
    {"code", "Code", 0, 80.0L, FormLeftEnd},
    {"method", "Method", 3, TextLeft, FormLeftEnd},
    {"filter", "Filter", 4, TextLeft, 58.0L},
    {"quality", "Quality", 4, 62.0L, FormLeftEnd},
};
// The rows of fields above the notes, and the notes' lines at the least.
inline constexpr int32_t FormFieldRows = 7;
inline constexpr int32_t FormLeastNoteLines = 2;

// The notes text broken at spaces (or, for a word wider than a line,
// between characters) into lines no wider than the rooms given, mm, at
// the values' size; false when it needs more lines than Rooms.
bool WrapNotes(const std::string& Text, const std::vector<long double>& Rooms,
               std::vector<std::string>& Lines);

// The room of a notes line after the first, which has no label, mm.
long double NotesLineRoom();

// Where the filled text of a form line starts, mm from the left edge:
// after its label.
long double FormTextStart(const FormLine& F);

// ---------------------------------------------------------------------------
// The texts under the disc.

// The caption under the disc: the instant, P, B0, L0 and the rotation,
// the orientation, the grid, the scale and the model's accuracy.
// Returns the baseline of its last line.  Its title stands at CaptionTop.
long double PlaceCaption(std::vector<DiscText>& Texts, sunpole::JulianDate JD,
                         const std::string& InstantText, const DiscOptions& Options,
                         const sunpole::AxisOrientation& Axis, long double Rotation);

// Baseline of the caption's title, mm: under the compass letter S of the
// disc of Options.
long double CaptionTop(const DiscOptions& Options);

// Lays out the caption's lines below the marks' lines and then the form:
// its labels and the texts filled in on them, the rules, the method's
// boxes, the count's boxes and the group table, from the baseline FormTop
// of its first row down to the scale bar.
void PlaceForm(DiscLayout& Layout, const DiscOptions& Options, long double FormTop);

// The labels of the scale bar and, unless an overlay, of the rotation arrow.
void PlaceScaleBar(std::vector<DiscText>& Texts, const DiscOptions& Options);

// The marks on the far side, named under the caption with their latitude
// and longitude: "Behind the disc (latitude, Carrington longitude): AR 1
// (12.0, 240.0); mark 3 (-5.0, 100.0)."  A mark without a label is named
// by its number.  Where the line would pass the caption's right edge the
// last ones are counted instead ("; and 2 more").
// Its baseline is Y; returns whether it placed the line.
bool PlaceHiddenMarks(std::vector<DiscText>& Texts, const DiscOptions& Options,
                      const std::vector<DiscMarkPlace>& Places, long double Y);

// The step from one line of the caption's notes to the next, mm.
inline constexpr long double CaptionStep = 4.2L;
