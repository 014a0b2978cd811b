// The projection of the printable disc: the sphere of the Sun on the page,
// the visible arcs of the grid's parallels and meridians, and the places of
// the marks.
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

#include "disc_internal.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "measurement/table.h"
#include "sunpole/extended_trig.h"
#include "sunpole/heliographic.h"

using namespace sunpole;

namespace {

// Disc centre on the page: in the middle of its width; the disc's top
// this far below the page's top, so that the largest disc's compass
// letter N reaches the top margin, and the caption and form stand below.
constexpr long double DiscCentreX = 105.0L;
constexpr long double DiscTop = 20.0L;

// Step of the curves' parameter between two vertices: 1 degree, at most
// 4 micrometres from the true curve on the largest disc.
constexpr int32_t StepsPerTurn = 360;
// Halvings that place a curve's end on the limb: far below a micrometre.
constexpr int32_t LimbHalvings = 64;

// Sine and cosine of D degrees, 0 <= D < 360, exact at the multiples of 90.
SinCos OfWholeDegrees(int32_t D) {
  if (D == 0) return {0.0L, 1.0L};
  if (D == 90) return {1.0L, 0.0L};
  if (D == 180) return {0.0L, -1.0L};
  if (D == 270) return {-1.0L, 0.0L};
  return OfRadians(static_cast<long double>(D) * Degree);
}

}  // namespace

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

SinCos OfRadians(long double X) {
  SinCos Of;
  SineCosine(X, Of.Sin, Of.Cos);
  return Of;
}

PagePoint FromDisc(const PageGeometry& G, long double X, long double Y) {
  const long double West = X * G.P.Cos - Y * G.P.Sin;
  const long double North = X * G.P.Sin + Y * G.P.Cos;
  return {G.CentreX + G.WestSign * G.LimbRadius * West, G.CentreY - G.LimbRadius * North};
}

SpherePoint ProjectOnPage(const PageGeometry& G, SinCos Lat, SinCos Lon) {
  const long double X = Lat.Cos * Lon.Sin;
  const long double Y = Lat.Sin * G.B0.Cos - Lat.Cos * Lon.Cos * G.B0.Sin;
  const long double Z = Lat.Sin * G.B0.Sin + Lat.Cos * Lon.Cos * G.B0.Cos;
  if (G.Sky.Projection == DiscProjection::Perspective) {
    const long double Scale = 1.0L / ((G.Sky.Distance - Z) * G.Sky.TanRadius);
    return {FromDisc(G, X * Scale, Y * Scale), Z >= G.Sky.LimbMu};
  }
  return {FromDisc(G, X, Y), Z >= G.Sky.LimbMu};
}

SpherePoint PoleOnPage(const PageGeometry& G, bool North) {
  return ProjectOnPage(G, OfDegrees(North ? 90 : -90), OfDegrees(0));
}

long double PoleDistance(const PageGeometry& G, bool North) {
  const PagePoint At = PoleOnPage(G, North).At;
  return std::hypot(At.X - G.CentreX, At.Y - G.CentreY);
}

PagePoint AtPositionAngle(const PageGeometry& G, SinCos PA, long double Distance) {
  return {G.CentreX - G.WestSign * PA.Sin * Distance, G.CentreY - PA.Cos * Distance};
}

SinCos SouthOf(SinCos PA) { return {-PA.Sin, -PA.Cos}; }

long double DiscCentreYOf(const DiscOptions& Options) {
  return DiscTop + static_cast<long double>(Options.Diameter) / 2.0L;
}

PageGeometry GeometryOf(const sunpole::DiscGeometry& Sky, const DiscOptions& Options) {
  PageGeometry G;
  G.CentreX = DiscCentreX;
  G.CentreY = DiscCentreYOf(Options);
  G.LimbRadius = static_cast<long double>(Options.Diameter) / 2.0L;
  G.B0 = {Sky.SinB0, Sky.CosB0};
  G.P = {Sky.SinP, Sky.CosP};
  G.WestSign = Options.Mirror ? -1.0L : 1.0L;
  G.Sky = Sky;
  return G;
}

// ---------------------------------------------------------------------------
// Curves of the grid.

namespace {

SpherePoint CurvePoint(const PageGeometry& G, const CurveOf& C, long double Degrees, bool Whole) {
  const SinCos Fixed = C.Fixed;
  const SinCos Running = Whole ? OfDegrees(static_cast<int32_t>(Degrees)) : OfRadians(Degrees * Degree);
  return C.Parallel ? ProjectOnPage(G, Fixed, Running) : ProjectOnPage(G, Running, Fixed);
}

// The end on the limb between a visible and a hidden parameter value,
// degrees, found by halving: the last visible point.  Halvings: at most
// this many (LimbHalvings reaches the last bit of extended).
PagePoint LimbBetween(const PageGeometry& G, const CurveOf& C, long double Visible,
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

}  // namespace

Curve VisibleCurve(const PageGeometry& G, const CurveOf& C) {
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

CurveOf Meridian(int32_t Longitude) {
  return {false, static_cast<long double>(Longitude) * Degree, Longitude, true,
          OfDegrees(Longitude)};
}

namespace {

// The meridian at a longitude west of the central meridian, radians.
CurveOf MeridianAt(long double Radians) { return {false, Radians, 0, false, OfRadians(Radians)}; }

}  // namespace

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

bool MeridianLimbEnd(const PageGeometry& G, const CurveOf& C, PagePoint& End) {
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

// ---------------------------------------------------------------------------
// Marks: spots at their heliographic places.

namespace {

// Page point of a disc point of the library's frame: celestial west and
// north, units of the apparent radius.
PagePoint OnPage(const PageGeometry& G, long double West, long double North) {
  return {G.CentreX + G.WestSign * G.LimbRadius * West, G.CentreY - G.LimbRadius * North};
}

}  // namespace

std::vector<DiscMarkPlace> MarkPlaces(const PageGeometry& G, const DiscOptions& Options) {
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
