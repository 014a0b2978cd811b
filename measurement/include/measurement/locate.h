#pragma once
// Spot positions in sunpole-ephemeris: the lines of measurements read by
// --locate, the forms in which observers measure a place on the disc, mapped
// to one disc frame, and the rows of the located spots (--locate), of a
// heliographic place's position on the disc (--where, --where-cmd), of the
// rotation starts (--rotations) and of the meridian passages (--cmp).
//
// The disc frame: x toward celestial west, y toward celestial north, both in
// units of the disc's radius, so that the limb is x^2 + y^2 = 1.  On a
// drawing with north up and east on the left, as in the sky, x is to the
// right and y up.

#include <cstdint>
#include <string>
#include <string_view>

#include "sunpole/julian_date.h"
#include "measurement/table.h"

// ---------------------------------------------------------------- numbers

// Decimal number from text, strictly: an optional sign, digits with an
// optional point and more digits (at least one digit in all: 12, -0.5, .5
// and 5. are numbers), an optional exponent (e or E, an optional sign, 1 to
// 4 digits), nothing before or after it.  No locale, no hexadecimal, no inf
// or nan, no blank.
//
// Given:    Text     the text, any length
// Returned: Value    extended  the number when it is one (true): the digits
//                              read as one integer and scaled by the power
//                              of ten of the point and the exponent, by
//                              ParseReal's rule
//           Problem  what is wrong, one line without the text, when it is
//                    not (false): not a number, or out of the finite range
bool ParseDecimal(std::string_view Text, long double& Value, std::string& Problem);

// Two decimal numbers separated by one comma and no blank, as "12.5,-3".
//
// Given:    Text           the text
// Returned: First, Second  extended  the numbers (true)
//           Problem        what is wrong, naming the first or the second
//                          number, when the text is not such a pair (false)
bool ParseDecimalPair(std::string_view Text, long double& First, long double& Second,
                      std::string& Problem);

// The widest longitude taken, degrees either way: beyond it a value is more
// likely a slip than a longitude.
inline constexpr double WidestLongitude = 720.0;

// A longitude in degrees (Carrington, or from the central meridian) as
// the options and the marks take it.
//
// Given:    Degrees  extended  as read
// Returned: Reduced  double    Degrees to double, reduced modulo 360
//                              exactly (std::fmod), its sign kept (true)
//           Problem  "the longitude must lie between -720 and 720
//                    degrees" (false), also for a value that is not finite
bool ReadLongitude(long double Degrees, double& Reduced, std::string& Problem);

// ---------------------------------------------------------------- lines

// A field of a line as a problem shows it: QuotedText, in double quotes
// with its control, invalid and invisible bytes escaped, cut after 40
// bytes.
std::string ShownField(std::string_view Field);

// The separator of the fields of a measurement line.
enum class FieldSeparator {
  Blanks,  // spaces and tabs
  Commas,  // a spreadsheet's CSV: commas, a field in double quotes may hold
           // commas and doubled quotes, blanks around a field not read
};

// Whether a line of measurements is comma-separated: it holds two commas
// or more outside double quotes and no tab.  A file is read in the form of
// its first line that holds text.
bool IsCommaSeparated(std::string_view Line);

// Whether a comma-separated line is a header of column names: its first
// field begins with neither a digit, a sign, a point, nor is "now".
bool IsColumnNames(std::string_view Line);

// One line of measurements: INSTANT X Y [AREA] [LABEL...], fields separated
// by blanks (spaces and tabs) or commas.
struct Measurement {
  std::string InstantText;  // the instant as written; a date and a time
                            // given as two fields are joined by one space
  long double X = 0.0L, Y = 0.0L;  // as written, in the unit of the form
  bool HasArea = false;
  long double Area = 0.0L;  // as written, in the unit squared, > 0
  std::string Label;        // the rest of the line without the blanks
                            // around it; empty when there is none
};

enum class LineKind {
  Skipped,   // blank, or a comment (# first after the blanks)
  Measured,  // a measurement
  Refused,   // not a measurement; Problem says why
};

// Reads one line of measurements.
//
// Given:    Line         the line without its LF; one CR at its end and
//                        the blanks around it are ignored
//           JulianDates  the instant is a Julian Date (one field)
// Returned:              LineKind
//           Result       the fields, when Measured; Label views Line
//           Problem      one line without a line end, when Refused
//
// The instant is the first field; when that is a date alone (no colon, no
// T) and the field after it holds a colon, that field is the instant's
// time, as in "2019-02-03 10:30" (a number holds no colon).  A calendar
// instant without a time of day is refused: L0 moves 0.55 degrees an
// hour, and a date alone would be read as 0 h UT.  The instant's text is
// only split off here: its reading is the caller's, by the rules of the
// table.  X and Y are decimal numbers (ParseDecimal).  A fourth field that
// is a number is the AREA, which must be greater than zero; a "-" (or, in
// the comma form, an empty field) there stands for no area, so that a
// label can begin with a number.  Every field after that, with the blanks
// (or the commas) between them, is the label.  Problems quote the field
// they are about (ShownField).
LineKind ParseMeasurement(std::string_view Line, bool JulianDates, Measurement& Result,
                          std::string& Problem, FieldSeparator Separator = FieldSeparator::Blanks);

// ---------------------------------------------------------------- forms

enum class MeasurementForm {
  Drawing,  // X to the right, Y up from the centre of the disc
  Polar,    // X the distance from the centre, Y the position angle
  Image,    // pixel column and row, rows counted downward
};

// How the measurements of a file were taken.
struct MeasurementFrame {
  MeasurementForm Form = MeasurementForm::Drawing;
  long double Radius = 1.0L;   // the disc's radius in the unit of X and Y, > 0
  bool Mirror = false;         // east on the right (drawing and image)
  long double CentreX = 0.0L;  // image: the disc's centre, pixel column
  long double CentreY = 0.0L;  //        and row
  long double North = 0.0L;    // image: degrees, see DiscOffsetOf
};

// A place in the disc frame: x toward celestial west, y toward celestial
// north, units of the disc's radius.
struct DiscOffset {
  long double West = 0.0L, North = 0.0L;
  long double Distance = 0.0L;  // from the centre as measured, radii: more
                                // than 1 for a place taken onto the limb
};

// The largest distance from the centre, in radii, that is still on the
// disc: the limb, and the rounding of a measurement made on it (a text as
// 0.6 0.8 is 1 + 1e-19 radii from the centre in extended).
inline constexpr long double LimbTolerance = 1.0L + 1e-12L;
// A place up to this many radii from the centre, a hair outside the limb
// as a drawing or an image may put a spot on it, is taken as on the limb
// (the caller warns); farther out it is refused.
inline constexpr long double LimbMargin = 1.01L;
// Measurements farther than this from the centre, radii, are out of range.
inline constexpr long double FarthestMeasurement = 1e6L;
// Below this mu the foreshortening correction of an area divides by less
// than a tenth: a small error of the measured area or place becomes a
// large one (the caller warns).
inline constexpr long double LeastCorrectedMu = 0.1L;

// From a measurement to the disc frame.
//
// Given:    Frame    MeasurementFrame  the form of the measurement
//           X, Y     extended          the measurement as written:
//                      Drawing  X to the right and Y up from the centre,
//                               north up and east on the left (Mirror: on
//                               the right), in the unit of Frame.Radius
//                      Polar    X the distance from the centre (the unit of
//                               Frame.Radius, not negative) and Y the
//                               position angle, degrees from celestial
//                               north through east
//                      Image    X the column and Y the row of a pixel, rows
//                               growing downward, in pixels.  The image's
//                               celestial north points Frame.North degrees
//                               from the image's up direction,
//                               counterclockwise as the image is shown
//                               (toward its left for 90); east lies 90
//                               degrees counterclockwise from north, or
//                               clockwise with Mirror
// Returned: Offset   DiscOffset  the place, when it is on the disc (true),
//                                at most 1 radius from the centre; a place
//                                up to LimbMargin radii out is put on the
//                                limb, its Distance telling how far out
//           Problem  what is wrong (false): a negative distance, a place
//                    more than LimbMargin radii from the centre (the
//                    distance shown with enough decimals to lie visibly
//                    beyond it), or more than FarthestMeasurement radii
bool DiscOffsetOf(const MeasurementFrame& Frame, long double X, long double Y, DiscOffset& Offset,
                  std::string& Problem);

// The area of a spot in millionths of the solar hemisphere, corrected for
// foreshortening: a small patch of the sphere whose normal makes the
// heliocentric angle rho with the line of sight is seen shrunk by
// mu = cos rho, and the hemisphere is 2 pi R^2 in the same unit, so the
// area is 10^6 * Area / (2 pi R^2 mu).
//
// Given:    Area    extended  measured area, unit of Radius squared, > 0
//           Radius  extended  the disc's radius, > 0
//           Mu      extended  cos rho at the spot
// Returned: Result  extended  millionths of the hemisphere (true)
//           Problem what is wrong (false): the area exceeds the disc's
//                   (pi R^2), or mu is 0 or less (a spot on the limb,
//                   where the foreshortening cannot be undone)
bool HemisphereMillionths(long double Area, long double Radius, long double Mu, long double& Result,
                          std::string& Problem);

// ---------------------------------------------------------------- rows

// The values of one located spot.
struct LocatedValues {
  long double Latitude;                 // degrees, [-90, 90]
  long double Longitude;                // Carrington, degrees, [0, 360)
  long double CentralMeridianDistance;  // degrees, west positive
  long double Mu;                       // cos of the heliocentric angle
};

// Decimals of mu and of the distances in radii: the options' Decimals + 2.
// 10^-6 radius is 6e-5 degrees of heliographic arc at the centre, about the
// resolution of the angles at their default 4 decimals.
inline constexpr int32_t RatioExtraDecimals = 2;

// The tables of the modes, for AppendTableHeader and AppendTableRow, and
// the cells of their rows.
extern const TableShape LocatedTable;  // instant lat lon cmd mu area label
extern const TableShape WhereTable;    // instant r theta x y visible
extern const TableShape RotationTable;  // rotation start jd
extern const TableShape PassageTable;   // rotation instant jd

// The cells of AppendLocatedRow's row; Cells view InstantText and Label.
void LocatedCells(std::string_view InstantText, const LocatedValues& Values, bool HasArea,
                  long double Area, std::string_view Label, Cell (&Cells)[7]);
// The cells of AppendWhereRow's row; Cells view InstantText.
void WhereCells(std::string_view InstantText, const DiscOffset& Offset, bool Visible, bool Mirror,
                Cell (&Cells)[6]);
// The cells of a rotation start's or a passage's row; InstantText holds
// the instant's text that Cells view.  With Up (a rotation start, or the
// passage of longitude 0, which starts a rotation) the instant and its
// Julian Date are rounded up at the second and at the decimals written,
// so that the instant shown, read back, lies in its own rotation.
void TimingCells(int64_t Rotation, sunpole::JulianDate JD, bool Up, std::string& InstantText,
                 Cell (&Cells)[3]);

// Header lines of the modes (TSV and CSV; nothing for JSON), ending in LF.
//   located spots       instant lat lon cmd mu area label
//   disc positions      instant r theta x y visible
//   rotation starts     rotation start jd
//   meridian passages   rotation instant jd
void AppendLocatedHeader(std::string& Out, const TableOptions& Options);
void AppendWhereHeader(std::string& Out, const TableOptions& Options);
void AppendRotationHeader(std::string& Out, const TableOptions& Options);
void AppendPassageHeader(std::string& Out, const TableOptions& Options);

// Appends the row of one located spot, ending in LF.
//
// Given:    InstantText  the canonical instant
//           Values       LocatedValues
//           Area         extended  millionths of the hemisphere; read only
//                                  when HasArea
//           Label        the label; empty for none
//
// lat, lon and cmd with Options.Decimals, mu with Decimals +
// RatioExtraDecimals, the area with Decimals.  lon is kept in [0, 360) as
// written.  In TSV and CSV the area and label columns are always there and
// empty when not given; in JSON their keys are left out.  Labels: TSV
// writes each control byte (a tab included) as a space; CSV does the same,
// and encloses a label holding a comma or a quote in quotes with each quote
// doubled; JSON escapes the quote, the backslash and the control bytes.
// Bytes from 128 on are written as they are.
void AppendLocatedRow(std::string& Out, std::string_view InstantText, const LocatedValues& Values,
                      bool HasArea, long double Area, std::string_view Label,
                      const TableOptions& Options);

// Appends the row of a heliographic place's position on the disc, ending in
// LF.
//
// Given:    InstantText  the canonical instant
//           Offset       DiscOffset  the place in the disc frame, radii
//           Visible      bool        the place faces the Earth
//           Mirror       bool        x is toward the east (east on the
//                                    right of the drawing)
//
// r (the distance from the centre) and x, y (to the right and up on the
// drawing, north up and east on the left, or on the right with Mirror) in
// radii with Options.Decimals + RatioExtraDecimals; theta, the position
// angle from celestial north through east, degrees in [0, 360) with
// Options.Decimals (0 at the centre); visible as true or false in every
// format.
void AppendWhereRow(std::string& Out, std::string_view InstantText, const DiscOffset& Offset,
                    bool Visible, bool Mirror, const TableOptions& Options);

// Appends the row of a rotation start, or of a meridian passage, ending in
// LF: the rotation number as a whole number, the instant rounded to the
// second, and its Julian Date with JulianDateDecimals.  For a passage the
// rotation is the one in progress at it.  A start (and a passage with
// Start, that of longitude 0, which starts a rotation) is rounded up in
// both, so that the instant shown, read back, lies in its own rotation.
void AppendRotationRow(std::string& Out, int64_t Rotation, sunpole::JulianDate JD,
                       const TableOptions& Options);
void AppendPassageRow(std::string& Out, int64_t Rotation, sunpole::JulianDate JD, bool Start,
                      const TableOptions& Options);

// The most rows that --rotations and --cmp list for one range.
inline constexpr int64_t MostTimingRows = 1000000;
