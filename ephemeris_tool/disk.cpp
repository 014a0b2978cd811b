// The printable oriented solar disc.  The page is written as plain SVG text
// from named geometry in millimetres, every point in absolute page
// coordinates; the curves are polylines computed in extended precision and
// written with three decimals (1 micrometre).
//
// Frames: on the unit sphere of the Sun a point of heliographic latitude B
// and longitude W west of the central meridian lies at
//   X = cos B sin W                           (towards solar west)
//   Y = sin B cos B0 - cos B cos W sin B0     (towards the axis' north end)
//   Z = sin B sin B0 + cos B cos W cos B0     (towards the observer)
// and is visible for Z > 0; the orthographic projection keeps X and Y.
// Turning (X, Y) by P counter-clockwise gives celestial west and north,
// and the page has north up and west right (east left), or west left when
// mirrored.

#include "ephemeris_tool/disk.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "ephemeris/constants.h"
#include "sunpole/solar_axis.h"
#include "ephemeris_tool/table.h"

using namespace sunpole;

namespace {

// The caption's line on the model's accuracy.
constexpr const char* AccuracyNote =
    "Model values: against SunPy 1900-2100, P and B0 within 0.016 degrees, "
    "L0 within 0.14 degrees.";

// Page: A4 portrait, millimetres.
constexpr long double PageWidth = 210.0L;
constexpr long double PageHeight = 297.0L;
// Disc centre on the page; it leaves room for the largest disc (190 mm),
// the letters around it and the caption below.
constexpr long double DiscCentreX = 105.0L;
constexpr long double DiscCentreY = 125.0L;
constexpr long double CaptionLeft = 20.0L;
constexpr long double CaptionTop = 244.0L;

// Degrees to radians, pi / 180 with pi at full extended precision.
constexpr long double Degree = DegreesToRadians;
// Largest step of the curve parameter between two vertices: 1 degree, at
// most 4 micrometres from the true curve on the largest disc.
constexpr long double SampleStep = 1.0L * Degree;

// Strokes, mm.
constexpr const char* GridStroke = "0.15";
constexpr const char* HeavyStroke = "0.45";
constexpr const char* LimbStroke = "0.35";
constexpr const char* AxisStroke = "0.3";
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
// Grid labels: font size, and the height of digits (cap height) for it.
constexpr long double LabelSize = 2.2L;
constexpr long double LabelHeight = 0.72L * LabelSize;
// Gap between a label and the line it belongs to, mm.
constexpr long double LabelGap = 0.6L;
// Latitude labels keep this distance along the central meridian from each
// other and from the limb; longitude labels this gap between each other
// and this distance from the limb, mm.
constexpr long double LatitudeSpacing = 3.0L;
constexpr long double LatitudeLimbMargin = 3.5L;
constexpr long double LongitudeGap = 1.2L;
constexpr long double LongitudeLimbMargin = 0.5L;
// A longitude label outside the limb keeps this distance from it, mm.
constexpr long double LimbLabelGap = 0.8L;
// The pole letters N and S: size and distance inside the pole marker, mm.
constexpr long double PoleLetterSize = 3.0L;
constexpr long double PoleLetterInset = 3.4L;

struct PagePoint {
  long double X, Y;  // mm from the top left corner, Y downwards
};

// The page geometry of one disc.
struct DiscGeometry {
  long double CentreX, CentreY;  // disc centre, mm
  long double LimbRadius;        // mm
  long double SinB0, CosB0;
  long double SinP, CosP;
  long double WestSign;  // +1: west to the right; -1 mirrored
};

// Sine and cosine of a whole number of degrees, exact at the multiples of 90.
void SinCosDegrees(int32_t Degrees, long double& Sin, long double& Cos) {
  int32_t D = Degrees % 360;
  if (D < 0) D += 360;
  if (D == 0) {
    Sin = 0.0L, Cos = 1.0L;
  } else if (D == 90) {
    Sin = 1.0L, Cos = 0.0L;
  } else if (D == 180) {
    Sin = 0.0L, Cos = -1.0L;
  } else if (D == 270) {
    Sin = -1.0L, Cos = 0.0L;
  } else {
    Sin = std::sin(static_cast<long double>(D) * Degree);
    Cos = std::cos(static_cast<long double>(D) * Degree);
  }
}

// Page point of the disc point (X, Y): unit disc, X towards solar west, Y
// towards the north end of the axis.
PagePoint FromDisc(const DiscGeometry& G, long double X, long double Y) {
  const long double West = X * G.CosP - Y * G.SinP;
  const long double North = X * G.SinP + Y * G.CosP;
  return {G.CentreX + G.WestSign * G.LimbRadius * West, G.CentreY - G.LimbRadius * North};
}

// Page point of a heliographic point given by the sine and cosine of its
// latitude and of its longitude west of the central meridian.
PagePoint OnSphere(const DiscGeometry& G, long double SinLat, long double CosLat,
                   long double SinLon, long double CosLon) {
  return FromDisc(G, CosLat * SinLon, SinLat * G.CosB0 - CosLat * CosLon * G.SinB0);
}

// Page point at a position angle (from celestial north towards east) and a
// distance (mm) from the disc centre.
PagePoint AtPositionAngle(const DiscGeometry& G, long double SinPA, long double CosPA,
                          long double Distance) {
  return {G.CentreX - G.WestSign * SinPA * Distance, G.CentreY - CosPA * Distance};
}

long double DistanceFromCentre(const DiscGeometry& G, PagePoint Pt) {
  const long double DX = Pt.X - G.CentreX;
  const long double DY = Pt.Y - G.CentreY;
  return std::sqrt(DX * DX + DY * DY);
}

// A coordinate in mm with three decimals.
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

void AppendEscaped(std::string& Out, const std::string& Text) {
  for (const char C : Text) {
    if (C == '&') {
      Out += "&amp;";
    } else if (C == '<') {
      Out += "&lt;";
    } else if (C == '>') {
      Out += "&gt;";
    } else if (C == '"') {
      Out += "&quot;";
    } else {
      Out += C;
    }
  }
}

// A decimal text of X rounded to Decimals places, without trailing zeros
// after the point (and without the point when none are left).
std::string ShortNumber(long double X, int32_t Decimals) {
  std::string Text;
  WriteFixed(Text, X, 0, Decimals);
  const std::string::size_type Point = Text.find('.');
  if (Point != std::string::npos) {
    std::string::size_type End = Text.size();
    while (End > Point + 1 && Text[End - 1] == '0') --End;
    if (End == Point + 1) --End;
    Text.erase(End);
  }
  return Text;
}

// Width of a label of digits, signs and points in a sans-serif font of
// the given size, mm (digit 0.556 em, point 0.278 em, sign 0.584 em).
long double LabelWidth(const std::string& Text, long double Size) {
  long double Ems = 0.0L;
  for (const char C : Text) Ems += (C == '.') ? 0.278L : (C >= '0' && C <= '9') ? 0.556L : 0.584L;
  return Ems * Size;
}

// One polyline: the path element with its id, the points and, for a
// closed curve, the closing command.
struct Polyline {
  std::string Points;
  bool Closed = false;
};

void AppendPath(std::string& Out, const std::string& Id, const Polyline& Line, bool Heavy) {
  Out += "<path id=\"";
  Out += Id;
  Out += "\" d=\"M";
  Out += Line.Points;
  if (Line.Closed) Out += " Z";
  Out += '"';
  if (Heavy) {
    Out += " stroke-width=\"";
    Out += HeavyStroke;
    Out += '"';
  }
  Out += "/>\n";
}

// Number of equal steps of at most SampleStep over Span radians.
int32_t StepsOver(long double Span) {
  return static_cast<int32_t>(std::trunc(Span / SampleStep)) + 1;
}

// The visible arc of the parallel at Latitude degrees (not a pole), or an
// empty polyline when the whole parallel is hidden.  The arc runs from the
// limb at the east end to the limb at the west end; a parallel that is
// visible all round is closed.
Polyline ParallelArc(const DiscGeometry& G, int32_t Latitude) {
  long double SinLat = 0.0L;
  long double CosLat = 0.0L;
  SinCosDegrees(Latitude, SinLat, CosLat);
  // Z > 0 where cos W > Limit.
  const long double Limit = -(SinLat * G.SinB0) / (CosLat * G.CosB0);
  Polyline Line;
  if (!(Limit < 1.0L)) return Line;
  const bool Whole = Limit < -1.0L;
  const long double HalfTurn = 180.0L * Degree;
  const long double West = Whole ? HalfTurn : std::acos(Limit);
  const int32_t Steps = StepsOver(2.0L * West);
  const int32_t Last = Whole ? Steps - 1 : Steps;
  for (int32_t I = 0; I <= Last; ++I) {
    const long double Lon = (I == Steps) ? West : -West + 2.0L * West * I / Steps;
    if (I == 1) Line.Points += " L";
    Line.Points += ' ';
    AppendPoint(Line.Points, OnSphere(G, SinLat, CosLat, std::sin(Lon), std::cos(Lon)));
  }
  Line.Closed = Whole;
  return Line;
}

// The visible arc of one meridian, and its end on the limb if it has one.
struct MeridianCurve {
  int32_t Longitude = 0;  // degrees west of the central meridian
  Polyline Line;          // empty when the meridian is hidden or lies in the limb
  bool HasLimbEnd = false;
  PagePoint LimbEnd = {0.0L, 0.0L};
};

// The visible arc of the meridian Longitude degrees west of the central
// meridian, from its southern to its northern end; either end is a pole
// or a point of the limb.
MeridianCurve MeridianArc(const DiscGeometry& G, int32_t Longitude) {
  long double SinLon = 0.0L;
  long double CosLon = 0.0L;
  SinCosDegrees(Longitude, SinLon, CosLon);
  MeridianCurve Curve;
  Curve.Longitude = Longitude;
  // Along the meridian Z = sin B sin B0 + cos B cos W cos B0, which is
  // Rho cos(B - Delta); the visible latitudes are those within a quarter
  // turn of Delta.
  const long double DeltaY = G.SinB0;
  const long double DeltaX = CosLon * G.CosB0;
  if (DeltaY == 0.0L && DeltaX == 0.0L) return Curve;
  const long double Delta = std::atan2(DeltaY, DeltaX);
  const long double QuarterTurn = 90.0L * Degree;
  long double South = -QuarterTurn;
  long double North = QuarterTurn;
  if (Delta >= 0.0L) {
    South = Delta - QuarterTurn;
  } else {
    North = Delta + QuarterTurn;
  }
  if (!(North - South > 1e-9L)) return Curve;
  const int32_t Steps = StepsOver(North - South);
  for (int32_t I = 0; I <= Steps; ++I) {
    const long double Lat = (I == Steps) ? North : South + (North - South) * I / Steps;
    if (I == 1) Curve.Line.Points += " L";
    Curve.Line.Points += ' ';
    const PagePoint Pt = OnSphere(G, std::sin(Lat), std::cos(Lat), SinLon, CosLon);
    AppendPoint(Curve.Line.Points, Pt);
    // The end that is not a pole lies on the limb.
    if ((I == 0 && Delta > 0.0L) || (I == Steps && Delta < 0.0L)) {
      Curve.HasLimbEnd = true;
      Curve.LimbEnd = Pt;
    }
  }
  return Curve;
}

std::string ParallelId(int32_t Latitude) {
  if (Latitude == 0) return "equator";
  return (Latitude > 0 ? "parallel-n" : "parallel-s") + std::to_string(Latitude > 0 ? Latitude : -Latitude);
}

std::string MeridianId(int32_t Longitude) {
  if (Longitude == 0) return "central-meridian";
  if (Longitude == 180) return "meridian-180";
  return (Longitude > 0 ? "meridian-w" : "meridian-e") +
         std::to_string(Longitude > 0 ? Longitude : -Longitude);
}

void AppendText(std::string& Out, PagePoint At, const char* Anchor, const std::string& Text) {
  Out += "<text";
  AppendAttribute(Out, "x", At.X);
  AppendAttribute(Out, "y", At.Y);
  Out += " text-anchor=\"";
  Out += Anchor;
  Out += "\">";
  AppendEscaped(Out, Text);
  Out += "</text>\n";
}

void AppendLine(std::string& Out, const char* Id, PagePoint From, PagePoint To) {
  Out += "<line";
  if (Id != nullptr) {
    Out += " id=\"";
    Out += Id;
    Out += '"';
  }
  AppendAttribute(Out, "x1", From.X);
  AppendAttribute(Out, "y1", From.Y);
  AppendAttribute(Out, "x2", To.X);
  AppendAttribute(Out, "y2", To.Y);
  Out += "/>\n";
}

// A pole marker: filled when the pole faces the observer, hollow and
// dashed when it lies behind the disc.
void AppendPoleMarker(std::string& Out, const char* Id, PagePoint At, bool Visible) {
  Out += "<circle id=\"";
  Out += Id;
  Out += '"';
  AppendAttribute(Out, "cx", At.X);
  AppendAttribute(Out, "cy", At.Y);
  AppendAttribute(Out, "r", PoleMarker);
  Out += Visible ? " fill=\"" : " fill=\"#fff\" stroke-dasharray=\"0.4 0.3\" stroke=\"";
  Out += AxisColour;
  Out += Visible ? "\"/>\n" : "\" stroke-width=\"0.25\"/>\n";
}

// Latitude labels along the central meridian, to the right of it and just
// above each parallel, from the equator outwards; a label too close to the
// one before it, to the limb or to a pole is left out.
void AppendLatitudeLabels(std::string& Out, const DiscGeometry& G, int32_t Grid) {
  // Going up the page by H, the central meridian moves right by
  // -WestSign tan P H; the label moves with it.
  const long double Rise = LabelGap + LabelHeight;
  const long double Lean = -G.WestSign * G.SinP / G.CosP * Rise;
  const long double ShiftX = LabelGap + (Lean > 0.0L ? Lean : 0.0L);
  const long double Usable = G.LimbRadius - LatitudeLimbMargin;
  for (const int32_t Direction : {1, -1}) {
    // Distance along the central meridian from the centre, mm, signed north.
    long double LastKept = 0.0L;
    bool AnyKept = false;
    for (int32_t Latitude = (Direction > 0 ? 0 : -Grid); Latitude * Direction < 90;
         Latitude += Direction * Grid) {
      long double SinLat = 0.0L;
      long double CosLat = 0.0L;
      SinCosDegrees(Latitude, SinLat, CosLat);
      // On the central meridian Z = cos(B - B0) and Y = sin(B - B0).
      const long double Z = SinLat * G.SinB0 + CosLat * G.CosB0;
      const long double Along = G.LimbRadius * (SinLat * G.CosB0 - CosLat * G.SinB0);
      if (!(Z > 0.0L) || std::fabs(Along) > Usable) continue;
      if (AnyKept && std::fabs(Along - LastKept) < LatitudeSpacing) continue;
      LastKept = Along;
      AnyKept = true;
      const PagePoint On = OnSphere(G, SinLat, CosLat, 0.0L, 1.0L);
      std::string Text = std::to_string(Latitude);
      if (Latitude > 0) Text = "+" + Text;
      AppendText(Out, {On.X + ShiftX, On.Y - LabelGap}, "start", Text);
    }
  }
}

// Carrington longitude L0 + Offset degrees, reduced to [0, 360) and
// written with one decimal.
std::string CarringtonText(long double L0Degrees, int32_t Offset) {
  long double Longitude = L0Degrees + static_cast<long double>(Offset);
  Longitude -= 360.0L * std::trunc(Longitude / 360.0L);
  if (Longitude < 0.0L) Longitude += 360.0L;
  if (!(Longitude >= 0.0L && Longitude < 360.0L)) return "-";  // not finite
  // Tenths of a degree, 0..3600, rounded half up.
  int32_t Tenths = static_cast<int32_t>(std::trunc(Longitude * 10.0L + 0.5L));
  if (Tenths >= 3600) Tenths -= 3600;
  return std::to_string(Tenths / 10) + "." + std::to_string(Tenths % 10);
}

// A label's box on the page, mm.
struct Box {
  long double Left, Top, Right, Bottom;
};

bool Overlaps(const Box& A, const Box& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

// The box around the segment From-To, widened by Margin on every side.
Box AroundSegment(PagePoint From, PagePoint To, long double Margin) {
  return {std::fmin(From.X, To.X) - Margin, std::fmin(From.Y, To.Y) - Margin,
          std::fmax(From.X, To.X) + Margin, std::fmax(From.Y, To.Y) + Margin};
}

// Carrington longitude labels.  A meridian in front is labelled just below
// the equator, to the right of the meridian, when the label fits between it
// and the next meridian to the right and stays inside the limb; any other
// meridian that ends on the limb is labelled outside the limb at that end,
// unless the label would touch one already placed, a letter of the
// compass, its ticks or the axis.  Taken from the central meridian
// outwards.
void AppendLongitudeLabels(std::string& Out, const DiscGeometry& G, int32_t Grid,
                           long double L0Degrees, const std::vector<MeridianCurve>& Meridians,
                           std::vector<Box>& Taken) {
  // Every meridian crosses the equator parallel to the axis; going down the
  // page by H it moves right by WestSign tan P H.
  const long double Drop = LabelGap + LabelHeight;
  const long double Lean = G.WestSign * G.SinP / G.CosP * Drop;
  const long double ShiftX = LabelGap + (Lean > 0.0L ? Lean : 0.0L);
  // Equator crossing of the meridian Offset degrees west, for |Offset| <= 90.
  const auto Crossing = [&G](int32_t Offset) {
    long double SinLon = 0.0L;
    long double CosLon = 0.0L;
    SinCosDegrees(Offset, SinLon, CosLon);
    return OnSphere(G, 0.0L, 1.0L, SinLon, CosLon);
  };
  const auto ClampedCrossing = [&Crossing](int32_t Offset) {
    return Crossing(Offset > 90 ? 90 : Offset < -90 ? -90 : Offset);
  };
  std::vector<int32_t> Order;
  for (int32_t Step = 0; Step * Grid <= 180; ++Step) {
    Order.push_back(Step * Grid);
    if (Step > 0 && Step * Grid < 180) Order.push_back(-Step * Grid);
  }
  for (const int32_t Offset : Order) {
    const std::string Text = CarringtonText(L0Degrees, Offset);
    const long double Width = LabelWidth(Text, LabelSize);
    bool Placed = false;
    if (Offset > -90 && Offset < 90) {
      const PagePoint On = Crossing(Offset);
      const PagePoint West = ClampedCrossing(Offset + Grid);
      const PagePoint East = ClampedCrossing(Offset - Grid);
      const PagePoint Right = West.X > East.X ? West : East;
      // The equator's direction here on the page, and how far it falls
      // (page Y grows) over the label.
      long double SinLon = 0.0L;
      long double CosLon = 0.0L;
      SinCosDegrees(Offset, SinLon, CosLon);
      const PagePoint Origin = FromDisc(G, 0.0L, 0.0L);
      const PagePoint Ahead = FromDisc(G, CosLon, SinLon * G.SinB0);
      const long double TX = Ahead.X - Origin.X;
      const long double TY = Ahead.Y - Origin.Y;
      long double Fall = 0.0L;
      if (TX != 0.0L) {
        Fall = TY / TX * (ShiftX + Width);
        if (Fall < 0.0L) Fall = 0.0L;
      }
      const PagePoint At = {On.X + ShiftX, On.Y + Drop + Fall};
      bool Fits = Right.X - At.X >= Width + LongitudeGap;
      const PagePoint Corners[] = {{At.X, At.Y},
                                   {At.X + Width, At.Y},
                                   {At.X, At.Y - LabelHeight},
                                   {At.X + Width, At.Y - LabelHeight}};
      for (const PagePoint& C : Corners) {
        if (DistanceFromCentre(G, C) > G.LimbRadius - LongitudeLimbMargin) Fits = false;
      }
      if (Fits) {
        AppendText(Out, At, "start", Text);
        Placed = true;
      }
    }
    if (Placed) continue;
    for (const MeridianCurve& M : Meridians) {
      if (M.Longitude != Offset || !M.HasLimbEnd) continue;
      const long double UX = (M.LimbEnd.X - G.CentreX) / G.LimbRadius;
      const long double UY = (M.LimbEnd.Y - G.CentreY) / G.LimbRadius;
      const long double Push =
          LimbLabelGap + std::fabs(UX) * Width / 2.0L + std::fabs(UY) * LabelHeight / 2.0L;
      const PagePoint Middle = {M.LimbEnd.X + UX * Push, M.LimbEnd.Y + UY * Push};
      const Box Label = {Middle.X - Width / 2.0L, Middle.Y - LabelHeight / 2.0L,
                         Middle.X + Width / 2.0L, Middle.Y + LabelHeight / 2.0L};
      bool Free = true;
      for (const Box& B : Taken) {
        if (Overlaps(Label, B)) Free = false;
      }
      if (!Free) continue;
      Taken.push_back({Label.Left - LongitudeGap / 2.0L, Label.Top - LongitudeGap / 2.0L,
                       Label.Right + LongitudeGap / 2.0L, Label.Bottom + LongitudeGap / 2.0L});
      AppendText(Out, {Middle.X, Middle.Y + LabelHeight / 2.0L}, "middle", Text);
    }
  }
}

// An angle in degrees with Decimals places and the degree sign.
std::string DegreesText(long double Radians, int32_t Decimals) {
  std::string Text;
  WriteFixed(Text, TableDegrees(Radians), 0, Decimals);
  return Text + "&#176;";
}

// L0 in degrees as the table writes it, in [0, 360): never 360.000.
std::string LongitudeText(long double Radians, int32_t Decimals) {
  std::string Text;
  AppendLongitude(Text, TableDegrees(Radians), Decimals);
  return Text + "&#176;";
}

void AppendCaptionLine(std::string& Out, long double Y, const char* Size, bool Bold,
                       const std::string& Markup) {
  Out += "<text";
  AppendAttribute(Out, "x", CaptionLeft);
  AppendAttribute(Out, "y", Y);
  Out += " font-size=\"";
  Out += Size;
  Out += "\" xml:space=\"preserve\"";
  if (Bold) Out += " font-weight=\"bold\"";
  Out += '>';
  Out += Markup;
  Out += "</text>\n";
}

}  // namespace

std::string DiskSvg(JulianDate JD, const std::string& InstantText, const DiskOptions& Options) {
  const AxisOrientation Axis = SolarOrientationAt(JD);
  const long double Rotation = CarringtonRotation(JD);
  const long double B0 = Axis.B0;
  const long double P = Axis.P;
  DiscGeometry G;
  G.CentreX = DiscCentreX;
  G.CentreY = DiscCentreY;
  G.LimbRadius = static_cast<long double>(Options.Diameter) / 2.0L;
  G.SinB0 = std::sin(B0);
  G.CosB0 = std::cos(B0);
  G.SinP = std::sin(P);
  G.CosP = std::cos(P);
  G.WestSign = Options.Mirror ? -1.0L : 1.0L;
  const int32_t Grid = Options.Grid;
  const long double R = G.LimbRadius;
  std::string Escaped;
  AppendEscaped(Escaped, InstantText);

  std::string Out;
  Out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  Out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"210mm\" height=\"297mm\" "
         "viewBox=\"0 0 210 297\">\n";
  Out += "<title>The Sun at " + Escaped + ", heliographic grid</title>\n";
  Out += "<rect x=\"0\" y=\"0\"";
  AppendAttribute(Out, "width", PageWidth);
  AppendAttribute(Out, "height", PageHeight);
  Out += " fill=\"#fff\"/>\n";

  // The rotation axis, beneath the grid: inside the disc the central
  // meridian covers it, beyond the limb it shows the axis' direction.
  const long double SinSouth = -G.SinP;
  const long double CosSouth = -G.CosP;
  Out += "<g stroke=\"";
  Out += AxisColour;
  Out += "\" stroke-width=\"";
  Out += AxisStroke;
  Out += "\">\n";
  AppendLine(Out, "axis", AtPositionAngle(G, G.SinP, G.CosP, R + AxisOverhang),
             AtPositionAngle(G, SinSouth, CosSouth, R + AxisOverhang));
  Out += "</g>\n";

  // The grid: visible arcs only, each one ending on the limb.
  Out += "<g id=\"grid\" fill=\"none\" stroke=\"#000\" stroke-width=\"";
  Out += GridStroke;
  Out += "\" stroke-linejoin=\"round\">\n";
  for (int32_t Latitude = -90 + Grid; Latitude < 90; Latitude += Grid) {
    if (Latitude == 0) continue;
    const Polyline Line = ParallelArc(G, Latitude);
    if (!Line.Points.empty()) AppendPath(Out, ParallelId(Latitude), Line, false);
  }
  std::vector<MeridianCurve> Meridians;
  for (int32_t Longitude = -180 + Grid; Longitude <= 180; Longitude += Grid) {
    Meridians.push_back(MeridianArc(G, Longitude));
    const MeridianCurve& M = Meridians.back();
    if (Longitude != 0 && !M.Line.Points.empty()) {
      AppendPath(Out, MeridianId(Longitude), M.Line, false);
    }
  }
  const Polyline Equator = ParallelArc(G, 0);
  if (!Equator.Points.empty()) AppendPath(Out, ParallelId(0), Equator, true);
  for (const MeridianCurve& M : Meridians) {
    if (M.Longitude == 0 && !M.Line.Points.empty()) AppendPath(Out, MeridianId(0), M.Line, true);
  }
  Out += "</g>\n";

  Out += "<circle id=\"limb\"";
  AppendAttribute(Out, "cx", G.CentreX);
  AppendAttribute(Out, "cy", G.CentreY);
  AppendAttribute(Out, "r", R);
  Out += " fill=\"none\" stroke=\"#000\" stroke-width=\"";
  Out += LimbStroke;
  Out += "\"/>\n";

  // The poles: the ends of the axis on the sphere, at R cos B0 from the
  // centre; the north pole faces the observer for B0 > 0.
  const PagePoint NorthPole = AtPositionAngle(G, G.SinP, G.CosP, R * G.CosB0);
  const PagePoint SouthPole = AtPositionAngle(G, SinSouth, CosSouth, R * G.CosB0);
  AppendPoleMarker(Out, "north-pole", NorthPole, B0 >= 0.0L);
  AppendPoleMarker(Out, "south-pole", SouthPole, B0 <= 0.0L);

  // Labels inside the disc, with a white halo over the grid lines.
  Out += "<g font-family=\"sans-serif\" fill=\"";
  Out += AxisColour;
  Out += "\" font-weight=\"bold\" stroke=\"#fff\" stroke-width=\"0.6\" paint-order=\"stroke\"";
  Out += " font-size=\"";
  Out += ShortNumber(PoleLetterSize, 3);
  Out += "\">\n";
  // The letters N and S on the axis inside their poles, to its left.
  const long double LetterBase = 0.36L * PoleLetterSize;
  const PagePoint NorthLetter = AtPositionAngle(G, G.SinP, G.CosP, R * G.CosB0 - PoleLetterInset);
  const PagePoint SouthLetter =
      AtPositionAngle(G, SinSouth, CosSouth, R * G.CosB0 - PoleLetterInset);
  AppendText(Out, {NorthLetter.X - LabelGap, NorthLetter.Y + LetterBase}, "end", "N");
  AppendText(Out, {SouthLetter.X - LabelGap, SouthLetter.Y + LetterBase}, "end", "S");
  Out += "</g>\n";

  // Celestial north, east, south and west: ticks on the limb, letters
  // beyond.  Their boxes, and those of the axis' ends beyond the limb, are
  // kept free of grid labels.
  struct Direction {
    long double SinPA, CosPA;
    const char* Letter;
  };
  const Direction Compass[] = {
      {0.0L, 1.0L, "N"}, {1.0L, 0.0L, "E"}, {0.0L, -1.0L, "S"}, {-1.0L, 0.0L, "W"}};
  std::vector<Box> Taken;
  Taken.push_back(AroundSegment(AtPositionAngle(G, G.SinP, G.CosP, R),
                                AtPositionAngle(G, G.SinP, G.CosP, R + AxisOverhang), LabelGap));
  Taken.push_back(AroundSegment(AtPositionAngle(G, SinSouth, CosSouth, R),
                                AtPositionAngle(G, SinSouth, CosSouth, R + AxisOverhang),
                                LabelGap));
  Out += "<g stroke=\"#000\" stroke-width=\"0.3\">\n";
  for (const Direction& D : Compass) {
    const PagePoint From = AtPositionAngle(G, D.SinPA, D.CosPA, R + TickStart);
    const PagePoint To = AtPositionAngle(G, D.SinPA, D.CosPA, R + TickEnd);
    AppendLine(Out, nullptr, From, To);
    Taken.push_back(AroundSegment(From, To, LabelGap));
  }
  Out += "</g>\n";
  Out += "<g font-family=\"sans-serif\" font-weight=\"bold\" fill=\"#000\" font-size=\"";
  Out += ShortNumber(CompassSize, 3);
  Out += "\">\n";
  for (const Direction& D : Compass) {
    const PagePoint At = AtPositionAngle(G, D.SinPA, D.CosPA, R + CompassDistance);
    AppendText(Out, {At.X, At.Y + 0.36L * CompassSize}, "middle", D.Letter);
    const long double Half = 0.4L * CompassSize;
    Taken.push_back({At.X - Half, At.Y - Half, At.X + Half, At.Y + Half});
  }
  Out += "</g>\n";

  // Grid labels, with a white halo over the grid lines.
  Out += "<g font-family=\"sans-serif\" fill=\"#000\" stroke=\"#fff\" stroke-width=\"0.5\" "
         "paint-order=\"stroke\" font-size=\"";
  Out += ShortNumber(LabelSize, 3);
  Out += "\">\n";
  const long double L0Degrees = TableDegrees(static_cast<long double>(Axis.L0));
  AppendLatitudeLabels(Out, G, Grid);
  AppendLongitudeLabels(Out, G, Grid, L0Degrees, Meridians, Taken);
  Out += "</g>\n";

  // The caption.
  Out += "<g font-family=\"sans-serif\" fill=\"#000\">\n";
  std::string Values = "P = " + DegreesText(P, 3) + "    B0 = " + DegreesText(B0, 3) +
                       "    L0 = " + LongitudeText(Axis.L0, 3) + "    Carrington rotation ";
  WriteFixed(Values, Rotation, 0, 4);
  const std::string GridText = std::to_string(Grid);
  const std::string Orientation =
      Options.Mirror ? "Mirror image: celestial north up, east right, for projection screens "
                       "and star diagonals."
                     : "As seen in the sky: celestial north up, east left.";
  AppendCaptionLine(Out, CaptionTop, "4.5", true, "The Sun at " + Escaped + " (UT)");
  AppendCaptionLine(Out, CaptionTop + 7.0L, "3.5", false, Values);
  AppendCaptionLine(Out, CaptionTop + 13.0L, "3", false, Orientation);
  AppendCaptionLine(Out, CaptionTop + 18.0L, "3", false,
                    "Parallels and meridians every " + GridText +
                        "&#176;: heliographic latitude along the central meridian,");
  AppendCaptionLine(Out, CaptionTop + 23.0L, "3", false,
                    "Carrington longitude of each meridian at the equator or at the limb.");
  AppendCaptionLine(Out, CaptionTop + 28.0L, "3", false,
                    "Print at 100 % (actual size, no fitting to the page): the disc is " +
                        ShortNumber(static_cast<long double>(Options.Diameter), 3) +
                        " mm across.");
  AppendCaptionLine(Out, CaptionTop + 33.0L, "3", false, AccuracyNote);
  Out += "</g>\n";
  Out += "</svg>\n";
  return Out;
}
