// The layout of the printable disc: where each text of the page stands.
// The caption and the form come first; then the compass letters, the marks'
// labels, the grid's labels and the pole letters are placed one by one,
// each clear of the lines, the marks and the texts already on the page.

#include "disc_internal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "sunpole/heliographic.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

namespace {

// Compass letters: centre beyond the limb, and size, mm.
constexpr long double CompassDistance = 6.5L;
constexpr long double CompassSize = 4.5L;
// Grid labels: font size, mm, on the largest discs and on the smallest;
// between them in proportion to the diameter.
constexpr long double LabelSizeLargest = 2.2L;
constexpr long double LabelSizeSmallest = 1.6L;
constexpr long double LabelSizeFullFrom = 150.0L;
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
  const PageGeometry* G;
  long double LabelSize;  // of the grid's labels, mm
  std::vector<Stroke> Strokes;
  std::vector<PagePoint> Marks;  // pole markers
  std::vector<PagePoint> Dots;   // the marks' dots, as large
  std::vector<Box> Texts;
  std::vector<std::pair<PagePoint, PagePoint>> Leaders;  // of the marks' labels
};

// The font size of the grid's labels for a disc of Diameter mm.
long double GridLabelSize(double Diameter) {
  const long double D = static_cast<long double>(Diameter);
  if (D >= LabelSizeFullFrom) return LabelSizeLargest;
  return LabelSizeSmallest + (LabelSizeLargest - LabelSizeSmallest) *
                                 (D - static_cast<long double>(DiscSmallestDiameter)) /
                                 (LabelSizeFullFrom - static_cast<long double>(DiscSmallestDiameter));
}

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
  const PageGeometry& G = *O.G;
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
  for (const std::vector<PagePoint>* Round : {&O.Marks, &O.Dots}) {
    for (const PagePoint& M : *Round) {
      const long double DX = Larger(B.Left - M.X, Larger(0.0L, M.X - B.Right));
      const long double DY = Larger(B.Top - M.Y, Larger(0.0L, M.Y - B.Bottom));
      if (Hypot(DX, DY) < PoleMarker + Clearance) return false;
    }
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

// A meridian's label: its distance east or west of the central meridian
// ("E30", "W30"), or its Carrington longitude followed by the degree sign
// and L, never a bare number that reads as a latitude.
std::string MeridianText(const DiscOptions& Options, int32_t Degrees) {
  if (Options.Meridians == DiscMeridians::Carrington) return std::to_string(Degrees) + "\xC2\xB0L";
  return (Degrees > 0 ? "W" : "E") + std::to_string(Degrees > 0 ? Degrees : -Degrees);
}

// The parallels within ParallelReach degrees of longitude of the central
// meridian, where their labels stand, at every whole degree; each one
// computed when first asked for.
struct ParallelsNearCentre {
  static constexpr int32_t ParallelReach = 20;
  const PageGeometry* G;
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
bool PlaceLatitudeLabel(Obstacles& O, std::vector<DiscText>& Texts, const PageGeometry& G,
                        ParallelsNearCentre& Near, int32_t Grid, int32_t Every, int32_t Latitude) {
  const long double Height = CapHeight * O.LabelSize;
  const long double Tan = G.WestSign * G.P.Sin / G.P.Cos;
  const SpherePoint On = ProjectOnPage(G, OfDegrees(Latitude), OfDegrees(0));
  if (!On.Visible) return false;
  const std::string Text = LatitudeText(Latitude);
  const long double Width = DiscTextWidth(Text, O.LabelSize, false);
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
      if (N.Visible && std::fabs(N.At.Y - On.At.Y) < 1.5L * Height + 2.0L * Clearance) return false;
    }
  }
  DiscText T =
      MakeText(DiscTextRole::Latitude, Text, On.At.X + ShiftX, Baseline, -1, O.LabelSize, false);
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

void PlaceLatitudeLabels(Obstacles& O, std::vector<DiscText>& Texts, const PageGeometry& G,
                         int32_t Grid) {
  const long double Height = CapHeight * O.LabelSize;
  // Where the parallels are closer on the page than two labels, every
  // other one is labelled.
  int32_t Every = Grid;
  const long double Spacing = std::fabs(ProjectOnPage(G, OfDegrees(Grid), OfDegrees(0)).At.Y -
                                        ProjectOnPage(G, OfDegrees(0), OfDegrees(0)).At.Y);
  if (Spacing < 2.0L * Height + 2.0L * Clearance) Every = 2 * Grid;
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
                                                    const PageGeometry& G,
                                                    const DiscOptions& Options,
                                                    const std::vector<GridMeridian>& Meridians,
                                                    bool (&EastWest)[2]) {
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
  const long double Height = CapHeight * O.LabelSize;
  const long double Lean = G.WestSign * G.P.Sin / G.P.Cos * (LabelGap + Height + Clearance);
  const long double ShiftX = LabelGap + (Lean > 0.0L ? Lean : 0.0L);
  const long double ShiftXLeft = LabelGap + (Lean < 0.0L ? -Lean : 0.0L);
  // Where the meridians are closer at the centre than the widest label
  // needs, every other one is labelled (and so on).
  const long double QuarterTurn = 90.0L * Degree;
  const long double Widest = Options.Meridians == DiscMeridians::Carrington
                                 ? DiscTextWidth("350\xC2\xB0L", O.LabelSize, false)
                                 : DiscTextWidth("W180", O.LabelSize, false);
  // The room between two crossings, across the page, takes the gap to
  // the label, the widest label, a nudge and the gap to the next meridian.
  const long double Need = ShiftX + Widest + 2.0L * LabelGap;
  const long double Across = 2.0L * LabelGap + Widest + NudgeStep;
  const PagePoint Crossing = ProjectOnPage(G, OfDegrees(0), OfDegrees(0)).At;
  int32_t Every = Options.Grid;
  while (Every < 90 &&
         (std::fabs(ProjectOnPage(G, OfDegrees(0), OfDegrees(Every)).At.X - G.CentreX) < Need ||
          std::fabs(ProjectOnPage(G, OfDegrees(0), OfDegrees(Every)).At.X - Crossing.X) < Across)) {
    Every *= 2;
  }
  std::vector<const GridMeridian*> Left;
  // The gaps between two crossings that hold a label, by the page X of
  // their left end: one label to a gap, so that each reads as its own.
  std::vector<long double> UsedGaps;
  // A side of the central meridian left without a label at that spacing
  // is tried again at every meridian of the grid on it.
  std::vector<const GridMeridian*> Labelled;
  for (int32_t Pass = 0; Pass < 2; ++Pass) {
  if (Pass == 1) {
    if (EastWest[0] && EastWest[1]) break;
    Every = Options.Grid;
  }
  for (const GridMeridian* M : Order) {
    if (M->Degrees % Every != 0) continue;
    if (Pass == 1 && (EastWest[M->West > 0.0L ? 1 : 0] ||
                      std::find(Labelled.begin(), Labelled.end(), M) != Labelled.end())) {
      continue;
    }
    if (!(std::fabs(M->West) < QuarterTurn)) {
      if (Pass == 0) Left.push_back(M);
      continue;
    }
    const SinCos Lon = M->Curve.IsWhole ? OfDegrees(M->Curve.WholeDegrees) : OfRadians(M->West);
    const SpherePoint On = ProjectOnPage(G, OfDegrees(0), Lon);
    const std::string Text = MeridianText(Options, M->Degrees);
    const long double Width = DiscTextWidth(Text, O.LabelSize, false);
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
                            Side > 0.0L ? -1 : 1, O.LabelSize, false);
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
        EastWest[M->West > 0.0L ? 1 : 0] = true;
        Labelled.push_back(M);
        Placed = true;
        break;
      }
    }
    if (Pass == 0 && !Placed) Left.push_back(M);
    if (Pass == 1 && Placed) Left.erase(std::remove(Left.begin(), Left.end(), M), Left.end());
  }
  }
  return Left;
}

// Meridian labels outside the limb at the meridian's end on it.
void PlaceLimbLabels(Obstacles& O, std::vector<DiscText>& Texts, const PageGeometry& G,
                     const DiscOptions& Options, const std::vector<const GridMeridian*>& Left) {
  const long double Height = CapHeight * O.LabelSize;
  for (const GridMeridian* M : Left) {
    PagePoint End;
    if (!MeridianLimbEnd(G, M->Curve, End)) continue;
    const long double UX = (End.X - G.CentreX) / G.LimbRadius;
    const long double UY = (End.Y - G.CentreY) / G.LimbRadius;
    const std::string Text = MeridianText(Options, M->Degrees);
    const long double Width = DiscTextWidth(Text, O.LabelSize, false);
    const long double Push = LimbStroke / 2.0L + Clearance + LabelGap + std::fabs(UX) * Width / 2.0L +
                             std::fabs(UY) * Height / 2.0L;
    const PagePoint Middle = {End.X + UX * Push, End.Y + UY * Push};
    DiscText T = MakeText(DiscTextRole::LimbLongitude, Text, Middle.X, Middle.Y + Height / 2.0L, 0,
                          O.LabelSize, false);
    T.Degrees = M->Degrees;
    PlaceNudged(O, Texts, T, UX * NudgeStep, UY * NudgeStep);
  }
}

// ---------------------------------------------------------------------------
// Compass and pole letters.

void PlaceCompass(Obstacles& O, std::vector<DiscText>& Texts, const PageGeometry& G) {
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

// The letters N and S on the axis inside their poles, to its left (or
// right, where the left has no room).
void PlacePoleLetters(Obstacles& O, std::vector<DiscText>& Texts, const PageGeometry& G) {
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

// ---------------------------------------------------------------------------
// Marks: their labels beside their dots, or set apart with a leader line,
// or their numbers, named in a legend under the caption.

// Whether the label of the mark at Own may stand in the box: inside the
// margins, clear of every text, pole marker, leader and dot, and farther
// from the other marks' dots.
constexpr long double OtherDotRoom = 2.0L;
// Beyond this many labelled marks facing the Earth, a label is tried only
// beside its dot: the search for leaders grows with the square of their
// number.
constexpr std::size_t MarksSearchedWide = 300;
bool MarkBoxFree(const Obstacles& O, const Box& B, PagePoint Own, bool Close = false) {
  if (B.Left < DiscPageMargin || B.Top < DiscPageMargin || B.Right > PageWidth - DiscPageMargin ||
      B.Bottom > PageHeight - DiscPageMargin) {
    return false;
  }
  const Box Near = Widened(B, Clearance);
  for (const Box& T : O.Texts) {
    if (Overlaps(Near, T)) return false;
  }
  for (const PagePoint& M : O.Marks) {
    if (ToBox(M, B) < MarkRadius + Clearance) return false;
  }
  // Another mark's dot keeps room round it for a leader of its own.
  for (const PagePoint& M : O.Dots) {
    const long double Keep =
        (M.X == Own.X && M.Y == Own.Y) || Close ? MarkRadius + Clearance : OtherDotRoom;
    if (ToBox(M, B) < Keep) return false;
  }
  for (const auto& L : O.Leaders) {
    if (SegmentMeetsBox(L.first, L.second, Near)) return false;
  }
  return true;
}

// Whether a leader from the dot Own to the point To keeps clear of every
// text and of the other dots and pole markers.
bool LeaderFree(const Obstacles& O, PagePoint From, PagePoint To, PagePoint Own, bool Crossing) {
  // No two leaders cross: the ends of each on either side of the other.
  const auto Side = [](PagePoint A, PagePoint B, PagePoint P) {
    return (B.X - A.X) * (P.Y - A.Y) - (B.Y - A.Y) * (P.X - A.X);
  };
  for (const auto& L : O.Leaders) {
    if (Crossing) break;
    if (Side(From, To, L.first) * Side(From, To, L.second) <= 0.0L &&
        Side(L.first, L.second, From) * Side(L.first, L.second, To) <= 0.0L) {
      return false;
    }
  }
  for (const Box& T : O.Texts) {
    if (SegmentMeetsBox(From, To, Widened(T, Clearance))) return false;
  }
  for (const std::vector<PagePoint>* Round : {&O.Marks, &O.Dots}) {
    if (Crossing && Round == &O.Dots) continue;
    for (const PagePoint& M : *Round) {
      if (M.X == Own.X && M.Y == Own.Y) continue;
      if (ToSegmentSquared(M, From, To) < (MarkRadius + Clearance) * (MarkRadius + Clearance)) {
        return false;
      }
    }
  }
  return true;
}

// The text Text for the mark at At: first beside its dot (right, left,
// above, below, then the corners), then set apart at growing distances in
// sixteen directions with a leader from the dot's edge to the label's box
// (when Wide).  Close: nearer to the other marks' dots, and the leader may
// cross another leader and pass under another dot.
// True when it found a place; the text is added to Texts and the leader,
// if any, to Leaders.
// A place that a mark's text may take: its box, and its leader from From
// to To, or none (From == To).
using MarkPlaceCheck = std::function<bool(const Box&, PagePoint, PagePoint)>;

bool PlaceMarkText(Obstacles& O, std::vector<DiscText>& Texts, std::vector<DiscSegment>& Leaders,
                   PagePoint At, const std::string& Text, const std::string& Id,
                   const std::string& LeaderId, bool Wide, bool Close = false,
                   const MarkPlaceCheck& Accept = nullptr) {
  const long double Size = DiscMarkLabelSize;
  const long double Width = DiscTextWidth(Text, Size, true);
  const long double Half = CapHeight * Size / 2.0L;
  const long double Gap = MarkRadius + LabelGap;
  // The text anchored at X on the baseline Y, its box then moved down by
  // Down, or so that its top (Edge > 0) or its bottom (Edge < 0) is at Y.
  const auto Make = [&](long double X, long double Y, int32_t Anchor, int32_t Edge) {
    DiscText T = MakeText(DiscTextRole::Mark, Text, X, Y, Anchor, Size, true);
    const long double Down = Edge > 0 ? Y - T.Top : Edge < 0 ? Y - T.Bottom : 0.0L;
    if (Down != 0.0L) T = MakeText(DiscTextRole::Mark, Text, X, Y + Down, Anchor, Size, true);
    T.Id = Id;
    return T;
  };
  // A box centred on (X, Y).
  const auto Try = [&](long double X, long double Y) {
    const DiscText Probe = Make(X, Y, 0, 0);
    const long double Drop = (Probe.Top + Probe.Bottom) / 2.0L - Y;
    DiscText T = MakeText(DiscTextRole::Mark, Text, X, Y - Drop, 0, Size, true);
    T.Id = Id;
    return T;
  };
  const DiscText Probe = Try(0.0L, 0.0L);
  const long double HalfWidth = Width / 2.0L, HalfHeight = (Probe.Bottom - Probe.Top) / 2.0L;
  // Beside the dot: right and left with the dot at the capitals' middle,
  // then above and below, then at the corners.
  const long double Corner = Gap * 0.7L;
  const DiscText Beside[] = {
      Make(At.X + Gap, At.Y + Half, -1, 0),
      Make(At.X - Gap, At.Y + Half, 1, 0),
      Make(At.X, At.Y - Gap, 0, -1),
      Make(At.X, At.Y + Gap, 0, 1),
      Make(At.X + Corner, At.Y - Corner, -1, -1),
      Make(At.X + Corner, At.Y + Corner, -1, 1),
      Make(At.X - Corner, At.Y - Corner, 1, -1),
      Make(At.X - Corner, At.Y + Corner, 1, 1),
  };
  for (const DiscText& T : Beside) {
    if (MarkBoxFree(O, BoxOf(T), At, Close) && (!Accept || Accept(BoxOf(T), At, At))) {
      O.Texts.push_back(BoxOf(T));
      Texts.push_back(T);
      return true;
    }
  }
  if (!Wide) return false;
  for (const long double Reach : {3.0L, 5.0L, 8.0L, 12.0L, 17.0L, 24.0L, 32.0L, 42.0L, 55.0L}) {
    for (int32_t K = 0; K < 16; ++K) {
      // Right first, then alternately above and below, round to the left.
      const int32_t Step = (K + 1) / 2;
      const SinCos Way =
          OfRadians((K % 2 == 1 ? 1.0L : -1.0L) * static_cast<long double>(Step) * 22.5L * Degree);
      const long double UX = Way.Cos, UY = Way.Sin;
      const long double Out = Reach + std::fabs(UX) * HalfWidth + std::fabs(UY) * HalfHeight;
      const DiscText T = Try(At.X + UX * Out, At.Y + UY * Out);
      const Box B = BoxOf(T);
      if (!MarkBoxFree(O, B, At, Close)) continue;
      const PagePoint From = {At.X + UX * (MarkRadius + 0.2L), At.Y + UY * (MarkRadius + 0.2L)};
      const PagePoint To = {Larger(B.Left, Smaller(B.Right, At.X)), Larger(B.Top, Smaller(B.Bottom, At.Y))};
      // The leader's end just short of the box, so that it touches no text.
      const long double Length = Between(From, To);
      if (!(Length > Clearance * 2.0L)) continue;
      const PagePoint End = {To.X - (To.X - From.X) * Clearance / Length,
                             To.Y - (To.Y - From.Y) * Clearance / Length};
      if (!LeaderFree(O, From, End, At, Close)) continue;
      if (Accept && !Accept(B, From, End)) continue;
      O.Texts.push_back(B);
      Texts.push_back(T);
      Leaders.push_back({LeaderId, From.X, From.Y, End.X, End.Y});
      O.Leaders.push_back({From, End});
      return true;
    }
  }
  return false;
}

// The label of each visible mark, bold, beside its dot where there is
// room, else at the end of a leader; where neither has room, the mark's
// number in its place and the label in the legend.  Returns the legend's
// entries, "3 AR 12734 f".
bool PlaceMarkTextOverGrid(Obstacles& O, DiscLayout& Layout, const DiscOptions& Options,
                           PagePoint At, const std::string& Text, const std::string& Id,
                           const std::string& LeaderId);

std::vector<std::string> PlaceMarkLabels(Obstacles& O, DiscLayout& Layout,
                                         const DiscOptions& Options) {
  // The most crowded marks first, those with the most dots near them and
  // the nearest, so that a mark among others finds its place before its
  // neighbours' labels close it in; at equal crowding in their order.
  constexpr long double Crowd = 6.0L;
  std::vector<std::pair<long double, std::size_t>> Crowded;
  for (std::size_t I = 0; I < Layout.Marks.size(); ++I) {
    const DiscMarkPlace& At = Layout.Marks[I];
    if (!At.Visible || Options.Marks[I].Label.empty()) continue;
    long double Near = 0.0L;
    if (Layout.Marks.size() <= MarksSearchedWide) {
      for (const PagePoint& D : O.Dots) Near += Larger(0.0L, Crowd - Between(D, {At.X, At.Y}));
    }
    Crowded.push_back({-Near, I});
  }
  std::stable_sort(Crowded.begin(), Crowded.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  const bool Wide = Crowded.size() <= MarksSearchedWide;
  // A mark left without its label or its number is placed first in the
  // next round, a few rounds at most.
  const Obstacles Before = O;
  const std::vector<DiscText> TextsBefore = Layout.Texts;
  std::vector<std::size_t> First;
  std::vector<std::pair<std::size_t, std::string>> Numbered;
  for (int32_t Round = 0; Round < (Wide ? 6 : 1); ++Round) {
    O = Before;
    Layout.Texts = TextsBefore;
    Layout.Leaders.clear();
    Numbered.clear();
    std::vector<std::size_t> Order = First;
    for (const auto& C : Crowded) {
      if (std::find(First.begin(), First.end(), C.second) == First.end()) Order.push_back(C.second);
    }
    std::vector<std::size_t> Lost;
    for (const std::size_t I : Order) {
      const DiscMarkPlace& At = Layout.Marks[I];
      const std::string& Label = Options.Marks[I].Label;
      const std::string Number = std::to_string(I + 1);
      const std::string Id = "mark-label-" + Number, LeaderId = "mark-leader-" + Number;
      if (PlaceMarkText(O, Layout.Texts, Layout.Leaders, {At.X, At.Y}, Label, Id, LeaderId, Wide)) {
        continue;
      }
      // The number, and where even it finds no room, the number closer to
      // the other dots, with a leader that may cross another leader.
      if (!PlaceMarkText(O, Layout.Texts, Layout.Leaders, {At.X, At.Y}, Number, Id, LeaderId, Wide) &&
          !PlaceMarkText(O, Layout.Texts, Layout.Leaders, {At.X, At.Y}, Number, Id, LeaderId, Wide,
                         true) &&
          !(Wide && PlaceMarkTextOverGrid(O, Layout, Options, {At.X, At.Y}, Number, Id, LeaderId))) {
        Lost.push_back(I);
      }
      Numbered.push_back({I, Number + " " + Label});
    }
    if (Lost.empty()) break;
    for (const std::size_t I : Lost) {
      if (std::find(First.begin(), First.end(), I) == First.end()) First.push_back(I);
    }
  }
  std::sort(Numbered.begin(), Numbered.end());
  std::vector<std::string> Legend;
  for (const auto& N : Numbered) Legend.push_back(N.second);
  return Legend;
}

// The legend of the marks shown by their numbers, from the baseline Y
// down in lines CaptionStep apart, at most LegendLines of them: "Marks by
// number: 3 AR 12734 f; 5 Group C."; where the lines would pass the
// caption's right edge, the last ones counted ("; and 2 more").  Returns
// the baseline of its last line.
constexpr std::size_t LegendLines = 3;

long double PlaceMarkLegend(std::vector<DiscText>& Texts, const std::vector<std::string>& Legend,
                            long double Y) {
  std::vector<std::string> Lines = {"Marks by number: "};
  std::size_t Shown = 0;
  for (; Shown < Legend.size(); ++Shown) {
    const bool Last = Shown + 1 == Legend.size();
    const std::string Entry = Legend[Shown] + (Last ? "." : ";");
    // Room for the count of the rest on the last line.
    const std::string Rest = Last ? "" : " and " + std::to_string(Legend.size() - Shown - 1) + " more.";
    std::string& Line = Lines.back();
    const std::string Joined = Line + (Line.back() == ' ' ? "" : " ") + Entry;
    const bool LastLine = Lines.size() == LegendLines;
    if (TextLeft + DiscTextWidth(Joined + (LastLine ? Rest : ""), NoteSize, false) <= TextRight) {
      Line = Joined;
      continue;
    }
    if (LastLine) break;
    Lines.push_back(Entry);
    if (TextLeft + DiscTextWidth(Entry + (Lines.size() == LegendLines ? Rest : ""), NoteSize, false) >
        TextRight) {
      Lines.back().clear();
      break;
    }
  }
  if (Shown < Legend.size()) {
    std::string& Line = Lines.back();
    if (!Line.empty() && Line.back() == ';') Line.pop_back();
    Line += (Line.empty() || Line.back() == ' ' ? "" : "; ") + std::string("and ") +
            std::to_string(Legend.size() - Shown) + " more.";
  }
  for (std::size_t K = 0; K < Lines.size(); ++K) {
    if (K > 0) Y += CaptionStep;
    DiscText T = MakeText(DiscTextRole::Caption, Lines[K], TextLeft, Y, -1, NoteSize, false);
    T.Id = K == 0 ? "marks-legend" : "marks-legend-" + std::to_string(K + 1);
    Texts.push_back(T);
  }
  return Y;
}

// The grid's labels and the pole letters, placed in O; false when the
// page lacks a label that every page keeps: the latitudes 0, one north and
// one south on the central meridian, and, from 100 mm up, a meridian's
// label on the equator east and west of it.
bool KeepsPromisedLabels(const std::vector<DiscText>& Texts, const DiscOptions& Options, double L0) {
  if (Options.Grid <= 0) return true;
  bool Zero = false, North = false, South = false, East = false, West = false;
  const long double L0Degrees = static_cast<long double>(L0) / Degree;
  for (const DiscText& T : Texts) {
    if (T.Role == DiscTextRole::Latitude) {
      Zero = Zero || T.Degrees == 0;
      North = North || T.Degrees > 0;
      South = South || T.Degrees < 0;
    }
    if (T.Role != DiscTextRole::Longitude) continue;
    long double Offset = static_cast<long double>(T.Degrees);
    if (Options.Meridians == DiscMeridians::Carrington) {
      Offset = std::fmod(Offset - L0Degrees, 360.0L);
      if (Offset > 180.0L) Offset -= 360.0L;
      if (Offset <= -180.0L) Offset += 360.0L;
    }
    West = West || Offset > 0.0L;
    East = East || Offset < 0.0L;
  }
  return Zero && North && South && (Options.Diameter < 100.0 || (East && West));
}

bool PlaceGridLabels(Obstacles& O, std::vector<DiscText>& Texts, const PageGeometry& G,
                     const DiscOptions& Options, double L0,
                     const std::vector<GridMeridian>& Meridians) {
  PlacePoleLetters(O, Texts, G);
  if (Options.Grid <= 0) return true;
  PlaceLatitudeLabels(O, Texts, G, Options.Grid);
  bool EastWest[2] = {false, false};
  PlaceLimbLabels(O, Texts, G, Options, PlaceEquatorLabels(O, Texts, G, Options, Meridians, EastWest));
  return KeepsPromisedLabels(Texts, Options, L0);
}

bool IsGridLabel(const DiscText& T) {
  return T.Role == DiscTextRole::Latitude || T.Role == DiscTextRole::Longitude ||
         T.Role == DiscTextRole::LimbLongitude;
}

bool SameBox(const Box& A, const DiscText& T) {
  return A.Left == T.Left && A.Top == T.Top && A.Right == T.Right && A.Bottom == T.Bottom;
}

// The mark's text where it finds no room otherwise: in the place of grid
// labels, those that its box or its leader would touch left out, as long
// as the page keeps the labels that every page keeps.
bool PlaceMarkTextOverGrid(Obstacles& O, DiscLayout& Layout, const DiscOptions& Options,
                           PagePoint At, const std::string& Text, const std::string& Id,
                           const std::string& LeaderId) {
  Obstacles Thin = O;
  Thin.Texts.clear();
  for (const Box& B : O.Texts) {
    bool Grid = false;
    for (const DiscText& T : Layout.Texts) Grid = Grid || (IsGridLabel(T) && SameBox(B, T));
    if (!Grid) Thin.Texts.push_back(B);
  }
  // The grid labels that the place would touch.
  const auto Touched = [&Layout](const Box& B, PagePoint From, PagePoint To) {
    std::vector<std::size_t> Hit;
    for (std::size_t K = 0; K < Layout.Texts.size(); ++K) {
      const DiscText& T = Layout.Texts[K];
      if (!IsGridLabel(T)) continue;
      const Box Near = Widened(BoxOf(T), Clearance);
      if (Overlaps(Near, B) ||
          ((From.X != To.X || From.Y != To.Y) && SegmentMeetsBox(From, To, Near))) {
        Hit.push_back(K);
      }
    }
    return Hit;
  };
  const auto Without = [&Layout](const std::vector<std::size_t>& Hit) {
    std::vector<DiscText> Kept;
    for (std::size_t K = 0; K < Layout.Texts.size(); ++K) {
      if (std::find(Hit.begin(), Hit.end(), K) == Hit.end()) Kept.push_back(Layout.Texts[K]);
    }
    return Kept;
  };
  std::vector<std::size_t> Removed;
  const MarkPlaceCheck Accept = [&](const Box& B, PagePoint From, PagePoint To) {
    Removed = Touched(B, From, To);
    return KeepsPromisedLabels(Without(Removed), Options, Layout.L0);
  };
  std::vector<DiscText> Placed;
  if (!PlaceMarkText(Thin, Placed, Layout.Leaders, At, Text, Id, LeaderId, true, true, Accept)) {
    return false;
  }
  // The grid labels left are obstacles again.
  for (std::size_t K = 0; K < Layout.Texts.size(); ++K) {
    if (IsGridLabel(Layout.Texts[K]) &&
        std::find(Removed.begin(), Removed.end(), K) == Removed.end()) {
      Thin.Texts.push_back(BoxOf(Layout.Texts[K]));
    }
  }
  Layout.Texts = Without(Removed);
  Layout.Texts.insert(Layout.Texts.end(), Placed.begin(), Placed.end());
  O = std::move(Thin);
  return true;
}

}  // namespace

DiscPage LayOutPage(JulianDate JD, const std::string& InstantText, const DiscOptions& Options) {
  DiscPage Page;
  DiscLayout& Layout = Page.Layout;
  Layout.Geometry = DiscGeometryAt(JD, Options.Projection);
  const AxisOrientation& Axis = Layout.Geometry.Axis;
  Layout.P = Axis.P;
  Layout.B0 = Axis.B0;
  Layout.L0 = Axis.L0;
  Layout.Rotation = CarringtonRotationOf(JD, Axis);
  Page.G = GeometryOf(Layout.Geometry, Options);
  const PageGeometry& G = Page.G;
  Page.Meridians = GridMeridians(Options, Axis.L0);
  Layout.CentreX = G.CentreX;
  Layout.CentreY = G.CentreY;
  Layout.LimbRadius = G.LimbRadius;
  Layout.Marks = MarkPlaces(G, Options);

  // The disc's texts first, kept above the caption; then the caption, the
  // lines that name marks, and the form below.
  std::vector<DiscText>& Texts = Layout.Texts;
  const long double Top = CaptionTop(Options);
  Obstacles O;
  O.G = &G;
  O.LabelSize = GridLabelSize(Options.Diameter);
  // Nothing of the disc below the capitals of the caption's title (4.5 mm).
  O.Texts.push_back({0.0L, Top - CapHeight * 4.5L - Clearance, PageWidth, PageHeight});
  PlaceScaleBar(Texts, Options);
  for (const DiscText& T : Texts) O.Texts.push_back(BoxOf(T));
  const long double Reach = G.LimbRadius + AxisOverhang;
  AddStrokes(O, {AtPositionAngle(G, G.P, Reach), AtPositionAngle(G, SouthOf(G.P), Reach)}, false,
             AxisStroke);
  O.Marks.push_back(PoleOnPage(G, true).At);
  O.Marks.push_back(PoleOnPage(G, false).At);
  PlaceCompass(O, Texts, G);
  for (const DiscMarkPlace& At : Layout.Marks) {
    if (At.Visible) O.Dots.push_back({At.X, At.Y});
  }
  if (Options.Grid > 0) {
    const Curve Equator = VisibleCurve(G, Parallel(0));
    const Curve Central = VisibleCurve(G, Meridian(0));
    AddStrokes(O, Equator.Points, Equator.Closed, HeavyStroke);
    AddStrokes(O, Central.Points, false, HeavyStroke);
  }
  // The grid's labels keep clear of the dots; where that would lose a
  // label that every page keeps, they are laid out as on a page without
  // marks, and a dot may stand on one.
  {
    Obstacles Trial = O;
    std::vector<DiscText> TrialTexts = Texts;
    if (!PlaceGridLabels(Trial, TrialTexts, G, Options, Axis.L0, Page.Meridians) && !O.Dots.empty()) {
      Trial = O;
      Trial.Dots.clear();
      TrialTexts = Texts;
      PlaceGridLabels(Trial, TrialTexts, G, Options, Axis.L0, Page.Meridians);
      Trial.Dots = O.Dots;
    }
    O = std::move(Trial);
    Texts = std::move(TrialTexts);
  }
  const std::vector<std::string> Legend = PlaceMarkLabels(O, Layout, Options);

  long double Y = PlaceCaption(Texts, JD, InstantText, Options, Axis, Layout.Rotation);
  if (PlaceHiddenMarks(Texts, Options, Layout.Marks, Y + CaptionStep)) Y += CaptionStep;
  if (!Legend.empty()) Y = PlaceMarkLegend(Texts, Legend, Y + CaptionStep);
  if (!Options.Overlay) PlaceForm(Layout, Options, Y + 6.5L);
  return Page;
}

DiscLayout LayOutDisc(JulianDate JD, const std::string& InstantText, const DiscOptions& Options) {
  return LayOutPage(JD, InstantText, Options).Layout;
}
