#pragma once
// The printable oriented solar disc: an A4 page in SVG with the visible
// hemisphere of the Sun and its heliographic grid for one instant, drawn as
// seen in the sky, with a form for the observer's drawing.

#include <cstdint>
#include <string>
#include <vector>

#include "measurement/marks.h"
#include "sunpole/heliographic.h"
#include "sunpole/julian_date.h"

// Diameters the page has room for, mm.  The largest leaves room for the
// compass letters outside the limb within the 10 mm margins of the page.
inline constexpr double DiscSmallestDiameter = 50.0;
inline constexpr double DiscLargestDiameter = 170.0;
// Nothing is printed nearer than this to an edge of the page, mm.
inline constexpr long double DiscPageMargin = 10.0L;

// Which meridians the grid draws.
enum class DiscMeridians {
  Central,     // every Grid degrees from the central meridian, labelled E or W
               // with that distance ("W30")
  Carrington,  // at the whole Carrington longitudes that are multiples of
               // Grid, labelled with that longitude ("120")
};

// The fields of the form.  Method takes one of DiscMethods (its box is
// crossed); the others any one line of text.
enum class DiscField {
  Observer, Site, Instrument, Seeing, Transparency, Start, End, Notes,
  Code, Method, Filter, Quality,
};
inline constexpr int32_t DiscFieldCount = 12;
// The methods of observing that the form offers, in their order on it.
inline constexpr const char* DiscMethods[] = {"projection", "visual", "photograph"};
// The group table of the form: at most this many rows, as many as the
// page leaves room for below a large disc.
inline constexpr int32_t DiscGroupRowsMost = 10;

// Font size of a mark's label, mm, and the widest label the page takes.
inline constexpr long double DiscMarkLabelSize = 2.5L;
inline constexpr long double DiscMarkLabelWidest = 40.0L;

// How the disc is drawn; the caller has checked the values (a form text
// with DiscFormTextProblem).
struct DiscOptions {
  double Diameter = 150.0;  // disc diameter on the page printed at 100 %, mm,
                            // DiscSmallestDiameter..DiscLargestDiameter
  int32_t Grid = 10;        // spacing of the parallels and meridians, degrees:
                            // 5, 10, 15 or 30; 0 for no grid
  bool Mirror = false;      // east and west exchanged (east right), for projection
                            // screens and star diagonals
  DiscMeridians Meridians = DiscMeridians::Central;
  bool Overlay = false;     // the grid page for transparent film: no form, no
                            // drift line, no rotation arrow
  std::string Form[DiscFieldCount];  // the form's texts, UTF-8, by DiscField;
                                     // an empty one leaves its line blank
  // The projection of the sphere: the view from the Earth at the model's
  // distance, as spots are reduced, or from infinity.
  sunpole::DiscProjection Projection = sunpole::DiscProjection::Perspective;
  std::vector<DiscMark> Marks;  // spots to mark, numbered from 1 in this order
};

// ---------------------------------------------------------------- values
// The disc's options read from text, as the command's options and the
// observer's page's fields give them; each problem is one line without
// the text.

// The grid spacings the page draws, degrees, besides 0 for no grid.
inline constexpr int32_t DiscGridSpacings[] = {5, 10, 15, 30};

// "5, 10, 15 or 30", or with the default marked, "5, 10 (default), 15, 30".
std::string DiscGridList(bool MarkDefault);

// "50 to 170": the diameters taken, mm.
std::string DiscDiameterLimits();

// The grid spacing: "0" or one of DiscGridSpacings.
//
// Returned: Grid (true); Problem "must be 5, 10, 15 or 30 degrees, or 0
//           for none" (false)
bool ReadDiscGrid(const std::string& Text, int32_t& Grid, std::string& Problem);

// The diameter, mm: digits with an optional point and decimals (no sign,
// no exponent, at most 20 characters), DiscSmallestDiameter to
// DiscLargestDiameter.
//
// Returned: Diameter (true); Problem "must be a number of millimetres from
//           50 to 170" (false)
bool ReadDiscDiameter(const std::string& Text, double& Diameter, std::string& Problem);

// The meridians: "central" or "carrington".
//
// Returned: Meridians (true); Problem "must be central or carrington"
//           (false)
bool ReadDiscMeridians(const std::string& Text, DiscMeridians& Meridians, std::string& Problem);

// The name of a field of the form, as its ids on the page write it:
// "observer", "site", ..., "quality".
const char* DiscFieldName(DiscField Field);

// Where a text of the page sits, and what it is.
enum class DiscTextRole {
  Latitude,       // grid label of a parallel, along the central meridian
  Longitude,      // grid label of a meridian, just below the equator
  LimbLongitude,  // grid label of a meridian, outside the limb at its end
  PoleLetter,     // N or S beside a pole
  Compass,        // N, E, S, W outside the limb
  Caption,
  Form,
  Mark,           // label of a marked spot, beside it or at the end of a
                  // leader line; or its number, named in the legend
};

// One text of the page.  Its box is the ink of the font that the page
// names, laid out for the widest of its families: from the cap height (or
// ascender, for texts with small letters) to the baseline (or descender).
struct DiscText {
  std::string Id;     // the element's id on the page, or empty
  std::string Text;   // UTF-8, as it reads
  long double X, Y;   // anchor on the baseline, mm from the top left corner
  int32_t Anchor;     // -1 start, 0 middle, +1 end
  long double Size;   // font size, mm
  bool Bold;
  DiscTextRole Role;
  int32_t Degrees;    // grid labels: latitude, or the meridian's longitude
                      // (Carrington) or distance west of the central
                      // meridian (negative east); 0 for other texts
  long double Left, Top, Right, Bottom;  // box, mm
};

// Where a mark of DiscOptions::Marks stands on the page.
struct DiscMarkPlace {
  long double X, Y;  // centre, mm from the top left corner; NaN when hidden
  bool Visible;      // on the hemisphere facing the Earth (limb included)
};

// A straight line of the page (a rule of the form, a leader of a mark's
// label), mm from the top left corner.
struct DiscSegment {
  std::string Id;  // or empty
  long double X1, Y1, X2, Y2;
};

// A rectangle of the page (a box of the form), mm.
struct DiscRect {
  std::string Id;  // or empty
  long double X, Y, Width, Height;
};

// The laid-out page, the geometry that the SVG is written from.
struct DiscLayout {
  long double CentreX, CentreY, LimbRadius;  // mm; the limb is the apparent
                                             // disc, r = 1 of the disc frame
  double P, B0, L0;                          // radians, SolarOrientationAt
  long double Rotation;                      // CarringtonRotationOf
  sunpole::DiscGeometry Geometry;            // DiscGeometryAt in the page's
                                             // projection: the one evaluation
  std::vector<DiscMarkPlace> Marks;          // by DiscOptions::Marks
  std::vector<DiscText> Texts;               // every text of the page
  std::vector<DiscSegment> Leaders;          // from a mark's dot to its label
                                             // set apart, id "mark-leader-N"
  std::vector<DiscSegment> Rules;            // the form's rules and table lines
  std::vector<DiscRect> Boxes;               // the form's boxes
  int32_t GroupRows = 0;                     // rows of the group table
};

// Lays out the page: the model evaluated once, every text placed.
//
// Given:    JD           extended  Julian Date (UT) of the instant
//           InstantText  the instant as the caption names it, such as
//                        "2019-02-03T10:30:00Z"
//           Options      DiscOptions
// Returned:              DiscLayout
//
// Grid labels are whole degrees.  A label stands only where its box keeps
// clear of every other text, of the limb, of the heavier lines (equator,
// central meridian, the axis beyond the limb, the compass ticks), of the
// pole marks and of the page's margins, and where it stands nearer to its
// own line than to the next ones; otherwise it is tried a little further
// from its line and, failing that, left out.  The latitudes along the
// central meridian are placed first, from the equator outwards (a
// hemisphere left without one is labelled again at twice the spacing),
// then the meridians' labels below the equator, from the central meridian
// outwards, each to the right of its crossing or else to its left, one
// label to the gap between two crossings, then outside the limb those
// that found no place below the equator.  The grid's labels keep clear of
// the marks' dots unless that would lose the latitude 0, one north and one
// south, or (from 100 mm up) an equator label east and west of the central
// meridian; the marks' labels are placed after them (DiscSvg).
DiscLayout LayOutDisc(sunpole::JulianDate JD, const std::string& InstantText, const DiscOptions& Options);

// Width of a text in the font of the page, mm: the advance widths of DejaVu
// Sans (or DejaVu Sans Bold), the widest family the page names; any
// character beyond ASCII counts as 1 em, the degree sign as its own 0.5 em.
//
// Given:    Text  UTF-8
//           Size  extended  font size, mm
//           Bold  bool
long double DiscTextWidth(const std::string& Text, long double Size, bool Bold);

// Why a text cannot stand on the form's line Field, or empty when it can:
// "holds a control character" (line breaks included: one line each),
// "is not UTF-8", or "is wider than its line on the form (N mm)".
std::string DiscFormTextProblem(DiscField Field, const std::string& Text);

// Why a text cannot be a mark's label, or empty when it can: "holds a
// control character", "is not UTF-8", or "is wider than 40 mm on the page".
std::string DiscMarkLabelProblem(const std::string& Text);

// The whole SVG page of the oriented disc for one instant.
//
// Given:    JD           extended  Julian Date (UT) of the instant
//           InstantText  the instant as the caption names it; escaped
//           Options      DiscOptions
// Returned:              the SVG document, ASCII (text beyond ASCII as
//                        character references), LF line ends; the same
//                        arguments give the same bytes
//
// The page is A4 portrait, width 210 mm, height 297 mm, with a viewBox in
// millimetres, so that printed at 100 % the disc is Diameter millimetres
// across; everything stays DiscPageMargin inside the edges.  Celestial
// north is up and east left (east right with Mirror); the letters N, E, S
// and W stand outside the limb.  The sphere is drawn in Options.Projection
// with P, B0, L0 and the distance of DiscGeometryAt, the projection in
// which HeliographicOfDiscPoint reduces a point: a point drawn on a grid
// line reduces to that line's coordinates.  The limb is the apparent disc
// (in the perspective the cap that faces the Earth, slightly less than a
// hemisphere; in the orthographic projection the hemisphere).  Parallels
// and meridians every Grid degrees are drawn as polylines of their visible
// arcs only, each ending on the limb where it passes behind it.  The
// rotation axis runs through the disc and a little beyond the limb, and
// its ends at the poles are marked and labelled N and S (a hidden pole
// hollow and dashed).  A faint drift line runs east-west through the
// centre.  A caption gives the instant, P, B0, L0, the Carrington rotation
// (cut to four decimals as the table cuts it, so that it never names a
// rotation not yet begun) and the model's accuracy for the instant's era
// (and, in the orthographic projection, says so in its title); below it
// the form (observer and code, site, instrument, method, filter, quality,
// seeing, transparency, start and end UT, notes; the count g, s and
// R = 10 g + s and the group table, blank), a 100 mm scale bar and an
// arrow for the Sun's rotation, parallel to its equator.  An overlay keeps
// the disc, the drift line, the caption and the scale bar.  Each mark of
// Options.Marks that faces the Earth is a filled dot with its label beside
// it, or set apart with a leader, or its number named in a legend under
// the caption; no label overprints another text or a dot.  Those on the
// far side are named in a line under the caption, "Behind the disc: ...".
//
// Fixed hooks, all in page coordinates (mm), with no transform anywhere:
// the limb <circle id="limb" cx cy r>, the north end of the axis
// <circle id="north-pole" cx cy> at position angle P (in the orthographic
// projection at R cos B0 from the disc centre), the south end
// id="south-pole"; the
// parallels <path id="parallel-n30">, "parallel-s30" and "equator", the
// central meridian "central-meridian"; with DiscMeridians::Central the
// meridians <path id="meridian-w30"> (30 degrees west of the central
// meridian, towards the limb that the Sun's rotation carries features to),
// "meridian-e30" and "meridian-180"; with DiscMeridians::Carrington
// <path id="carrington-120"> at Carrington longitude 120.  A path runs in
// the order of increasing latitude (meridians) or of increasing offset
// west (parallels); a whole visible parallel is closed.  The drift line is
// <line id="drift-line">, the scale bar <line id="scale-bar"> (100 mm
// long), the rotation arrow <line id="rotation-arrow"> from tail to head.
// The form's texts are <text id="form-observer"> ... "form-notes", each
// after its label, on its rule <line id="rule-observer"> ... "rule-notes".
// Mark N (from 1, in the order of Options.Marks) facing the Earth is
// <circle id="mark-N" cx cy r> with <text id="mark-label-N"> (its label or
// its number) and, where set apart, <line id="mark-leader-N">; one on the
// far side has no element, and the line under the caption is
// <text id="marks-behind">, the legend <text id="marks-legend">.  The
// form's boxes are <rect id="count-g">, "count-s", "count-r" and
// "method-projection", "method-visual", "method-photograph".
std::string DiscSvg(sunpole::JulianDate JD, const std::string& InstantText, const DiscOptions& Options);
