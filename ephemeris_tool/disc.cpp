// The printable oriented solar disc.  The page is laid out first, as named
// geometry in millimetres with every point in absolute page coordinates,
// and then written as plain SVG text; the curves are polylines computed in
// extended precision and written with three decimals (1 micrometre).
//
// Frames: on the unit sphere of the Sun a point of heliographic latitude B
// and longitude W west of the central meridian lies at
//   X = cos B sin W                           (towards solar west)
//   Y = sin B cos B0 - cos B cos W sin B0     (towards the axis' north end)
//   Z = sin B sin B0 + cos B cos W cos B0     (towards the observer)
// The orthographic projection keeps X and Y and shows Z >= 0; the
// perspective, from the Earth at D solar radii, takes the ray from the
// Earth through the point to the plane of the sky, X and Y over
// (D - Z) tan(apparent radius), and shows Z >= 1/D, the cap inside the
// grazing rays.  Both put the limb at 1.  Turning by P counter-clockwise
// gives celestial west and north, and the page has north up and west right
// (east left), or west left when mirrored.  These are the library's disc
// frame and its projections (DiscPointOfCentralMeridianDistance), on the
// geometry of one evaluation of the model, so that a point of the page
// reduces with HeliographicOfDiscPoint to what is drawn there.
// ProjectOnPage is the one routine that maps the sphere to the page; the
// curves find their ends on the limb from its visibility alone.

#include "ephemeris_tool/disc.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "common/utf8_text.h"
#include "ephemeris/constants.h"
#include "ephemeris_tool/table.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

namespace {

// ---------------------------------------------------------------------------
// Constants of the page.

// Page: A4 portrait, millimetres.
constexpr long double PageWidth = 210.0L;
constexpr long double PageHeight = 297.0L;
// Disc centre on the page: the largest disc with its compass letters
// reaches the top margin, and the caption and form stand below.
constexpr long double DiscCentreX = 105.0L;
constexpr long double DiscCentreY = 105.0L;
// Caption and form: left and right edge of their lines, baselines.
constexpr long double TextLeft = 15.0L;
constexpr long double TextRight = 195.0L;
constexpr long double CaptionTop = 206.0L;
constexpr long double FormTop = 243.0L;
constexpr long double FormRowStep = 7.0L;
// Scale bar and rotation arrow: baseline of the bar, length of the bar.
constexpr long double ScaleBarY = 279.0L;
constexpr long double ScaleBarLength = 100.0L;
constexpr long double ArrowCentreX = 172.0L;
constexpr long double ArrowHalfLength = 11.0L;
constexpr long double ArrowHead = 2.2L;

// The font families the page names, the first being the widest; the
// widths below are those of DejaVu Sans, in units of 1/2048 em.
constexpr const char* FontFamily = "'DejaVu Sans', Helvetica, Arial, 'Liberation Sans', sans-serif";
constexpr long double EmUnits = 2048.0L;
// Cap height and the small letters' ascender and descender, em.
constexpr long double CapHeight = 1493.0L / EmUnits;
constexpr long double Ascender = 1556.0L / EmUnits;
constexpr long double Descender = 483.0L / EmUnits;
// Advance widths of the characters 32..126.
// clang-format off
constexpr int16_t RegularWidths[] = {
   651,  821,  942, 1716, 1303, 1946, 1597,  563,  799,  799, 1024, 1716,
   651,  739,  651,  690, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303,
  1303, 1303,  690,  690, 1716, 1716, 1716, 1087, 2048, 1401, 1405, 1430,
  1577, 1294, 1178, 1587, 1540,  604,  604, 1343, 1141, 1767, 1532, 1612,
  1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1403,  799,
   690,  799, 1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260,  721, 1300,
  1298,  569,  569, 1186,  569, 1995, 1298, 1253, 1300, 1300,  842, 1067,
   803, 1298, 1212, 1675, 1212, 1212, 1075, 1303,  690, 1303, 1716,
};
constexpr int16_t BoldWidths[] = {
   713,  934, 1067, 1716, 1425, 2052, 1786,  627,  936,  936, 1071, 1716,
   778,  850,  778,  748, 1425, 1425, 1425, 1425, 1425, 1425, 1425, 1425,
  1425, 1425,  819,  819, 1716, 1716, 1716, 1188, 2048, 1585, 1561, 1503,
  1700, 1399, 1399, 1681, 1714,  762,  762, 1587, 1305, 2038, 1714, 1741,
  1501, 1741, 1577, 1475, 1397, 1663, 1585, 2259, 1579, 1483, 1485,  936,
   748,  936, 1716, 1024, 1024, 1382, 1466, 1214, 1466, 1389,  891, 1466,
  1458,  702,  702, 1362,  702, 2134, 1458, 1407, 1466, 1466, 1010, 1219,
   979, 1458, 1335, 1892, 1321, 1335, 1192, 1458,  748, 1458, 1716,
};
// clang-format on
static_assert(std::size(RegularWidths) == 95 && std::size(BoldWidths) == 95);
constexpr long double DegreeSignWidth = 1024.0L;

// Degrees to radians, pi / 180 with pi at full extended precision.
constexpr long double Degree = DegreesToRadians;
// Step of the curves' parameter between two vertices: 1 degree, at most
// 4 micrometres from the true curve on the largest disc.
constexpr int32_t StepsPerTurn = 360;
// Halvings that place a curve's end on the limb: far below a micrometre.
constexpr int32_t LimbHalvings = 64;

// Strokes, mm; the half widths are what a label keeps clear of.
constexpr long double GridStroke = 0.15L;
constexpr long double HeavyStroke = 0.45L;
constexpr long double LimbStroke = 0.35L;
constexpr long double AxisStroke = 0.3L;
constexpr long double TickStroke = 0.3L;
constexpr const char* AxisColour = "#c00000";
// The axis runs this far beyond the limb at both ends, mm.
constexpr long double AxisOverhang = 4.0L;
// Pole markers: radius, mm.
constexpr long double PoleMarker = 0.9L;
// Celestial directions: ticks from the limb outwards, letters beyond, mm.
constexpr long double TickStart = 0.8L;
constexpr long double TickEnd = 3.0L;
constexpr long double CompassDistance = 6.5L;
constexpr long double CompassSize = 4.5L;
// Grid labels: font size, mm.
constexpr long double LabelSize = 2.2L;
// Gap between a label and the point of its line, mm.
constexpr long double LabelGap = 0.5L;
// Clearance of a label's box from every line, mark and other text, mm:
// the white halo around the letters and a little air.
constexpr long double Clearance = 0.3L;
// A label that does not fit is tried this much further from its line, mm,
// up to NudgeCount steps each way.
constexpr long double NudgeStep = 0.3L;
constexpr int32_t NudgeCount = 3;
// A label below the equator keeps within this of its crossing, mm.
constexpr long double MaximumFall = 2.0L;
// A grid label's corner stands within this of its own line's point, mm
// (latitudes, meridians below the equator), and nearer to it by
// OwnLineMargin than to the next lines' points.
constexpr long double LatitudeReach = 2.2L;
constexpr long double EquatorReach = 2.7L;
constexpr long double MeridianReach = 3.2L;
constexpr long double OwnLineMargin = 0.2L;
// The pole letters N and S: size and distance inside the pole marker, mm.
constexpr long double PoleLetterSize = 3.0L;
constexpr long double PoleLetterInset = 3.4L;
// Caption and form: font sizes, mm.
constexpr long double TitleSize = 4.5L;
constexpr long double ValuesSize = 3.5L;
constexpr long double NoteSize = 3.0L;

// The era over which the model was measured against SunPy.
constexpr int32_t FirstMeasuredYear = 1900;
constexpr int32_t LastMeasuredYear = 2100;

// ---------------------------------------------------------------------------
// Text: widths, boxes, escaping.

// Appends Text as XML character data, ASCII only: markup characters as
// entities, code points beyond ASCII as character references, control
// characters and malformed bytes as '?'.
void AppendEscaped(std::string& Out, const std::string& Text) {
  for (std::size_t I = 0; I < Text.size();) {
    const int32_t C = NextCodePoint(Text, I);
    if (C == '&') {
      Out += "&amp;";
    } else if (C == '<') {
      Out += "&lt;";
    } else if (C == '>') {
      Out += "&gt;";
    } else if (C == '"') {
      Out += "&quot;";
    } else if (C >= 32 && C < 127) {
      Out += static_cast<char>(C);
    } else if (C > 159) {
      Out += "&#" + std::to_string(C) + ";";
    } else {
      Out += '?';
    }
  }
}

// The box of a text: horizontally from its anchor and width; vertically
// from the cap height (digits and capitals only) or the ascender down to
// the baseline or, for texts with small letters, the descender.
void SetBox(DiscText& T) {
  const long double Width = DiscTextWidth(T.Text, T.Size, T.Bold);
  T.Left = T.Anchor < 0 ? T.X : T.Anchor == 0 ? T.X - Width / 2.0L : T.X - Width;
  T.Right = T.Left + Width;
  bool Small = false;
  for (const char C : T.Text) {
    if (!(C == ' ' || C == '+' || C == '-' || C == '.' || (C >= '0' && C <= '9') ||
          (C >= 'A' && C <= 'Z'))) {
      Small = true;
    }
  }
  T.Top = T.Y - (Small ? Ascender : CapHeight) * T.Size;
  T.Bottom = T.Y + (Small ? Descender * T.Size : 0.0L);
}

DiscText MakeText(DiscTextRole Role, const std::string& Text, long double X, long double Y,
                  int32_t Anchor, long double Size, bool Bold) {
  DiscText T;
  T.Text = Text;
  T.X = X;
  T.Y = Y;
  T.Anchor = Anchor;
  T.Size = Size;
  T.Bold = Bold;
  T.Role = Role;
  T.Degrees = 0;
  SetBox(T);
  return T;
}

// ---------------------------------------------------------------------------
// The projection.

struct PagePoint {
  long double X, Y;  // mm from the top left corner, Y downwards
};

struct SinCos {
  long double Sin, Cos;
};

// Sine and cosine of D degrees, 0 <= D < 360, exact at the multiples of 90.
SinCos OfWholeDegrees(int32_t D) {
  if (D == 0) return {0.0L, 1.0L};
  if (D == 90) return {1.0L, 0.0L};
  if (D == 180) return {0.0L, -1.0L};
  if (D == 270) return {-1.0L, 0.0L};
  const long double X = static_cast<long double>(D) * Degree;
  return {std::sin(X), std::cos(X)};
}

// Sine and cosine of a whole number of degrees, exact at the multiples of
// 90.  The curves ask for the same few hundred angles on every page, and
// the extended sine and cosine are slow, so each is computed once.
SinCos OfDegrees(int32_t Degrees) {
  struct Table {
    SinCos Of[360];
  };
  static const Table Whole = [] {
    Table T;
    for (int32_t D = 0; D < 360; ++D) T.Of[D] = OfWholeDegrees(D);
    return T;
  }();
  int32_t D = Degrees % 360;
  if (D < 0) D += 360;
  return Whole.Of[D];
}

SinCos OfRadians(long double X) { return {std::sin(X), std::cos(X)}; }

// The page geometry of one disc.
struct DiscGeometry {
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

// Page point of the disc point (X, Y): unit disc, X towards solar west, Y
// towards the north end of the axis.
PagePoint FromDisc(const DiscGeometry& G, long double X, long double Y) {
  const long double West = X * G.P.Cos - Y * G.P.Sin;
  const long double North = X * G.P.Sin + Y * G.P.Cos;
  return {G.CentreX + G.WestSign * G.LimbRadius * West, G.CentreY - G.LimbRadius * North};
}

// The page position and visibility of the heliographic point at latitude
// Lat and longitude Lon west of the central meridian: the disc point of
// DiscPointOfCentralMeridianDistance, in the same order of operations, from
// the sines and cosines given.
SpherePoint ProjectOnPage(const DiscGeometry& G, SinCos Lat, SinCos Lon) {
  const long double X = Lat.Cos * Lon.Sin;
  const long double Y = Lat.Sin * G.B0.Cos - Lat.Cos * Lon.Cos * G.B0.Sin;
  const long double Z = Lat.Sin * G.B0.Sin + Lat.Cos * Lon.Cos * G.B0.Cos;
  if (G.Sky.Projection == DiscProjection::Perspective) {
    const long double Scale = 1.0L / ((G.Sky.Distance - Z) * G.Sky.TanRadius);
    return {FromDisc(G, X * Scale, Y * Scale), Z >= G.Sky.LimbMu};
  }
  return {FromDisc(G, X, Y), Z >= G.Sky.LimbMu};
}

// A pole on the page: the north end of the axis, or the south end.
SpherePoint PoleOnPage(const DiscGeometry& G, bool North) {
  return ProjectOnPage(G, OfDegrees(North ? 90 : -90), OfDegrees(0));
}

// Distance of a pole from the disc centre on the page, mm.
long double PoleDistance(const DiscGeometry& G, bool North) {
  const PagePoint At = PoleOnPage(G, North).At;
  return std::hypot(At.X - G.CentreX, At.Y - G.CentreY);
}

// Page point at a position angle (from celestial north towards east) and a
// distance (mm) from the disc centre.
PagePoint AtPositionAngle(const DiscGeometry& G, SinCos PA, long double Distance) {
  return {G.CentreX - G.WestSign * PA.Sin * Distance, G.CentreY - PA.Cos * Distance};
}

DiscGeometry GeometryOf(const sunpole::DiscGeometry& Sky, const DiscOptions& Options) {
  DiscGeometry G;
  G.CentreX = DiscCentreX;
  G.CentreY = DiscCentreY;
  G.LimbRadius = static_cast<long double>(Options.Diameter) / 2.0L;
  G.B0 = {Sky.SinB0, Sky.CosB0};
  G.P = {Sky.SinP, Sky.CosP};
  G.WestSign = Options.Mirror ? -1.0L : 1.0L;
  G.Sky = Sky;
  return G;
}

// ---------------------------------------------------------------------------
// Curves of the grid.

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

SpherePoint CurvePoint(const DiscGeometry& G, const CurveOf& C, long double Degrees, bool Whole) {
  const SinCos Fixed = C.Fixed;
  const SinCos Running = Whole ? OfDegrees(static_cast<int32_t>(Degrees)) : OfRadians(Degrees * Degree);
  return C.Parallel ? ProjectOnPage(G, Fixed, Running) : ProjectOnPage(G, Running, Fixed);
}

// The end on the limb between a visible and a hidden parameter value,
// degrees, found by halving: the last visible point.  Halvings: at most
// this many (LimbHalvings reaches the last bit of extended).
PagePoint LimbBetween(const DiscGeometry& G, const CurveOf& C, long double Visible,
                      long double Hidden, int32_t Halvings = LimbHalvings) {
  PagePoint Last = CurvePoint(G, C, Visible, true).At;
  for (int32_t I = 0; I < Halvings; ++I) {
    const long double Middle = (Visible + Hidden) / 2.0L;
    if (Middle == Visible || Middle == Hidden) break;
    const SpherePoint S = CurvePoint(G, C, Middle, false);
    if (S.Visible) {
      Visible = Middle;
      Last = S.At;
    } else {
      Hidden = Middle;
    }
  }
  return Last;
}

// The visible run of a grid curve sampled at every whole degree of its
// parameter.  The visible part of a parallel or meridian is one arc (the
// set where a cosine of the parameter's offset is above a bound), so it
// is one run of samples, bounded by the limb on both sides.
Curve VisibleCurve(const DiscGeometry& G, const CurveOf& C) {
  const int32_t First = C.Parallel ? -StepsPerTurn / 2 : -StepsPerTurn / 4;
  const int32_t Last = C.Parallel ? StepsPerTurn / 2 : StepsPerTurn / 4;
  std::vector<SpherePoint> Samples;
  Samples.reserve(static_cast<std::size_t>(Last - First + 1));
  for (int32_t D = First; D <= Last; ++D) Samples.push_back(CurvePoint(G, C, D, true));
  Curve Out;
  std::size_t Begin = 0;
  while (Begin < Samples.size() && !Samples[Begin].Visible) ++Begin;
  if (Begin == Samples.size()) return Out;
  std::size_t End = Begin;
  while (End + 1 < Samples.size() && Samples[End + 1].Visible) ++End;
  if (C.Parallel && Begin == 0 && End + 1 == Samples.size()) {
    // Visible all round: the sample at 180 degrees is the one at -180.
    for (std::size_t I = 0; I + 1 < Samples.size(); ++I) Out.Points.push_back(Samples[I].At);
    Out.Closed = true;
    return Out;
  }
  const auto Degrees = [First](std::size_t I) {
    return static_cast<long double>(First + static_cast<int32_t>(I));
  };
  if (Begin > 0) {
    Out.Points.push_back(LimbBetween(G, C, Degrees(Begin), Degrees(Begin - 1)));
    Out.StartsOnLimb = true;
  }
  for (std::size_t I = Begin; I <= End; ++I) Out.Points.push_back(Samples[I].At);
  if (End + 1 < Samples.size()) {
    Out.Points.push_back(LimbBetween(G, C, Degrees(End), Degrees(End + 1)));
    Out.EndsOnLimb = true;
  }
  if (Out.Points.size() < 2) Out.Points.clear();
  return Out;
}

CurveOf Parallel(int32_t Latitude) {
  return {true, static_cast<long double>(Latitude) * Degree, Latitude, true, OfDegrees(Latitude)};
}

// A meridian: a whole number of degrees west, or a longitude in radians.
CurveOf Meridian(int32_t Longitude) {
  return {false, static_cast<long double>(Longitude) * Degree, Longitude, true,
          OfDegrees(Longitude)};
}
CurveOf MeridianAt(long double Radians) { return {false, Radians, 0, false, OfRadians(Radians)}; }

// The meridians of the grid.
struct GridMeridian {
  std::string Id;
  int32_t Degrees;     // label value: distance west (Central) or longitude
  long double West;    // radians west of the central meridian, (-pi, pi]
  CurveOf Curve;
};

std::vector<GridMeridian> GridMeridians(const DiscOptions& Options, double L0) {
  std::vector<GridMeridian> All;
  const int32_t Grid = Options.Grid;
  if (Grid <= 0) return All;
  if (Options.Meridians == DiscMeridians::Central) {
    for (int32_t W = -180 + Grid; W <= 180; W += Grid) {
      if (W == 0) continue;
      const std::string Id = W == 180 ? "meridian-180"
                             : W > 0  ? "meridian-w" + std::to_string(W)
                                      : "meridian-e" + std::to_string(-W);
      All.push_back({Id, W, static_cast<long double>(W) * Degree, Meridian(W)});
    }
    return All;
  }
  // Carrington longitude L = L0 + W, so W = L - L0, reduced to (-180, 180].
  const long double L0Degrees = TableDegrees(static_cast<long double>(L0));
  for (int32_t L = 0; L < 360; L += Grid) {
    long double W = static_cast<long double>(L) - L0Degrees;
    while (W > 180.0L) W -= 360.0L;
    while (W <= -180.0L) W += 360.0L;
    All.push_back({"carrington-" + std::to_string(L), L, W * Degree, MeridianAt(W * Degree)});
  }
  return All;
}

// ---------------------------------------------------------------------------
// The layout of the labels: what a label keeps clear of.

struct Box {
  long double Left, Top, Right, Bottom;
};

Box BoxOf(const DiscText& T) { return {T.Left, T.Top, T.Right, T.Bottom}; }

Box Widened(const Box& B, long double By) {
  return {B.Left - By, B.Top - By, B.Right + By, B.Bottom + By};
}

bool Overlaps(const Box& A, const Box& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// Whether the segment A-B meets the box (clipped against its four sides).
bool SegmentMeetsBox(PagePoint A, PagePoint B, const Box& R) {
  long double T0 = 0.0L;
  long double T1 = 1.0L;
  const long double DX = B.X - A.X;
  const long double DY = B.Y - A.Y;
  const auto Clip = [&T0, &T1](long double Denominator, long double Numerator) {
    if (Denominator == 0.0L) return Numerator >= 0.0L;
    const long double T = Numerator / Denominator;
    if (Denominator < 0.0L) {
      if (T > T1) return false;
      if (T > T0) T0 = T;
    } else {
      if (T < T0) return false;
      if (T < T1) T1 = T;
    }
    return true;
  };
  return Clip(-DX, A.X - R.Left) && Clip(DX, R.Right - A.X) && Clip(-DY, A.Y - R.Top) &&
         Clip(DY, R.Bottom - A.Y);
}

// A piece of a line that labels keep clear of, with its bounding box.
struct Stroke {
  std::vector<PagePoint> Points;
  long double HalfWidth;
  Box Bounds;
};

// What is on the page so far.
struct Obstacles {
  const DiscGeometry* G;
  std::vector<Stroke> Strokes;
  std::vector<PagePoint> Marks;  // pole markers
  std::vector<Box> Texts;
};

void AddStrokes(Obstacles& O, const std::vector<PagePoint>& Line, bool Closed,
                long double Width) {
  constexpr std::size_t Piece = 16;
  std::vector<PagePoint> All = Line;
  if (Closed && !All.empty()) All.push_back(All.front());
  for (std::size_t Start = 0; Start + 1 < All.size(); Start += Piece) {
    Stroke S;
    S.HalfWidth = Width / 2.0L;
    const std::size_t Stop = std::min(All.size(), Start + Piece + 1);
    S.Points.assign(All.begin() + static_cast<std::ptrdiff_t>(Start),
                    All.begin() + static_cast<std::ptrdiff_t>(Stop));
    S.Bounds = {S.Points[0].X, S.Points[0].Y, S.Points[0].X, S.Points[0].Y};
    for (const PagePoint& P : S.Points) {
      S.Bounds = {std::fmin(S.Bounds.Left, P.X), std::fmin(S.Bounds.Top, P.Y),
                  std::fmax(S.Bounds.Right, P.X), std::fmax(S.Bounds.Bottom, P.Y)};
    }
    O.Strokes.push_back(S);
  }
}

long double Hypot(long double X, long double Y) { return std::sqrt(X * X + Y * Y); }

// The larger and the smaller of two lengths (never NaN here), inline where
// std::fmax and std::fmin on extended are calls into the library.
long double Larger(long double A, long double B) { return A > B ? A : B; }
long double Smaller(long double A, long double B) { return A < B ? A : B; }

long double Between(PagePoint A, PagePoint B) { return Hypot(A.X - B.X, A.Y - B.Y); }

// Whether a label's box is free: inside the margins, clear of the limb
// (wholly inside or wholly outside it), of the other texts, the pole
// markers and the strokes.
bool IsFree(const Obstacles& O, const Box& B) {
  const DiscGeometry& G = *O.G;
  if (B.Left < DiscPageMargin || B.Top < DiscPageMargin || B.Right > PageWidth - DiscPageMargin ||
      B.Bottom > PageHeight - DiscPageMargin) {
    return false;
  }
  const Box Near = Widened(B, Clearance);
  for (const Box& T : O.Texts) {
    if (Overlaps(Near, T)) return false;
  }
  // Nearest and farthest points of the box from the disc centre.
  const long double NX = Larger(B.Left - G.CentreX, Larger(0.0L, G.CentreX - B.Right));
  const long double NY = Larger(B.Top - G.CentreY, Larger(0.0L, G.CentreY - B.Bottom));
  const long double FX = Larger(std::fabs(B.Left - G.CentreX), std::fabs(B.Right - G.CentreX));
  const long double FY = Larger(std::fabs(B.Top - G.CentreY), std::fabs(B.Bottom - G.CentreY));
  const long double LimbClear = Clearance + LimbStroke / 2.0L;
  if (!(Hypot(FX, FY) < G.LimbRadius - LimbClear || Hypot(NX, NY) > G.LimbRadius + LimbClear)) {
    return false;
  }
  for (const PagePoint& M : O.Marks) {
    const long double DX = Larger(B.Left - M.X, Larger(0.0L, M.X - B.Right));
    const long double DY = Larger(B.Top - M.Y, Larger(0.0L, M.Y - B.Bottom));
    if (Hypot(DX, DY) < PoleMarker + Clearance) return false;
  }
  for (const Stroke& S : O.Strokes) {
    const Box Reach = Widened(B, Clearance + S.HalfWidth);
    if (!Overlaps(Reach, S.Bounds)) continue;
    for (std::size_t I = 0; I + 1 < S.Points.size(); ++I) {
      if (SegmentMeetsBox(S.Points[I], S.Points[I + 1], Reach)) return false;
    }
  }
  return true;
}

// Where a grid label may stand so that it reads as the label of its own
// line.  A meridian's label below the equator: its top corner by the
// meridian (left, or right for a label left of it) within
// Reach of its crossing, and nearer to it by OwnLineMargin than to the
// crossings of the meridians either side.  A latitude's label: its box
// within Reach of the parallel's point on the central meridian, and its
// centre nearer by OwnLineMargin to its own parallel than to the parallels
// either side (the equator's, above that heavier line: the start of its
// baseline within Reach of its point).
struct NearOwnLine {
  bool Used = false;
  DiscTextRole Role = DiscTextRole::Latitude;
  bool Equator = false;
  bool FromRight = false;  // a meridian's label to the left of its crossing:
                           // its top right corner
  PagePoint Own;
  long double Reach;
  std::vector<PagePoint> Others;                // crossings of the next meridians
  const std::vector<PagePoint>* OwnCurve = nullptr;  // the parallel near the central meridian
  std::vector<const std::vector<PagePoint>*> Curves;  // the next parallels there
};

long double Between(PagePoint A, PagePoint B);

// Square of the distance from P to the segment A-B, mm^2.
long double ToSegmentSquared(PagePoint P, PagePoint A, PagePoint B) {
  const long double VX = B.X - A.X, VY = B.Y - A.Y;
  const long double L2 = VX * VX + VY * VY;
  long double T = L2 > 0.0L ? ((P.X - A.X) * VX + (P.Y - A.Y) * VY) / L2 : 0.0L;
  T = Larger(0.0L, Smaller(1.0L, T));
  const long double DX = P.X - (A.X + T * VX), DY = P.Y - (A.Y + T * VY);
  return DX * DX + DY * DY;
}

long double ToPolyline(PagePoint P, const std::vector<PagePoint>& Line) {
  long double D = 1.0e18L;
  for (std::size_t I = 0; I + 1 < Line.size(); ++I) {
    D = Smaller(D, ToSegmentSquared(P, Line[I], Line[I + 1]));
  }
  return std::sqrt(D);
}

long double ToBox(PagePoint P, const Box& B) {
  const long double DX = Larger(B.Left - P.X, Larger(0.0L, P.X - B.Right));
  const long double DY = Larger(B.Top - P.Y, Larger(0.0L, P.Y - B.Bottom));
  return std::sqrt(DX * DX + DY * DY);
}

bool StandsByOwnLine(const NearOwnLine& Rule, const Box& B) {
  if (!Rule.Used) return true;
  if (Rule.Role == DiscTextRole::Longitude || Rule.Equator) {
    const PagePoint Corner = {Rule.FromRight ? B.Right : B.Left, Rule.Equator ? B.Bottom : B.Top};
    const long double Own = Between(Rule.Own, Corner);
    if (!(Own <= Rule.Reach)) return false;
    for (const PagePoint& Other : Rule.Others) {
      if (!(Own + OwnLineMargin < Between(Other, Corner))) return false;
    }
    return true;
  }
  if (!(ToBox(Rule.Own, B) <= Rule.Reach)) return false;
  const PagePoint Centre = {(B.Left + B.Right) / 2.0L, (B.Top + B.Bottom) / 2.0L};
  const long double Own = ToPolyline(Centre, *Rule.OwnCurve);
  for (const std::vector<PagePoint>* Other : Rule.Curves) {
    if (!(Own + OwnLineMargin < ToPolyline(Centre, *Other))) return false;
  }
  return true;
}

// Places the text, moved by whole nudges of (StepX, StepY) each up to
// NudgeCount, the smallest move first, where it stays by its own line;
// true when it found a free place.
bool PlaceNudged(Obstacles& O, std::vector<DiscText>& Texts, DiscText T, long double StepX,
                 long double StepY, const NearOwnLine& Rule = NearOwnLine()) {
  for (int32_t Sum = 0; Sum <= 2 * NudgeCount; ++Sum) {
    for (int32_t I = 0; I <= NudgeCount; ++I) {
      const int32_t J = Sum - I;
      if (J < 0 || J > NudgeCount) continue;
      if ((StepX == 0.0L && I > 0) || (StepY == 0.0L && J > 0)) continue;
      const long double DX = static_cast<long double>(I) * StepX;
      const long double DY = static_cast<long double>(J) * StepY;
      const Box Moved = {T.Left + DX, T.Top + DY, T.Right + DX, T.Bottom + DY};
      if (StandsByOwnLine(Rule, Moved) && IsFree(O, Moved)) {
        T.X += DX;
        T.Y += DY;
        T.Left = Moved.Left;
        T.Top = Moved.Top;
        T.Right = Moved.Right;
        T.Bottom = Moved.Bottom;
        O.Texts.push_back(Moved);
        Texts.push_back(T);
        return true;
      }
    }
  }
  return false;
}

// The sign of a whole latitude, as its label reads: "+30", "0", "-30".
std::string LatitudeText(int32_t Latitude) {
  return (Latitude > 0 ? "+" : "") + std::to_string(Latitude);
}

std::string MeridianText(const DiscOptions& Options, int32_t Degrees) {
  if (Options.Meridians == DiscMeridians::Carrington) return std::to_string(Degrees);
  return (Degrees > 0 ? "W" : "E") + std::to_string(Degrees > 0 ? Degrees : -Degrees);
}

// The parallels within ParallelReach degrees of longitude of the central
// meridian, where their labels stand, at every whole degree; each one
// computed when first asked for.
struct ParallelsNearCentre {
  static constexpr int32_t ParallelReach = 20;
  const DiscGeometry* G;
  std::vector<PagePoint> Lines[181];  // by latitude + 90

  const std::vector<PagePoint>& Of(int32_t Latitude) {
    std::vector<PagePoint>& Line = Lines[Latitude + 90];
    if (Line.empty()) {
      for (int32_t W = -ParallelReach; W <= ParallelReach; ++W) {
        Line.push_back(ProjectOnPage(*G, OfDegrees(Latitude), OfDegrees(W)).At);
      }
    }
    return Line;
  }
};

// Latitude labels to the right of the central meridian, from the equator
// outwards: each one centred on its parallel, which runs under its halo,
// and the equator's just above that heavier line.  At the central
// meridian every parallel runs along the disc's X axis, with the page
// slope -WestSign tan P, and the central meridian leans by -WestSign tan P
// going up the page; the label starts clear of it.  A label moves only
// sideways (the equator's also up), so that it stays on its own parallel.
// One latitude's label; true when it found a place.
bool PlaceLatitudeLabel(Obstacles& O, std::vector<DiscText>& Texts, const DiscGeometry& G,
                        ParallelsNearCentre& Near, int32_t Grid, int32_t Every, int32_t Latitude) {
  const long double Height = CapHeight * LabelSize;
  const long double Tan = G.WestSign * G.P.Sin / G.P.Cos;
  const SpherePoint On = ProjectOnPage(G, OfDegrees(Latitude), OfDegrees(0));
  if (!On.Visible) return false;
  const std::string Text = LatitudeText(Latitude);
  const long double Width = DiscTextWidth(Text, LabelSize, false);
  const bool Equator = Latitude == 0;
  // Height of the box's top above the parallel's point, mm.
  const long double Up = Equator ? 2.0L * Clearance + HeavyStroke + Height
                                 : Clearance + Height / 2.0L;
  const long double Lean = -Tan * Up;
  const long double ShiftX = LabelGap + HeavyStroke / 2.0L + std::fabs(Tan) * Clearance +
                             (Lean > 0.0L ? Lean : 0.0L);
  long double Baseline = 0.0L;
  if (Equator) {
    const long double Rise = std::fmax(0.0L, Tan * (ShiftX + Width + Clearance + HeavyStroke));
    Baseline = On.At.Y - Clearance - HeavyStroke / 2.0L - 0.05L - Rise;
  } else {
    Baseline = On.At.Y - Tan * (ShiftX + Width / 2.0L) + Height / 2.0L;
  }
  // A parallel crowded by its labelled neighbours on the page keeps no label.
  if (!Equator) {
    for (const int32_t Next : {Latitude - Every, Latitude + Every}) {
      const int32_t Bounded = Next > 90 ? 90 : Next < -90 ? -90 : Next;
      const SpherePoint N = ProjectOnPage(G, OfDegrees(Bounded), OfDegrees(0));
      if (N.Visible && std::fabs(N.At.Y - On.At.Y) < Height + 2.0L * Clearance) return false;
    }
  }
  DiscText T =
      MakeText(DiscTextRole::Latitude, Text, On.At.X + ShiftX, Baseline, -1, LabelSize, false);
  T.Degrees = Latitude;
  NearOwnLine Rule;
  Rule.Used = true;
  Rule.Role = DiscTextRole::Latitude;
  Rule.Equator = Equator;
  Rule.Own = On.At;
  Rule.Reach = Equator ? EquatorReach : LatitudeReach;
  if (!Equator) {
    Rule.OwnCurve = &Near.Of(Latitude);
    for (const int32_t Next : {Latitude - Grid, Latitude + Grid}) {
      if (Next > -90 && Next < 90) Rule.Curves.push_back(&Near.Of(Next));
    }
  }
  return PlaceNudged(O, Texts, T, NudgeStep, Equator ? -NudgeStep / 2.0L : 0.0L, Rule);
}

void PlaceLatitudeLabels(Obstacles& O, std::vector<DiscText>& Texts, const DiscGeometry& G,
                         int32_t Grid) {
  const long double Height = CapHeight * LabelSize;
  // Where the parallels are closer on the page than two labels, every
  // other one is labelled.
  int32_t Every = Grid;
  const long double Spacing = std::fabs(ProjectOnPage(G, OfDegrees(Grid), OfDegrees(0)).At.Y -
                                        ProjectOnPage(G, OfDegrees(0), OfDegrees(0)).At.Y);
  if (Spacing < Height + 2.0L * Clearance) Every = 2 * Grid;
  ParallelsNearCentre Near;
  Near.G = &G;
  PlaceLatitudeLabel(O, Texts, G, Near, Grid, Every, 0);
  // Each hemisphere from the equator outwards, alternately; a hemisphere
  // left without a label (its first parallel taken by the equator's label,
  // the next ones crowded) is labelled again at twice the spacing.
  bool Labelled[2] = {false, false};  // north, south
  for (int32_t Step = 1; Step * Every < 90; ++Step) {
    for (const int32_t Sign : {1, -1}) {
      if (PlaceLatitudeLabel(O, Texts, G, Near, Grid, Every, Sign * Step * Every)) {
        Labelled[Sign > 0 ? 0 : 1] = true;
      }
    }
  }
  for (const int32_t Sign : {1, -1}) {
    if (Labelled[Sign > 0 ? 0 : 1]) continue;
    for (int32_t Wider = 2 * Every; Wider < 90; Wider *= 2) {
      bool Any = false;
      for (int32_t Step = 1; Step * Wider < 90; ++Step) {
        Any = PlaceLatitudeLabel(O, Texts, G, Near, Grid, Wider, Sign * Step * Wider) || Any;
      }
      if (Any) break;
    }
  }
}

// Meridian labels just below the equator, to the right of each meridian
// (or to its left where the equator falls steeply to the right or the
// right is taken), from the central meridian outwards.  A meridian crosses the equator
// parallel to the axis, leaning by WestSign tan P going down the page; the
// label starts clear of its meridian and below the equator's slope.
// Returns the meridians left without a label there.
std::vector<const GridMeridian*> PlaceEquatorLabels(Obstacles& O, std::vector<DiscText>& Texts,
                                                    const DiscGeometry& G,
                                                    const DiscOptions& Options,
                                                    const std::vector<GridMeridian>& Meridians) {
  std::vector<const GridMeridian*> Order;
  for (const GridMeridian& M : Meridians) Order.push_back(&M);
  // From the central meridian outwards, west before east at equal distance.
  for (std::size_t I = 1; I < Order.size(); ++I) {
    for (std::size_t J = I; J > 0; --J) {
      const long double A = std::fabs(Order[J]->West), B = std::fabs(Order[J - 1]->West);
      if (A < B || (A == B && Order[J]->West > Order[J - 1]->West)) {
        std::swap(Order[J], Order[J - 1]);
      }
    }
  }
  const long double Height = CapHeight * LabelSize;
  const long double Lean = G.WestSign * G.P.Sin / G.P.Cos * (LabelGap + Height + Clearance);
  const long double ShiftX = LabelGap + (Lean > 0.0L ? Lean : 0.0L);
  const long double ShiftXLeft = LabelGap + (Lean < 0.0L ? -Lean : 0.0L);
  // Where the meridians are closer at the centre than the widest label
  // needs, every other one is labelled (and so on).
  const long double QuarterTurn = 90.0L * Degree;
  const long double Need = ShiftX + DiscTextWidth("W180", LabelSize, false) + 2.0L * LabelGap;
  int32_t Every = Options.Grid;
  while (Every < 90 &&
         std::fabs(ProjectOnPage(G, OfDegrees(0), OfDegrees(Every)).At.X - G.CentreX) < Need) {
    Every *= 2;
  }
  std::vector<const GridMeridian*> Left;
  // The gaps between two crossings that hold a label, by the page X of
  // their left end: one label to a gap, so that each reads as its own.
  std::vector<long double> UsedGaps;
  for (const GridMeridian* M : Order) {
    if (M->Degrees % Every != 0) continue;
    if (!(std::fabs(M->West) < QuarterTurn)) {
      Left.push_back(M);
      continue;
    }
    const SinCos Lon = M->Curve.IsWhole ? OfDegrees(M->Curve.WholeDegrees) : OfRadians(M->West);
    const SpherePoint On = ProjectOnPage(G, OfDegrees(0), Lon);
    const std::string Text = MeridianText(Options, M->Degrees);
    const long double Width = DiscTextWidth(Text, LabelSize, false);
    // The equator's direction here on the page, and how far it falls
    // (page Y grows) across the label.
    const PagePoint Origin = FromDisc(G, 0.0L, 0.0L);
    const PagePoint Ahead = FromDisc(G, Lon.Cos, Lon.Sin * G.B0.Sin);
    const long double TX = Ahead.X - Origin.X;
    const long double TY = Ahead.Y - Origin.Y;
    const long double Slope = TX != 0.0L ? TY / TX : 0.0L;
    // The nearest meridians either side on the page: the label keeps
    // between them, and within the limb where one is hidden.
    long double RightmostX = G.CentreX + G.LimbRadius;
    long double LeftmostX = G.CentreX - G.LimbRadius;
    for (const long double Side : {-1.0L, 1.0L}) {
      const long double Next = M->West + Side * static_cast<long double>(Every) * Degree;
      if (!(std::fabs(Next) < QuarterTurn)) continue;
      const SpherePoint N = ProjectOnPage(G, OfDegrees(0), OfRadians(Next));
      if (N.At.X > On.At.X) RightmostX = std::fmin(RightmostX, N.At.X);
      if (N.At.X < On.At.X) LeftmostX = std::fmax(LeftmostX, N.At.X);
    }
    NearOwnLine Rule;
    Rule.Used = true;
    Rule.Own = On.At;
    Rule.Role = DiscTextRole::Longitude;
    Rule.Reach = MeridianReach;
    for (const long double Side : {-1.0L, 1.0L}) {
      const long double Next = M->West + Side * static_cast<long double>(Options.Grid) * Degree;
      Rule.Others.push_back(ProjectOnPage(G, OfDegrees(0), OfRadians(Next)).At);
    }
    // To the right of the meridian first; where the equator falls too
    // steeply that way, or the place is taken, to its left, where the
    // equator rises away from the label.
    bool Placed = false;
    for (const long double Side : {1.0L, -1.0L}) {
      if (!On.Visible) break;
      const long double Shift = Side > 0.0L ? ShiftX : ShiftXLeft;
      const long double Fall =
          std::fmax(0.0L, Side * Slope * (Shift + Width + Clearance + HeavyStroke));
      // Near the limb the equator falls steeply; there the label would
      // stand away from its crossing, and the limb takes it.
      if (!(Fall <= MaximumFall)) continue;
      DiscText T = MakeText(DiscTextRole::Longitude, Text, On.At.X + Side * Shift,
                            On.At.Y + LabelGap + HeavyStroke / 2.0L + Height + Fall,
                            Side > 0.0L ? -1 : 1, LabelSize, false);
      T.Degrees = M->Degrees;
      const long double Room = Side > 0.0L ? RightmostX - On.At.X - LabelGap
                                           : On.At.X - LeftmostX - LabelGap;
      // The next meridian leans as this one does: at the label's height
      // the room between them is the room at the equator, less the gap
      // that the label keeps from its own meridian.
      if (LabelGap + Width + NudgeStep > Room) continue;
      const long double Gap = Side > 0.0L ? On.At.X : LeftmostX;
      bool Used = false;
      for (const long double U : UsedGaps) Used = Used || std::fabs(U - Gap) < 1.0e-6L;
      if (Used) continue;
      Rule.FromRight = Side < 0.0L;
      if (PlaceNudged(O, Texts, T, Side * NudgeStep, NudgeStep, Rule)) {
        UsedGaps.push_back(Gap);
        Placed = true;
        break;
      }
    }
    if (!Placed) Left.push_back(M);
  }
  return Left;
}

// Where a meridian's visible arc ends on the limb, the southern end first,
// as VisibleCurve finds it, within half a micrometre; false when the meridian is
// hidden or visible from pole to pole.  The visible whole degrees of
// latitude are one run, so from one visible latitude its ends are found by
// halving the whole degrees on either side, without sampling them all.
bool MeridianLimbEnd(const DiscGeometry& G, const CurveOf& C, PagePoint& End) {
  constexpr int32_t LabelHalvings = 12;  // 2^-12 degree: under half a micrometre
  const auto Visible = [&G, &C](int32_t Latitude) {
    return CurvePoint(G, C, static_cast<long double>(Latitude), true).Visible;
  };
  // The latitude of the meridian nearest the observer, and its neighbours.
  const long double Nearest = std::atan2(G.B0.Sin, std::cos(C.Angle) * G.B0.Cos) / Degree;
  const int32_t Guess =
      static_cast<int32_t>(std::trunc(std::fmax(-90.0L, std::fmin(90.0L, Nearest))));
  int32_t Seen = -91;
  for (const int32_t Latitude : {Guess, Guess - 1, Guess + 1}) {
    if (Latitude >= -90 && Latitude <= 90 && Visible(Latitude)) {
      Seen = Latitude;
      break;
    }
  }
  if (Seen < -90) {
    const Curve Whole = VisibleCurve(G, C);
    if (Whole.Points.empty() || !(Whole.StartsOnLimb || Whole.EndsOnLimb)) return false;
    End = Whole.StartsOnLimb ? Whole.Points.front() : Whole.Points.back();
    return true;
  }
  if (!Visible(-90)) {
    int32_t Hidden = -90, Shown = Seen;
    while (Shown - Hidden > 1) {
      const int32_t Middle = Hidden + (Shown - Hidden) / 2;
      (Visible(Middle) ? Shown : Hidden) = Middle;
    }
    End = LimbBetween(G, C, Shown, Hidden, LabelHalvings);
    return true;
  }
  if (!Visible(90)) {
    int32_t Shown = Seen, Hidden = 90;
    while (Hidden - Shown > 1) {
      const int32_t Middle = Shown + (Hidden - Shown) / 2;
      (Visible(Middle) ? Shown : Hidden) = Middle;
    }
    End = LimbBetween(G, C, Shown, Hidden, LabelHalvings);
    return true;
  }
  return false;
}

// Meridian labels outside the limb at the meridian's end on it.
void PlaceLimbLabels(Obstacles& O, std::vector<DiscText>& Texts, const DiscGeometry& G,
                     const DiscOptions& Options, const std::vector<const GridMeridian*>& Left) {
  const long double Height = CapHeight * LabelSize;
  for (const GridMeridian* M : Left) {
    PagePoint End;
    if (!MeridianLimbEnd(G, M->Curve, End)) continue;
    const long double UX = (End.X - G.CentreX) / G.LimbRadius;
    const long double UY = (End.Y - G.CentreY) / G.LimbRadius;
    const std::string Text = MeridianText(Options, M->Degrees);
    const long double Width = DiscTextWidth(Text, LabelSize, false);
    const long double Push = LimbStroke / 2.0L + Clearance + LabelGap + std::fabs(UX) * Width / 2.0L +
                             std::fabs(UY) * Height / 2.0L;
    const PagePoint Middle = {End.X + UX * Push, End.Y + UY * Push};
    DiscText T = MakeText(DiscTextRole::LimbLongitude, Text, Middle.X, Middle.Y + Height / 2.0L, 0,
                          LabelSize, false);
    T.Degrees = M->Degrees;
    PlaceNudged(O, Texts, T, UX * NudgeStep, UY * NudgeStep);
  }
}

// ---------------------------------------------------------------------------
// Fixed parts of the layout: compass, pole letters, caption, form.

struct CompassPoint {
  SinCos PA;
  const char* Letter;
};
constexpr CompassPoint Compass[] = {
    {{0.0L, 1.0L}, "N"}, {{1.0L, 0.0L}, "E"}, {{0.0L, -1.0L}, "S"}, {{-1.0L, 0.0L}, "W"}};

void PlaceCompass(Obstacles& O, std::vector<DiscText>& Texts, const DiscGeometry& G) {
  for (const CompassPoint& D : Compass) {
    const PagePoint At = AtPositionAngle(G, D.PA, G.LimbRadius + CompassDistance);
    DiscText T = MakeText(DiscTextRole::Compass, D.Letter, At.X,
                          At.Y + CapHeight * CompassSize / 2.0L, 0, CompassSize, true);
    Texts.push_back(T);
    O.Texts.push_back(BoxOf(T));
    AddStrokes(O,
               {AtPositionAngle(G, D.PA, G.LimbRadius + TickStart),
                AtPositionAngle(G, D.PA, G.LimbRadius + TickEnd)},
               false, TickStroke);
  }
}

SinCos SouthOf(SinCos PA) { return {-PA.Sin, -PA.Cos}; }

// The letters N and S on the axis inside their poles, to its left (or
// right, where the left has no room).
void PlacePoleLetters(Obstacles& O, std::vector<DiscText>& Texts, const DiscGeometry& G) {
  for (const bool North : {true, false}) {
    const SinCos PA = North ? G.P : SouthOf(G.P);
    const PagePoint At = AtPositionAngle(G, PA, PoleDistance(G, North) - PoleLetterInset);
    const long double Half = CapHeight * PoleLetterSize / 2.0L;
    const long double Lean = std::fabs(G.P.Sin / G.P.Cos) * Half;
    const long double Shift = LabelGap + AxisStroke / 2.0L + HeavyStroke / 2.0L + Lean;
    DiscText T = MakeText(DiscTextRole::PoleLetter, North ? "N" : "S", At.X - Shift, At.Y + Half,
                          1, PoleLetterSize, true);
    if (PlaceNudged(O, Texts, T, -NudgeStep, North ? NudgeStep : -NudgeStep)) continue;
    T = MakeText(DiscTextRole::PoleLetter, North ? "N" : "S", At.X + Shift, At.Y + Half, -1,
                 PoleLetterSize, true);
    PlaceNudged(O, Texts, T, NudgeStep, North ? NudgeStep : -NudgeStep);
  }
}

// An angle in degrees with Decimals places, the sign only where a digit
// is not zero.
std::string DegreesText(long double Degrees, int32_t Decimals) {
  std::string Text;
  WriteFixed(Text, Degrees, 0, Decimals);
  if (Text[0] == '-' && Text.find_first_of("123456789") == std::string::npos) Text.erase(0, 1);
  return Text;
}

std::string NumberText(long double X) {
  std::string Text;
  WriteFixed(Text, X, 0, 3);
  while (Text.back() == '0') Text.pop_back();
  if (Text.back() == '.') Text.pop_back();
  return Text;
}

bool InMeasuredEra(JulianDate JD) {
  return JD >= JulianDateAt(CalendarDate{1, 1, FirstMeasuredYear}, 0, 0, 0.0L) &&
         JD < JulianDateAt(CalendarDate{1, 1, LastMeasuredYear + 1}, 0, 0, 0.0L);
}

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

// The form's lines: label, the row, and the left and right end of the
// field (label and rule), mm.
struct FormLine {
  const char* Name;   // for the ids
  const char* Label;
  int32_t Row;
  long double From, To;
};
constexpr FormLine FormLines[DiscFieldCount] = {
    {"observer", "Observer", 0, TextLeft, 118.0L},
    {"site", "Site", 0, 123.0L, TextRight},
    {"instrument", "Instrument", 1, TextLeft, TextRight},
    {"seeing", "Seeing", 2, TextLeft, 100.0L},
    {"transparency", "Transparency", 2, 105.0L, TextRight},
    {"start", "Start (UT)", 3, TextLeft, 100.0L},
    {"end", "End (UT)", 3, 105.0L, TextRight},
    {"notes", "Notes", 4, TextLeft, TextRight},
};
// The filled text starts this far after its label, and keeps this far
// from the end of its rule, mm.
constexpr long double FormTextGap = 2.5L;
constexpr long double FormEndGap = 0.5L;

long double FormRowY(int32_t Row) { return FormTop + static_cast<long double>(Row) * FormRowStep; }

long double FormTextStart(const FormLine& F) {
  return F.From + DiscTextWidth(F.Label, NoteSize, false) + FormTextGap;
}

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
// Writing the page.

void AppendNumber(std::string& Out, long double X) { WriteFixed(Out, X, 0, 3); }

void AppendAttribute(std::string& Out, const char* Name, long double X) {
  Out += ' ';
  Out += Name;
  Out += "=\"";
  AppendNumber(Out, X);
  Out += '"';
}

void AppendPoint(std::string& Out, PagePoint Pt) {
  AppendNumber(Out, Pt.X);
  Out += ' ';
  AppendNumber(Out, Pt.Y);
}

void AppendPath(std::string& Out, const std::string& Id, const Curve& C, bool Heavy) {
  if (C.Points.empty()) return;
  Out += "<path id=\"" + Id + "\" d=\"M";
  for (std::size_t I = 0; I < C.Points.size(); ++I) {
    if (I == 1) Out += " L";
    Out += ' ';
    AppendPoint(Out, C.Points[I]);
  }
  if (C.Closed) Out += " Z";
  Out += '"';
  if (Heavy) AppendAttribute(Out, "stroke-width", HeavyStroke);
  Out += "/>\n";
}

void AppendLine(std::string& Out, const std::string& Id, PagePoint From, PagePoint To) {
  Out += "<line";
  if (!Id.empty()) Out += " id=\"" + Id + "\"";
  AppendAttribute(Out, "x1", From.X);
  AppendAttribute(Out, "y1", From.Y);
  AppendAttribute(Out, "x2", To.X);
  AppendAttribute(Out, "y2", To.Y);
  Out += "/>\n";
}

void AppendText(std::string& Out, const DiscText& T) {
  Out += "<text";
  if (!T.Id.empty()) Out += " id=\"" + T.Id + "\"";
  AppendAttribute(Out, "x", T.X);
  AppendAttribute(Out, "y", T.Y);
  if (T.Anchor != -1) Out += T.Anchor == 0 ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
  Out += " font-size=\"" + NumberText(T.Size) + "\"";
  if (T.Bold) Out += " font-weight=\"bold\"";
  Out += " xml:space=\"preserve\">";
  AppendEscaped(Out, T.Text);
  Out += "</text>\n";
}

// The texts of the given roles, in one group with the given style.
void AppendTexts(std::string& Out, const DiscLayout& Layout, std::initializer_list<DiscTextRole> Roles,
                 const std::string& Style) {
  Out += "<g font-family=\"" + std::string(FontFamily) + "\" " + Style + ">\n";
  for (const DiscText& T : Layout.Texts) {
    for (const DiscTextRole R : Roles) {
      if (T.Role == R) AppendText(Out, T);
    }
  }
  Out += "</g>\n";
}

// The rotation axis, beneath the grid: inside the disc the central
// meridian covers it, beyond the limb it shows the axis' direction.
void AppendAxis(std::string& Out, const DiscGeometry& G) {
  Out += "<g stroke=\"" + std::string(AxisColour) + "\"";
  AppendAttribute(Out, "stroke-width", AxisStroke);
  Out += ">\n";
  const long double Reach = G.LimbRadius + AxisOverhang;
  AppendLine(Out, "axis", AtPositionAngle(G, G.P, Reach), AtPositionAngle(G, SouthOf(G.P), Reach));
  Out += "</g>\n";
}

// The celestial east-west line through the centre, limb to limb.
void AppendDriftLine(std::string& Out, const DiscGeometry& G) {
  Out += "<g stroke=\"#8c8c8c\" stroke-width=\"0.2\" stroke-dasharray=\"2 1.5\">\n";
  AppendLine(Out, "drift-line", {G.CentreX - G.LimbRadius, G.CentreY},
             {G.CentreX + G.LimbRadius, G.CentreY});
  Out += "</g>\n";
}

// The grid: visible arcs only, each one ending on the limb; the equator
// and the central meridian heavier, on top.
void AppendGrid(std::string& Out, const DiscGeometry& G, const DiscOptions& Options,
                const std::vector<GridMeridian>& Meridians) {
  const int32_t Grid = Options.Grid;
  if (Grid <= 0) return;
  Out += "<g id=\"grid\" fill=\"none\" stroke=\"#000\"";
  AppendAttribute(Out, "stroke-width", GridStroke);
  Out += " stroke-linejoin=\"round\">\n";
  for (int32_t Latitude = -90 + Grid; Latitude < 90; Latitude += Grid) {
    if (Latitude == 0) continue;
    const std::string Id = (Latitude > 0 ? "parallel-n" : "parallel-s") +
                           std::to_string(Latitude > 0 ? Latitude : -Latitude);
    AppendPath(Out, Id, VisibleCurve(G, Parallel(Latitude)), false);
  }
  for (const GridMeridian& M : Meridians) AppendPath(Out, M.Id, VisibleCurve(G, M.Curve), false);
  AppendPath(Out, "equator", VisibleCurve(G, Parallel(0)), true);
  AppendPath(Out, "central-meridian", VisibleCurve(G, Meridian(0)), true);
  Out += "</g>\n";
}

void AppendLimb(std::string& Out, const DiscGeometry& G) {
  Out += "<circle id=\"limb\"";
  AppendAttribute(Out, "cx", G.CentreX);
  AppendAttribute(Out, "cy", G.CentreY);
  AppendAttribute(Out, "r", G.LimbRadius);
  Out += " fill=\"none\" stroke=\"#000\"";
  AppendAttribute(Out, "stroke-width", LimbStroke);
  Out += "/>\n";
}

// A pole marker: filled when the pole faces the observer, hollow and
// dashed when it lies behind the disc.
void AppendPoleMarker(std::string& Out, const char* Id, PagePoint At, bool Visible) {
  Out += "<circle id=\"" + std::string(Id) + "\"";
  AppendAttribute(Out, "cx", At.X);
  AppendAttribute(Out, "cy", At.Y);
  AppendAttribute(Out, "r", PoleMarker);
  Out += Visible ? " fill=\"" : " fill=\"#fff\" stroke-dasharray=\"0.4 0.3\" stroke=\"";
  Out += AxisColour;
  Out += Visible ? "\"/>\n" : "\" stroke-width=\"0.25\"/>\n";
}

// The poles: the ends of the axis on the sphere, on the axis' line (in the
// orthographic projection R cos B0 from the centre); the north pole faces
// the observer for B0 > 0 (in the perspective for sin B0 >= 1 / D).
void AppendPoles(std::string& Out, const DiscGeometry& G) {
  const SpherePoint North = PoleOnPage(G, true), South = PoleOnPage(G, false);
  AppendPoleMarker(Out, "north-pole", North.At, North.Visible);
  AppendPoleMarker(Out, "south-pole", South.At, South.Visible);
}

void AppendCompassTicks(std::string& Out, const DiscGeometry& G) {
  Out += "<g stroke=\"#000\"";
  AppendAttribute(Out, "stroke-width", TickStroke);
  Out += ">\n";
  for (const CompassPoint& D : Compass) {
    AppendLine(Out, "", AtPositionAngle(G, D.PA, G.LimbRadius + TickStart),
               AtPositionAngle(G, D.PA, G.LimbRadius + TickEnd));
  }
  Out += "</g>\n";
}

// The form's rules, from the end of each label to the end of its field.
void AppendFormRules(std::string& Out) {
  Out += "<g stroke=\"#000\" stroke-width=\"0.2\">\n";
  for (const FormLine& F : FormLines) {
    const long double Y = FormRowY(F.Row) + 0.8L;
    AppendLine(Out, std::string("rule-") + F.Name,
               {F.From + DiscTextWidth(F.Label, NoteSize, false) + 1.0L, Y}, {F.To, Y});
  }
  Out += "</g>\n";
}

// The scale bar, 100 mm with ticks every 10 mm.
void AppendScaleBar(std::string& Out) {
  Out += "<g stroke=\"#000\" stroke-width=\"0.3\">\n";
  AppendLine(Out, "scale-bar", {TextLeft, ScaleBarY}, {TextLeft + ScaleBarLength, ScaleBarY});
  for (int32_t Mm = 0; Mm <= 100; Mm += 10) {
    const long double X = TextLeft + static_cast<long double>(Mm);
    const long double Tick = (Mm % 50 == 0) ? 2.0L : 1.2L;
    AppendLine(Out, "", {X, ScaleBarY - Tick}, {X, ScaleBarY});
  }
  Out += "</g>\n";
}

// The arrow of the Sun's rotation: parallel to the solar equator at the
// centre of the disc, pointing from the east limb to the west limb.
void AppendRotationArrow(std::string& Out, const DiscGeometry& G) {
  // The equator's direction at the central meridian, towards the west.
  const long double DX = G.WestSign * G.P.Cos;
  const long double DY = -G.P.Sin;
  const PagePoint Tail = {ArrowCentreX - ArrowHalfLength * DX, ScaleBarY - ArrowHalfLength * DY};
  const PagePoint Head = {ArrowCentreX + ArrowHalfLength * DX, ScaleBarY + ArrowHalfLength * DY};
  Out += "<g stroke=\"#000\" stroke-width=\"0.35\" stroke-linecap=\"round\">\n";
  AppendLine(Out, "rotation-arrow", Tail, Head);
  // The barbs, 25 degrees either side of the shaft.
  const SinCos Barb = OfDegrees(25);
  for (const long double Side : {1.0L, -1.0L}) {
    const long double BX = -(DX * Barb.Cos - Side * DY * Barb.Sin);
    const long double BY = -(Side * DX * Barb.Sin + DY * Barb.Cos);
    AppendLine(Out, "", Head, {Head.X + ArrowHead * BX, Head.Y + ArrowHead * BY});
  }
  Out += "</g>\n";
}

// ---------------------------------------------------------------------------
// Marks: spots at their heliographic places.

// A mark's dot: radius, mm, as large as a pole marker, so that the labels
// of the grid keep clear of it as of those; its colour.
constexpr long double MarkRadius = PoleMarker;
constexpr const char* MarkColour = "#0047ab";
// The line that names the marks behind the disc: its baseline, under the
// caption's last line and above the form.
constexpr long double HiddenMarksY = CaptionTop + 33.2L;

// Page point of a disc point of the library's frame: celestial west and
// north, units of the apparent radius.
PagePoint OnPage(const DiscGeometry& G, long double West, long double North) {
  return {G.CentreX + G.WestSign * G.LimbRadius * West, G.CentreY - G.LimbRadius * North};
}

// Where each mark stands: the disc point of its latitude and Carrington
// longitude by DiscPointOfCarringtonLongitude, the inverse of the
// reduction, on the page's geometry.
std::vector<DiscMarkPlace> MarkPlaces(const DiscGeometry& G, const DiscOptions& Options) {
  constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();
  std::vector<DiscMarkPlace> Places;
  for (const DiscMark& M : Options.Marks) {
    DiscPoint Point;
    DiscMarkPlace Place{NaN, NaN, false};
    if (DiscPointOfCarringtonLongitude(G.Sky, M.Latitude, M.Longitude, Point) && Point.Visible) {
      const PagePoint At =
          OnPage(G, static_cast<long double>(Point.X), static_cast<long double>(Point.Y));
      Place = {At.X, At.Y, true};
    }
    Places.push_back(Place);
  }
  return Places;
}

// The label of each visible mark, bold, beside its dot on the right (on
// the left where the right has no room inside the margin); the dots and the
// labels become obstacles for the grid's labels.
void PlaceMarkLabels(Obstacles& O, std::vector<DiscText>& Texts,
                     const std::vector<DiscMarkPlace>& Places, const DiscOptions& Options) {
  for (std::size_t I = 0; I < Places.size(); ++I) {
    const DiscMarkPlace& At = Places[I];
    if (!At.Visible) continue;
    O.Marks.push_back({At.X, At.Y});
    const std::string& Label = Options.Marks[I].Label;
    if (Label.empty()) continue;
    const long double Baseline = At.Y + CapHeight * DiscMarkLabelSize / 2.0L;
    const long double Gap = MarkRadius + LabelGap;
    DiscText T = MakeText(DiscTextRole::Mark, Label, At.X + Gap, Baseline, -1, DiscMarkLabelSize, true);
    if (T.Right > PageWidth - DiscPageMargin) {
      T = MakeText(DiscTextRole::Mark, Label, At.X - Gap, Baseline, 1, DiscMarkLabelSize, true);
    }
    T.Id = "mark-label-" + std::to_string(I + 1);
    O.Texts.push_back(BoxOf(T));
    Texts.push_back(T);
  }
}

// The marks on the far side, named under the caption with their latitude
// and longitude: "Behind the disc (latitude, Carrington longitude): AR 1
// (12.0, 240.0); mark 3 (-5.0, 100.0)."  A mark without a label is named
// by its number.  Where the line would pass the caption's right edge the
// last ones are counted instead ("; and 2 more").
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
  for (std::size_t Shown = Names.size() + 1; Shown-- > 0;) {
    std::string Text = "Behind the disc (latitude, Carrington longitude): ";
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

// The dots of the visible marks, over the grid, ringed in white so that
// they stand out on its lines; their labels with a white halo.
void AppendMarks(std::string& Out, const DiscLayout& Layout) {
  bool Any = false;
  for (const DiscMarkPlace& At : Layout.Marks) Any = Any || At.Visible;
  if (!Any) return;
  Out += "<g fill=\"" + std::string(MarkColour) + "\" stroke=\"#fff\" stroke-width=\"0.2\">\n";
  for (std::size_t I = 0; I < Layout.Marks.size(); ++I) {
    const DiscMarkPlace& At = Layout.Marks[I];
    if (!At.Visible) continue;
    Out += "<circle id=\"mark-" + std::to_string(I + 1) + "\"";
    AppendAttribute(Out, "cx", At.X);
    AppendAttribute(Out, "cy", At.Y);
    AppendAttribute(Out, "r", MarkRadius);
    Out += "/>\n";
  }
  Out += "</g>\n";
  AppendTexts(Out, Layout, {DiscTextRole::Mark},
              "fill=\"" + std::string(MarkColour) +
                  "\" stroke=\"#fff\" stroke-width=\"0.5\" paint-order=\"stroke\"");
}

}  // namespace

long double DiscTextWidth(const std::string& Text, long double Size, bool Bold) {
  long double Units = 0.0L;
  for (std::size_t I = 0; I < Text.size();) {
    const int32_t C = NextCodePoint(Text, I);
    if (C >= 32 && C < 127) {
      Units += static_cast<long double>((Bold ? BoldWidths : RegularWidths)[C - 32]);
    } else if (C == 0xB0) {
      Units += DegreeSignWidth;
    } else if (C > 159) {
      Units += EmUnits;
    }
  }
  return Units / EmUnits * Size;
}

std::string DiscFormTextProblem(DiscField Field, const std::string& Text) {
  for (std::size_t I = 0; I < Text.size();) {
    const int32_t C = NextCodePoint(Text, I);
    if (C < 0) return "is not UTF-8";
    if (C < 32 || (C >= 127 && C <= 159)) return "holds a control character";
  }
  const FormLine& F = FormLines[static_cast<int32_t>(Field)];
  const long double Room = F.To - FormEndGap - FormTextStart(F);
  if (DiscTextWidth(Text, ValuesSize, false) > Room) {
    return "is wider than its line on the form (" +
           std::to_string(static_cast<int32_t>(std::trunc(Room))) + " mm)";
  }
  return "";
}

DiscLayout LayOutDisc(JulianDate JD, const std::string& InstantText, const DiscOptions& Options) {
  DiscLayout Layout;
  Layout.Geometry = DiscGeometryAt(JD, Options.Projection);
  const AxisOrientation& Axis = Layout.Geometry.Axis;
  Layout.P = Axis.P;
  Layout.B0 = Axis.B0;
  Layout.L0 = Axis.L0;
  Layout.Rotation = CarringtonRotationOf(JD, Axis);
  const auto G = GeometryOf(Layout.Geometry, Options);
  Layout.CentreX = G.CentreX;
  Layout.CentreY = G.CentreY;
  Layout.LimbRadius = G.LimbRadius;

  std::vector<DiscText>& Texts = Layout.Texts;
  PlaceCaption(Texts, JD, InstantText, Options, Axis, Layout.Rotation);
  Layout.Marks = MarkPlaces(G, Options);
  PlaceHiddenMarks(Texts, Options, Layout.Marks);
  if (!Options.Overlay) PlaceForm(Texts, Options);
  PlaceScaleBar(Texts, Options);

  Obstacles O;
  O.G = &G;
  for (const DiscText& T : Texts) O.Texts.push_back(BoxOf(T));
  const long double Reach = G.LimbRadius + AxisOverhang;
  AddStrokes(O, {AtPositionAngle(G, G.P, Reach), AtPositionAngle(G, SouthOf(G.P), Reach)}, false,
             AxisStroke);
  O.Marks.push_back(PoleOnPage(G, true).At);
  O.Marks.push_back(PoleOnPage(G, false).At);
  PlaceCompass(O, Texts, G);
  PlaceMarkLabels(O, Texts, Layout.Marks, Options);
  if (Options.Grid > 0) {
    const Curve Equator = VisibleCurve(G, Parallel(0));
    const Curve Central = VisibleCurve(G, Meridian(0));
    AddStrokes(O, Equator.Points, Equator.Closed, HeavyStroke);
    AddStrokes(O, Central.Points, false, HeavyStroke);
  }
  PlacePoleLetters(O, Texts, G);
  if (Options.Grid > 0) {
    PlaceLatitudeLabels(O, Texts, G, Options.Grid);
    const std::vector<GridMeridian> Meridians = GridMeridians(Options, Axis.L0);
    PlaceLimbLabels(O, Texts, G, Options, PlaceEquatorLabels(O, Texts, G, Options, Meridians));
  }
  return Layout;
}

std::string DiscSvg(JulianDate JD, const std::string& InstantText, const DiscOptions& Options) {
  const DiscLayout Layout = LayOutDisc(JD, InstantText, Options);
  const auto G = GeometryOf(Layout.Geometry, Options);

  std::string Out;
  Out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
         "viewBox=\"0 0 210 297\">\n";
  Out += "<title>The Sun at ";
  AppendEscaped(Out, InstantText);
  Out += Options.Overlay ? ", overlay" : ", observing form";
  Out += "</title>\n";
  Out += "<rect x=\"0\" y=\"0\"";
  AppendAttribute(Out, "width", PageWidth);
  AppendAttribute(Out, "height", PageHeight);
  Out += " fill=\"#fff\"/>\n";

  AppendAxis(Out, G);
  if (!Options.Overlay) AppendDriftLine(Out, G);
  AppendGrid(Out, G, Options, GridMeridians(Options, Layout.L0));
  AppendLimb(Out, G);
  AppendPoles(Out, G);
  AppendCompassTicks(Out, G);
  AppendTexts(Out, Layout, {DiscTextRole::PoleLetter},
              "fill=\"" + std::string(AxisColour) +
                  "\" stroke=\"#fff\" stroke-width=\"0.6\" paint-order=\"stroke\"");
  AppendTexts(Out, Layout, {DiscTextRole::Compass}, "fill=\"#000\"");
  AppendTexts(Out, Layout,
              {DiscTextRole::Latitude, DiscTextRole::Longitude, DiscTextRole::LimbLongitude},
              "fill=\"#000\" stroke=\"#fff\" stroke-width=\"0.5\" paint-order=\"stroke\"");
  AppendMarks(Out, Layout);
  AppendTexts(Out, Layout, {DiscTextRole::Caption, DiscTextRole::Form}, "fill=\"#000\"");
  if (!Options.Overlay) AppendFormRules(Out);
  AppendScaleBar(Out);
  if (!Options.Overlay) AppendRotationArrow(Out, G);
  Out += "</svg>\n";
  return Out;
}

std::string DiscMarkLabelProblem(const std::string& Text) {
  for (std::size_t I = 0; I < Text.size();) {
    const int32_t C = NextCodePoint(Text, I);
    if (C < 0) return "is not UTF-8";
    if (C < 32 || (C >= 127 && C <= 159)) return "holds a control character";
  }
  if (DiscTextWidth(Text, DiscMarkLabelSize, true) > DiscMarkLabelWidest) {
    return "is wider than " + NumberText(DiscMarkLabelWidest) + " mm on the page";
  }
  return "";
}
