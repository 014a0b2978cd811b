// The printable oriented solar disc.  The page is laid out first, as named
// geometry in millimetres with every point in absolute page coordinates,
// and then written as plain SVG text; the curves are polylines computed in
// extended precision and written with three decimals (1 micrometre).
//
// This file writes the page; the layout is LayOutDisc (disc_layout.cpp),
// the projection and the grid's curves are in disc_projection.cpp, the
// texts' widths and escaping in disc_text.cpp, and the caption and the form
// in disc_caption.cpp.

#include "disc_internal.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/number_text.h"

using namespace sunpole;

namespace {

// Strokes of the grid, mm, and the colour of the axis and its poles.
constexpr long double GridStroke = 0.15L;
constexpr const char* AxisColour = "#c00000";
// Head of the rotation arrow: length of its barbs, mm.
constexpr long double ArrowHead = 2.2L;
// Colour of the marks' dots and labels.
constexpr const char* MarkColour = "#0047ab";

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
void AppendAxis(std::string& Out, const PageGeometry& G) {
  Out += "<g stroke=\"" + std::string(AxisColour) + "\"";
  AppendAttribute(Out, "stroke-width", AxisStroke);
  Out += ">\n";
  const long double Reach = G.LimbRadius + AxisOverhang;
  AppendLine(Out, "axis", AtPositionAngle(G, G.P, Reach), AtPositionAngle(G, SouthOf(G.P), Reach));
  Out += "</g>\n";
}

// The celestial east-west line through the centre, limb to limb.
void AppendDriftLine(std::string& Out, const PageGeometry& G) {
  Out += "<g stroke=\"#8c8c8c\" stroke-width=\"0.2\" stroke-dasharray=\"2 1.5\">\n";
  AppendLine(Out, "drift-line", {G.CentreX - G.LimbRadius, G.CentreY},
             {G.CentreX + G.LimbRadius, G.CentreY});
  Out += "</g>\n";
}

// The grid: visible arcs only, each one ending on the limb; the equator
// and the central meridian heavier, on top.
void AppendGrid(std::string& Out, const PageGeometry& G, const DiscOptions& Options,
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

void AppendLimb(std::string& Out, const PageGeometry& G) {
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
void AppendPoles(std::string& Out, const PageGeometry& G) {
  const SpherePoint North = PoleOnPage(G, true), South = PoleOnPage(G, false);
  AppendPoleMarker(Out, "north-pole", North.At, North.Visible);
  AppendPoleMarker(Out, "south-pole", South.At, South.Visible);
}

void AppendCompassTicks(std::string& Out, const PageGeometry& G) {
  Out += "<g stroke=\"#000\"";
  AppendAttribute(Out, "stroke-width", TickStroke);
  Out += ">\n";
  for (const CompassPoint& D : Compass) {
    AppendLine(Out, "", AtPositionAngle(G, D.PA, G.LimbRadius + TickStart),
               AtPositionAngle(G, D.PA, G.LimbRadius + TickEnd));
  }
  Out += "</g>\n";
}

// The form's rules and the group table's lines, and its boxes.
void AppendForm(std::string& Out, const DiscLayout& Layout) {
  Out += "<g stroke=\"#000\" stroke-width=\"0.2\">\n";
  for (const DiscSegment& S : Layout.Rules) AppendLine(Out, S.Id, {S.X1, S.Y1}, {S.X2, S.Y2});
  Out += "</g>\n";
  Out += "<g fill=\"none\" stroke=\"#000\" stroke-width=\"0.25\">\n";
  for (const DiscRect& R : Layout.Boxes) {
    Out += "<rect";
    if (!R.Id.empty()) Out += " id=\"" + R.Id + "\"";
    AppendAttribute(Out, "x", R.X);
    AppendAttribute(Out, "y", R.Y);
    AppendAttribute(Out, "width", R.Width);
    AppendAttribute(Out, "height", R.Height);
    Out += "/>\n";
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
void AppendRotationArrow(std::string& Out, const PageGeometry& G) {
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

// The dots of the visible marks, over the grid, ringed in white so that
// they stand out on its lines; their labels with a white halo.
void AppendMarks(std::string& Out, const DiscLayout& Layout) {
  bool Any = false;
  for (const DiscMarkPlace& At : Layout.Marks) Any = Any || At.Visible;
  if (!Any) return;
  if (!Layout.Leaders.empty()) {
    Out += "<g stroke=\"" + std::string(MarkColour) + "\" stroke-width=\"0.2\">\n";
    for (const DiscSegment& S : Layout.Leaders) AppendLine(Out, S.Id, {S.X1, S.Y1}, {S.X2, S.Y2});
    Out += "</g>\n";
  }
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

std::string DiscSvg(JulianDate JD, const std::string& InstantText, const DiscOptions& Options) {
  const DiscPage Page = LayOutPage(JD, InstantText, Options);
  const DiscLayout& Layout = Page.Layout;
  const PageGeometry& G = Page.G;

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
  AppendDriftLine(Out, G);
  AppendGrid(Out, G, Options, Page.Meridians);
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
  if (!Options.Overlay) AppendForm(Out, Layout);
  AppendScaleBar(Out);
  if (!Options.Overlay) AppendRotationArrow(Out, G);
  Out += "</svg>\n";
  return Out;
}
