#include "disc/disc.h"

#include <gtest/gtest.h>

#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"
#include "measurement/marks.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace sunpole;

namespace {

// ---------------------------------------------------------------------------
// Reading the page: elements found by their id, their attributes, the
// points of a path.

struct Element {
  bool Found = false;
  std::string Tag;
  std::map<std::string, std::string> Attributes;
  std::string Content;  // text up to the next '<' (the text of a <text>)
};

// Parses the start tag that begins at Open (the '<').
Element ParseElementAt(const std::string& Svg, std::string::size_type Open) {
  Element E;
  const std::string::size_type Close = Svg.find('>', Open);
  if (Close == std::string::npos) return E;
  const std::string Tag = Svg.substr(Open + 1, Close - Open - 1);
  std::string::size_type I = Tag.find_first_of(" /");
  E.Tag = Tag.substr(0, I);
  while (I != std::string::npos && I < Tag.size()) {
    const std::string::size_type Eq = Tag.find("=\"", I);
    if (Eq == std::string::npos) break;
    const std::string::size_type NameStart = Tag.find_last_of(' ', Eq) + 1;
    const std::string::size_type ValueEnd = Tag.find('"', Eq + 2);
    if (ValueEnd == std::string::npos) break;
    E.Attributes[Tag.substr(NameStart, Eq - NameStart)] = Tag.substr(Eq + 2, ValueEnd - Eq - 2);
    I = ValueEnd + 1;
  }
  const std::string::size_type Next = Svg.find('<', Close);
  E.Content = Svg.substr(Close + 1, Next == std::string::npos ? 0 : Next - Close - 1);
  E.Found = true;
  return E;
}

// The one element with id="Id"; not Found when there is none or more than one.
Element ElementById(const std::string& Svg, const std::string& Id) {
  const std::string Key = " id=\"" + Id + "\"";
  const std::string::size_type At = Svg.find(Key);
  if (At == std::string::npos || Svg.find(Key, At + 1) != std::string::npos) return Element();
  return ParseElementAt(Svg, Svg.rfind('<', At));
}

// Every element with the given tag.
std::vector<Element> ElementsByTag(const std::string& Svg, const std::string& Tag) {
  std::vector<Element> All;
  const std::string Key = "<" + Tag;
  for (std::string::size_type At = Svg.find(Key); At != std::string::npos;
       At = Svg.find(Key, At + 1)) {
    const Element E = ParseElementAt(Svg, At);
    if (E.Tag == Tag) All.push_back(E);
  }
  return All;
}

double Attribute(const Element& E, const std::string& Name) {
  const auto It = E.Attributes.find(Name);
  if (It == E.Attributes.end()) {
    ADD_FAILURE() << "no attribute " << Name;
    return std::nan("");
  }
  return std::strtod(It->second.c_str(), nullptr);
}

struct Point {
  double X, Y;
};

double Length(double X, double Y) { return std::sqrt(X * X + Y * Y); }

double Distance(Point A, Point B) { return Length(A.X - B.X, A.Y - B.Y); }

// X with one decimal, as the page writes a mark's coordinates.
std::string Fixed1(double X) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%.1f", X);
  return Text;
}

// The vertices of a path made of M, L and Z commands with absolute
// coordinates.
std::vector<Point> PathPoints(const std::string& D) {
  std::vector<double> Numbers;
  const char* C = D.c_str();
  while (*C != '\0') {
    if (*C == 'M' || *C == 'L' || *C == 'Z' || *C == ' ') {
      ++C;
      continue;
    }
    char* End = nullptr;
    Numbers.push_back(std::strtod(C, &End));
    if (End == C) {
      ADD_FAILURE() << "unexpected text in path: " << C;
      break;
    }
    C = End;
  }
  std::vector<Point> Points;
  for (std::size_t I = 0; I + 1 < Numbers.size(); I += 2) Points.push_back({Numbers[I], Numbers[I + 1]});
  EXPECT_EQ(Numbers.size() % 2, 0u);
  return Points;
}

// The point where two polylines cross (the first found); Found is false
// when they do not.
bool Crossing(const std::vector<Point>& A, const std::vector<Point>& B, Point& At) {
  for (std::size_t I = 0; I + 1 < A.size(); ++I) {
    for (std::size_t J = 0; J + 1 < B.size(); ++J) {
      const double RX = A[I + 1].X - A[I].X, RY = A[I + 1].Y - A[I].Y;
      const double SX = B[J + 1].X - B[J].X, SY = B[J + 1].Y - B[J].Y;
      const double Den = RX * SY - RY * SX;
      if (Den == 0.0) continue;
      const double QX = B[J].X - A[I].X, QY = B[J].Y - A[I].Y;
      const double T = (QX * SY - QY * SX) / Den;
      const double U = (QX * RY - QY * RX) / Den;
      if (T >= 0.0 && T <= 1.0 && U >= 0.0 && U <= 1.0) {
        At = {A[I].X + T * RX, A[I].Y + T * RY};
        return true;
      }
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// The projection, computed here on its own with rotation matrices.
//
// Heliographic frame: x towards latitude 0 on the central meridian, y
// towards 90 degrees west of it, z towards the north pole.  The observer
// lies at latitude B0 on the central meridian.  The sky frame has the rows
// west (the y axis), the disc's up (the pole's direction projected on the
// sky) and the direction towards the observer; turning it about the line of
// sight by P puts the pole at position angle P (from north towards east).
// On the page west is right (left when mirrored) and north up.
//
// Two projections of the sky frame onto the page.  Orthographic: the
// observer at infinity, the first two coordinates kept, the hemisphere
// Z > 0 seen.  Perspective: the observer at (0, 0, D), D solar radii; the
// line from the observer through the point meets the plane of the sky
// (Z = 0) at D / (D - Z) times its first two coordinates, the rays that
// graze the sphere meet it on the circle of radius D / sqrt(D^2 - 1), and
// the page is scaled so that this circle is the limb; a point is seen when
// the observer is above its tangent plane, Z > 1 / D.

struct Vec3 {
  double X, Y, Z;
};
struct Mat3 {
  double M[3][3];
};

Vec3 Apply(const Mat3& A, Vec3 V) {
  return {A.M[0][0] * V.X + A.M[0][1] * V.Y + A.M[0][2] * V.Z,
          A.M[1][0] * V.X + A.M[1][1] * V.Y + A.M[1][2] * V.Z,
          A.M[2][0] * V.X + A.M[2][1] * V.Y + A.M[2][2] * V.Z};
}

Mat3 Multiply(const Mat3& A, const Mat3& B) {
  Mat3 C{};
  for (int I = 0; I < 3; ++I)
    for (int J = 0; J < 3; ++J)
      for (int K = 0; K < 3; ++K) C.M[I][J] += A.M[I][K] * B.M[K][J];
  return C;
}

Mat3 Transposed(const Mat3& A) {
  Mat3 T{};
  for (int I = 0; I < 3; ++I)
    for (int J = 0; J < 3; ++J) T.M[I][J] = A.M[J][I];
  return T;
}

double Dot(Vec3 A, Vec3 B) { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }

constexpr double DegreeD = 3.14159265358979323846 / 180.0;

Vec3 Heliographic(double LatDeg, double LonWestDeg) {
  const double B = LatDeg * DegreeD, W = LonWestDeg * DegreeD;
  return {std::cos(B) * std::cos(W), std::cos(B) * std::sin(W), std::sin(B)};
}

constexpr double AtInfinity = HUGE_VAL;

struct Projection {
  Mat3 ToSky;  // heliographic to (celestial west, celestial north, towards observer)
  double CX, CY, R, Mirror;
  double D;  // the observer's distance, solar radii; AtInfinity: orthographic

  Projection(double B0, double P, double CentreX, double CentreY, double Radius, bool Mirrored,
             double Distance = AtInfinity)
      : ToSky(), CX(CentreX), CY(CentreY), R(Radius), Mirror(Mirrored ? -1.0 : 1.0), D(Distance) {
    const Vec3 Observer = {std::cos(B0), 0.0, std::sin(B0)};
    const Vec3 West = {0.0, 1.0, 0.0};
    // The north pole's direction with its part along the line of sight
    // taken away, normalised.
    const Vec3 Pole = {0.0, 0.0, 1.0};
    const double Along = Dot(Pole, Observer);
    Vec3 Up = {Pole.X - Along * Observer.X, Pole.Y - Along * Observer.Y,
               Pole.Z - Along * Observer.Z};
    const double Norm = std::sqrt(Dot(Up, Up));
    Up = {Up.X / Norm, Up.Y / Norm, Up.Z / Norm};
    const Mat3 Disc = {{{West.X, West.Y, West.Z},
                        {Up.X, Up.Y, Up.Z},
                        {Observer.X, Observer.Y, Observer.Z}}};
    const Mat3 Turn = {{{std::cos(P), -std::sin(P), 0.0},
                        {std::sin(P), std::cos(P), 0.0},
                        {0.0, 0.0, 1.0}}};
    ToSky = Multiply(Turn, Disc);
  }

  Vec3 Sky(Vec3 H) const { return Apply(ToSky, H); }

  bool Perspective() const { return D != AtInfinity; }

  // Z of the sky frame at the limb: 1 / D, 0 at infinity.
  double LimbZ() const { return 1.0 / D; }

  bool Visible(Vec3 H) const { return Sky(H).Z > LimbZ(); }

  Point Page(Vec3 H) const {
    const Vec3 S = Sky(H);
    const double K = Perspective() ? std::sqrt(D * D - 1.0) / (D - S.Z) : 1.0;
    return {CX + Mirror * R * K * S.X, CY - R * K * S.Y};
  }

  // The heliographic vector of a page point on the front of the disc: in
  // the perspective the nearer meeting of the sphere with the line from the
  // observer through the point of the plane of the sky.
  Vec3 Back(Point Pt) const {
    const double W = Mirror * (Pt.X - CX) / R, N = (CY - Pt.Y) / R;
    if (!Perspective()) {
      const double Z = std::sqrt(std::fmax(0.0, 1.0 - W * W - N * N));
      return Apply(Transposed(ToSky), {W, N, Z});
    }
    // (0, 0, D) + T (W Q, N Q, -D) on the unit sphere, Q = D / sqrt(D^2 - 1):
    // A T^2 - 2 D^2 T + D^2 - 1 = 0, A the squared length of the direction.
    const double Q = D / std::sqrt(D * D - 1.0);
    const Vec3 Dir = {W * Q, N * Q, -D};
    const double A = Dot(Dir, Dir);
    const double T = (D * D - std::sqrt(std::fmax(0.0, D * D * D * D - A * (D * D - 1.0)))) / A;
    return Apply(Transposed(ToSky), {T * Dir.X, T * Dir.Y, D + T * Dir.Z});
  }
};

// Position angle of a page point seen from the disc centre: from north
// towards east, east being left on the unmirrored page.
double PositionAngleOnPage(const Projection& Pr, Point Pt) {
  const double East = -Pr.Mirror * (Pt.X - Pr.CX);
  const double North = Pr.CY - Pt.Y;
  return std::atan2(East, North);
}

double AngleDifference(double A, double B) {
  double D = std::fmod(A - B, 2.0 * 3.14159265358979323846);
  if (D > 3.14159265358979323846) D -= 2.0 * 3.14159265358979323846;
  if (D < -3.14159265358979323846) D += 2.0 * 3.14159265358979323846;
  return D;
}

// Latitude, degrees, where the meridian LonWestDeg passes behind the limb:
// bisection on the sign of the line-of-sight component over the half of the
// meridian that starts on the visible side.
double LimbLatitude(const Projection& Pr, double LonWestDeg, bool SouthEnd) {
  double Lo = SouthEnd ? -90.0 : 0.0;
  double Hi = SouthEnd ? 0.0 : 90.0;
  const auto Seen = [&](double Lat) { return Pr.Visible(Heliographic(Lat, LonWestDeg)); };
  const bool LoVisible = Seen(Lo);
  for (int I = 0; I < 200; ++I) {
    const double Mid = 0.5 * (Lo + Hi);
    if (Seen(Mid) == LoVisible) {
      Lo = Mid;
    } else {
      Hi = Mid;
    }
  }
  return 0.5 * (Lo + Hi);
}

// ---------------------------------------------------------------------------

// Coordinates are written with three decimals (0.0005 mm), and the curves
// are chords of at most 1 degree of their parameter (under 4 micrometres
// from the curve on the largest disc); the two together stay below these.
constexpr double Micrometres = 0.001;     // a written point, mm
constexpr double OnCurve = 0.005;         // a point found on two polylines, mm
constexpr double DirectionTol = 2e-4;     // a written point seen from the sphere, unit radius

struct DiscCase {
  const char* label;
  int32_t Year, Month, Day, Hour, Minute;
  double Diameter;
  int32_t Grid;
  int32_t SignB0, SignP;  // the signs this instant is chosen for
};

// clang-format off
constexpr DiscCase DiscCases[] = {
  //                               Y     M   D   h   m   mm     grid  B0  P
  {"FebruarySouthPoleWestTilt",   2019,  2,  3, 10, 30, 150.0,  10,   -1, -1},
  {"AprilLargestWestTilt",        2021,  4,  6,  0,  0, 170.0,   5,   -1, -1},
  {"JuneNorthPoleWestTilt",       2022,  6, 25, 12,  0, 120.5,  15,    1, -1},
  {"SeptemberNorthPoleEastTilt",  2023,  9,  8,  6,  0,  50.0,  30,    1,  1},
  {"DecemberSouthPoleEastTilt",   2024, 12, 20, 18,  0, 100.0,  10,   -1,  1},
  {"DecemberEquatorNearCentre",   2024, 12,  1,  0,  0, 150.0,   5,    1,  1},
};
// clang-format on

JulianDate JulianDateOfCase(const DiscCase& C) {
  return JulianDateAt(CalendarDate{C.Day, C.Month, C.Year}, C.Hour, C.Minute, 0.0L);
}

std::string InstantOfCase(const DiscCase& C) {
  char Text[32];
  std::snprintf(Text, sizeof Text, "%04d-%02d-%02dT%02d:%02d:00Z", C.Year, C.Month, C.Day, C.Hour,
                C.Minute);
  return Text;
}

class DiscGeometryTest : public testing::TestWithParam<DiscCase> {};

TEST_P(DiscGeometryTest, MatchesIndependentProjection) {
  const DiscCase& C = GetParam();
  const JulianDate JD = JulianDateOfCase(C);
  const AxisOrientation Axis = SolarOrientationAt(JD);
  ASSERT_EQ(Axis.B0 > 0.0 ? 1 : -1, C.SignB0) << "B0 " << Axis.B0;
  ASSERT_EQ(Axis.P > 0.0 ? 1 : -1, C.SignP) << "P " << Axis.P;
  const double R = C.Diameter / 2.0;

  // Each projection, as in the sky and mirrored.
  for (int32_t K = 0; K < 4; ++K) {
    const bool Mirror = K % 2 == 1;
    const DiscProjection Kind = K < 2 ? DiscProjection::Perspective : DiscProjection::Orthographic;
    SCOPED_TRACE(std::string(Mirror ? "mirrored" : "as in the sky") +
                 (Kind == DiscProjection::Perspective ? ", perspective" : ", orthographic"));
    DiscOptions Options;
    Options.Diameter = C.Diameter;
    Options.Grid = C.Grid;
    Options.Mirror = Mirror;
    Options.Projection = Kind;
    const std::string Svg = DiscSvg(JD, InstantOfCase(C), Options);
    // The Earth's distance in solar radii, 0.983 to 1.017 au of 215.03.
    const double D = Kind == DiscProjection::Perspective
                         ? static_cast<double>(DiscGeometryAt(JD, Kind).Distance)
                         : AtInfinity;
    if (Kind == DiscProjection::Perspective) {
      ASSERT_TRUE(D > 211.0 && D < 219.0) << D;
    }

    // The limb: radius from the diameter, centred across the page.
    const Element Limb = ElementById(Svg, "limb");
    ASSERT_TRUE(Limb.Found);
    EXPECT_EQ(Limb.Tag, "circle");
    EXPECT_NEAR(Attribute(Limb, "r"), R, Micrometres);
    EXPECT_NEAR(Attribute(Limb, "cx"), 105.0, Micrometres);  // the middle of 210 mm
    const double CX = Attribute(Limb, "cx"), CY = Attribute(Limb, "cy");
    EXPECT_GE(CY - R, 10.0);
    EXPECT_LE(CY + R, 297.0 - 60.0);  // room for the caption
    const Projection Pr(Axis.B0, Axis.P, CX, CY, R, Mirror, D);
    // The lengths of the disc's plane, seen at the distance Depth of the
    // sphere's centre along the line of sight: in the perspective larger
    // nearer the observer by sqrt(D^2 - 1) / (D - Depth).
    const auto Seen = [&](double Length, double Depth) {
      return Pr.Perspective() ? Length * std::sqrt(D * D - 1.0) / (D - Depth) : Length;
    };

    // The poles: at position angle P (north) and P + 180 degrees (south),
    // R cos B0 from the centre (seen at the depth +-sin B0); the one facing
    // the observer is filled.
    for (const bool North : {true, false}) {
      SCOPED_TRACE(North ? "north pole" : "south pole");
      const Element Pole = ElementById(Svg, North ? "north-pole" : "south-pole");
      ASSERT_TRUE(Pole.Found);
      EXPECT_EQ(Pole.Tag, "circle");
      const Point At = {Attribute(Pole, "cx"), Attribute(Pole, "cy")};
      const Point Want = Pr.Page({0.0, 0.0, North ? 1.0 : -1.0});
      EXPECT_NEAR(At.X, Want.X, Micrometres);
      EXPECT_NEAR(At.Y, Want.Y, Micrometres);
      EXPECT_NEAR(Distance(At, {CX, CY}),
                  Seen(R * std::cos(Axis.B0), (North ? 1.0 : -1.0) * std::sin(Axis.B0)),
                  Micrometres);
      const double PA = PositionAngleOnPage(Pr, At);
      EXPECT_NEAR(AngleDifference(PA, Axis.P + (North ? 0.0 : 3.14159265358979323846)), 0.0,
                  Micrometres / R);
      const bool Facing = (North ? std::sin(Axis.B0) : -std::sin(Axis.B0)) > Pr.LimbZ();
      EXPECT_EQ(Pole.Attributes.count("stroke-dasharray") == 0, Facing);
      if (North) {
        EXPECT_LT(At.Y, CY);  // |P| < 90 degrees: the north pole is in the upper half
        // P > 0 turns the pole towards east: left on the page as in the
        // sky, right on the mirror image.
        const bool Left = At.X < CX;
        EXPECT_EQ(Left, (Axis.P > 0.0) != Mirror);
      }
    }

    // The equator crosses the central meridian R sin|B0| from the centre
    // (seen at the depth cos B0), on the side away from the visible pole.
    const Element Equator = ElementById(Svg, "equator");
    const Element Central = ElementById(Svg, "central-meridian");
    ASSERT_TRUE(Equator.Found && Central.Found);
    Point Cross{};
    ASSERT_TRUE(Crossing(PathPoints(Equator.Attributes.at("d")),
                         PathPoints(Central.Attributes.at("d")), Cross));
    const Point WantCross = Pr.Page(Heliographic(0.0, 0.0));
    EXPECT_NEAR(Cross.X, WantCross.X, OnCurve);
    EXPECT_NEAR(Cross.Y, WantCross.Y, OnCurve);
    EXPECT_NEAR(Distance(Cross, {CX, CY}), Seen(R * std::fabs(std::sin(Axis.B0)), std::cos(Axis.B0)),
                OnCurve);
    const Point NorthPole = Pr.Page({0.0, 0.0, 1.0});
    const double TowardsNorth =
        (Cross.X - CX) * (NorthPole.X - CX) + (Cross.Y - CY) * (NorthPole.Y - CY);
    EXPECT_EQ(TowardsNorth < 0.0, Axis.B0 > 0.0);

    // Where two meridians pass behind the limb: the southern end of the
    // path when the north pole faces the observer, else the northern end.
    for (const int32_t Offset : {30, -60}) {
      SCOPED_TRACE("meridian " + std::to_string(Offset));
      const Element Meridian =
          ElementById(Svg, Offset > 0 ? "meridian-w" + std::to_string(Offset)
                                      : "meridian-e" + std::to_string(-Offset));
      ASSERT_TRUE(Meridian.Found);
      const std::vector<Point> Points = PathPoints(Meridian.Attributes.at("d"));
      ASSERT_GE(Points.size(), 2u);
      const bool SouthEnd = Axis.B0 > 0.0;
      const Point End = SouthEnd ? Points.front() : Points.back();
      const Point Want = Pr.Page(Heliographic(LimbLatitude(Pr, Offset, SouthEnd), Offset));
      EXPECT_NEAR(End.X, Want.X, Micrometres);
      EXPECT_NEAR(End.Y, Want.Y, Micrometres);
      EXPECT_NEAR(Distance(End, {CX, CY}), R, Micrometres);
      // The other end is the visible pole.
      const Point Other = SouthEnd ? Points.back() : Points.front();
      const Point Pole = Pr.Page({0.0, 0.0, SouthEnd ? 1.0 : -1.0});
      EXPECT_NEAR(Distance(Other, Pole), 0.0, Micrometres);
    }

    // Every grid curve: present exactly when part of it faces the observer,
    // no vertex beyond the limb, every vertex on its own parallel or
    // meridian (and on the meridian's own half, not the one opposite).
    int32_t Meridians = 0;
    for (int32_t Lat = -90 + C.Grid; Lat < 90; Lat += C.Grid) {
      const std::string Id = Lat == 0   ? std::string("equator")
                             : Lat > 0 ? "parallel-n" + std::to_string(Lat)
                                       : "parallel-s" + std::to_string(-Lat);
      SCOPED_TRACE(Id);
      const Element Path = ElementById(Svg, Id);
      // Facing the observer somewhere: its point nearest to the disc centre
      // (latitude B0 on the central meridian), at the depth cos(Lat - B0),
      // is seen (within 90 degrees of the centre, in the orthographic).
      EXPECT_EQ(Path.Found, std::cos(Lat * DegreeD - Axis.B0) > Pr.LimbZ());
      if (!Path.Found) continue;
      for (const Point& Pt : PathPoints(Path.Attributes.at("d"))) {
        EXPECT_LE(Distance(Pt, {CX, CY}), R + Micrometres);
        if (Distance(Pt, {CX, CY}) > 0.98 * R) continue;
        EXPECT_NEAR(Pr.Back(Pt).Z, std::sin(Lat * DegreeD), DirectionTol);
      }
    }
    for (int32_t Lon = -180 + C.Grid; Lon <= 180; Lon += C.Grid) {
      const std::string Id = Lon == 0     ? std::string("central-meridian")
                             : Lon == 180 ? std::string("meridian-180")
                             : Lon > 0    ? "meridian-w" + std::to_string(Lon)
                                          : "meridian-e" + std::to_string(-Lon);
      SCOPED_TRACE(Id);
      const Element Path = ElementById(Svg, Id);
      // B0 is not 0: every meridian runs through the visible pole.
      ASSERT_TRUE(Path.Found);
      ++Meridians;
      const Vec3 Normal = {-std::sin(Lon * DegreeD), std::cos(Lon * DegreeD), 0.0};
      const Vec3 Half = {std::cos(Lon * DegreeD), std::sin(Lon * DegreeD), 0.0};
      for (const Point& Pt : PathPoints(Path.Attributes.at("d"))) {
        EXPECT_LE(Distance(Pt, {CX, CY}), R + Micrometres);
        if (Distance(Pt, {CX, CY}) > 0.98 * R) continue;
        const Vec3 H = Pr.Back(Pt);
        EXPECT_NEAR(Dot(H, Normal), 0.0, DirectionTol);
        EXPECT_GE(Dot(H, Half), -DirectionTol);
      }
    }
    EXPECT_EQ(Meridians, 360 / C.Grid);

    // Celestial east and west on their sides; no text off the page.
    bool SawEast = false, SawWest = false;
    for (const Element& T : ElementsByTag(Svg, "text")) {
      const double X = Attribute(T, "x"), Y = Attribute(T, "y");
      EXPECT_TRUE(X >= 2.0 && X <= 208.0 && Y >= 3.0 && Y <= 295.0) << T.Content;
      if (T.Content == "E") {
        SawEast = true;
        EXPECT_EQ(X < CX - R, !Mirror);
        EXPECT_EQ(X > CX + R, Mirror);
      }
      if (T.Content == "W") {
        SawWest = true;
        EXPECT_EQ(X > CX + R, !Mirror);
        EXPECT_EQ(X < CX - R, Mirror);
      }
    }
    EXPECT_TRUE(SawEast && SawWest);
  }
}

INSTANTIATE_TEST_SUITE_P(Instants, DiscGeometryTest, testing::ValuesIn(DiscCases),
                         LabelOf<DiscCase>);

// Mirroring reflects every point across the vertical through the centre
// and changes nothing else: the same elements with the same y.
TEST(DiscMirror, ReflectsEveryPointAcrossTheVertical) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  DiscOptions Options;
  const std::string Sky = DiscSvg(JD, "2019-02-03T10:30:00Z", Options);
  Options.Mirror = true;
  const std::string Mirrored = DiscSvg(JD, "2019-02-03T10:30:00Z", Options);
  for (const char* Id : {"north-pole", "south-pole", "equator", "meridian-w30"}) {
    SCOPED_TRACE(Id);
    const Element A = ElementById(Sky, Id), B = ElementById(Mirrored, Id);
    ASSERT_TRUE(A.Found && B.Found);
    std::vector<Point> PA, PB;
    if (A.Tag == "circle") {
      PA.push_back({Attribute(A, "cx"), Attribute(A, "cy")});
      PB.push_back({Attribute(B, "cx"), Attribute(B, "cy")});
    } else {
      PA = PathPoints(A.Attributes.at("d"));
      PB = PathPoints(B.Attributes.at("d"));
    }
    ASSERT_EQ(PA.size(), PB.size());
    for (std::size_t I = 0; I < PA.size(); ++I) {
      EXPECT_NEAR(PA[I].X + PB[I].X, 210.0, Micrometres);
      EXPECT_NEAR(PA[I].Y, PB[I].Y, 0.0);
    }
  }
}

// ---------------------------------------------------------------------------
// Marks, and the page read back: a point drawn on the page reduces, with
// the library's HeliographicOfDiscPoint, to the place it was drawn for.

// Longitude difference in degrees, in (-180, 180].
double LongitudeDifference(double A, double B) {
  double D = std::fmod(A - B, 360.0);
  if (D > 180.0) D -= 360.0;
  if (D <= -180.0) D += 360.0;
  return D;
}

// The page's disc frame read from its limb: centre, radius and the sign of
// west on the page.
struct PageFrame {
  double CX, CY, R, WestSign;
  // Disc frame (x west, y north, units of the radius) of a page point.
  Point Disc(Point Pt) const { return {WestSign * (Pt.X - CX) / R, (CY - Pt.Y) / R}; }
};

PageFrame FrameOf(const std::string& Svg, bool Mirror) {
  const Element Limb = ElementById(Svg, "limb");
  EXPECT_TRUE(Limb.Found);
  return {Attribute(Limb, "cx"), Attribute(Limb, "cy"), Attribute(Limb, "r"), Mirror ? -1.0 : 1.0};
}

// Reduces the page point Pt; Spread is the most that latitude or
// longitude change when Pt moves by half a unit of the written decimals
// (0.0005 mm) along one axis, summed over the two axes: what the three
// decimals allow.
bool ReducePagePoint(const DiscGeometry& G, const PageFrame& F, Point Pt, HeliographicPoint& H,
                     double& Spread) {
  const Point At = F.Disc(Pt);
  if (!HeliographicOfDiscPoint(G, At.X, At.Y, H)) return false;
  Spread = 0.0;
  constexpr double Half = 0.0005;
  for (const Point Axis : {Point{1.0, 0.0}, Point{0.0, 1.0}}) {
    double Most = 0.0;
    for (const double Sign : {1.0, -1.0}) {
      const Point Near = F.Disc({Pt.X + Sign * Half * Axis.X, Pt.Y + Sign * Half * Axis.Y});
      HeliographicPoint N;
      if (!HeliographicOfDiscPoint(G, Near.X, Near.Y, N)) continue;  // past the limb
      Most = std::fmax(Most, std::fabs(N.Latitude - H.Latitude));
      Most = std::fmax(Most, std::fabs(LongitudeDifference(N.Longitude, H.Longitude)));
    }
    Spread += Most;
  }
  return true;
}

struct RoundTripCase {
  const char* label;
  int32_t Year, Month, Day, Hour;
  double Diameter;
  bool Mirror;
  DiscProjection Projection;
};

// clang-format off
constexpr RoundTripCase RoundTripCases[] = {
  //                                 Y     M   D   h   mm     mirror  projection
  {"FebruaryPerspective",          2019,  2,  3, 10, 150.0,  false, DiscProjection::Perspective},
  {"FebruaryPerspectiveMirrored",  2019,  2,  3, 10, 150.0,  true,  DiscProjection::Perspective},
  {"SeptemberPerspectiveLargest",  2023,  9,  8,  6, 170.0,  false, DiscProjection::Perspective},
  {"JunePerspectiveSmallest",      2022,  6, 25, 12,  50.0,  true,  DiscProjection::Perspective},
  {"FebruaryOrthographic",         2019,  2,  3, 10, 150.0,  false, DiscProjection::Orthographic},
  {"SeptemberOrthographicMirrored",2023,  9,  8,  6, 120.0,  true,  DiscProjection::Orthographic},
};
// clang-format on

// Marks all over the sphere, at central meridian distances from L0.
constexpr double MarkLatitudes[] = {-75.0, -30.0, -4.5, 0.0, 12.25, 45.0, 80.0};
constexpr double MarkDistances[] = {-120.0, -85.0, -60.0, -20.0, 0.0, 7.5, 40.0, 70.0, 88.0, 170.0};

class DiscRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(DiscRoundTripTest, MarksAndGridLinesReduceToTheirPlaces) {
  const RoundTripCase& C = GetParam();
  const JulianDate JD = JulianDateAt(CalendarDate{C.Day, C.Month, C.Year}, C.Hour, 0, 0.0L);
  const DiscGeometry G = DiscGeometryAt(JD, C.Projection);
  const double L0 = G.Axis.L0 / DegreeD;
  DiscOptions Options;
  Options.Diameter = C.Diameter;
  Options.Mirror = C.Mirror;
  Options.Projection = C.Projection;
  Options.Grid = 10;
  for (const double Lat : MarkLatitudes) {
    for (const double Cmd : MarkDistances) Options.Marks.push_back({Lat, L0 + Cmd, ""});
  }
  const DiscLayout Layout = LayOutDisc(JD, "2000-01-01T00:00:00Z", Options);
  const std::string Svg = DiscSvg(JD, "2000-01-01T00:00:00Z", Options);
  const PageFrame F = FrameOf(Svg, C.Mirror);
  ASSERT_EQ(Layout.Marks.size(), Options.Marks.size());
  // Visibility from the independent projection of the geometry test.
  const Projection Pr(G.Axis.B0, G.Axis.P, F.CX, F.CY, F.R, C.Mirror,
                      C.Projection == DiscProjection::Perspective ? static_cast<double>(G.Distance)
                                                                  : AtInfinity);
  int32_t Shown = 0, Hidden = 0;
  for (std::size_t I = 0; I < Options.Marks.size(); ++I) {
    const DiscMark& M = Options.Marks[I];
    SCOPED_TRACE("mark " + std::to_string(I + 1) + " at " + std::to_string(M.Latitude) + ", CMD " +
                 std::to_string(LongitudeDifference(M.Longitude, L0)));
    const Element E = ElementById(Svg, "mark-" + std::to_string(I + 1));
    const bool Visible = Pr.Visible(Heliographic(M.Latitude, LongitudeDifference(M.Longitude, L0)));
    EXPECT_EQ(E.Found, Visible);
    EXPECT_EQ(Layout.Marks[I].Visible, Visible);
    if (!Visible) {
      ++Hidden;
      continue;
    }
    ++Shown;
    // The laid-out place, unrounded: to 1e-6 degrees.
    HeliographicPoint H;
    const Point Exact = {static_cast<double>(Layout.Marks[I].X), static_cast<double>(Layout.Marks[I].Y)};
    const Point AtExact = F.Disc(Exact);
    ASSERT_TRUE(HeliographicOfDiscPoint(G, AtExact.X, AtExact.Y, H));
    EXPECT_NEAR(H.Latitude, M.Latitude, 1e-6);
    if (std::fabs(M.Latitude) < 89.0) {
      EXPECT_NEAR(LongitudeDifference(H.Longitude, M.Longitude), 0.0, 1e-6);
    }
    // As written on the page, cx and cy with three decimals.
    ASSERT_EQ(E.Tag, "circle");
    double Spread = 0.0;
    ASSERT_TRUE(ReducePagePoint(G, F, {Attribute(E, "cx"), Attribute(E, "cy")}, H, Spread));
    EXPECT_NEAR(H.Latitude, M.Latitude, Spread + 1e-9);
    EXPECT_NEAR(LongitudeDifference(H.Longitude, M.Longitude), 0.0, Spread + 1e-9);
    // And the page point agrees with the independent projection.
    const Point Want = Pr.Page(Heliographic(M.Latitude, LongitudeDifference(M.Longitude, L0)));
    EXPECT_NEAR(Attribute(E, "cx"), Want.X, Micrometres);
    EXPECT_NEAR(Attribute(E, "cy"), Want.Y, Micrometres);
  }
  EXPECT_GT(Shown, 25);
  EXPECT_GT(Hidden, 10);

  // Every vertex of a grid line reduces to that line: the parallels to
  // their latitude, the meridians to their distance from the central
  // meridian; the vertices are points of the curve written with three
  // decimals (the chords between them are not).
  const struct {
    const char* Id;
    bool Parallel;
    double Degrees;
  } Lines[] = {{"equator", true, 0.0},           {"parallel-n30", true, 30.0},
               {"parallel-s60", true, -60.0},    {"central-meridian", false, 0.0},
               {"meridian-w40", false, 40.0},    {"meridian-e80", false, -80.0}};
  for (const auto& L : Lines) {
    SCOPED_TRACE(L.Id);
    const Element Path = ElementById(Svg, L.Id);
    ASSERT_TRUE(Path.Found);
    int32_t Checked = 0;
    for (const Point& Pt : PathPoints(Path.Attributes.at("d"))) {
      HeliographicPoint H;
      double Spread = 0.0;
      if (!ReducePagePoint(G, F, Pt, H, Spread)) {
        // An end on the limb, rounded outward.
        EXPECT_LE(Distance(Pt, {F.CX, F.CY}), F.R + Micrometres);
        continue;
      }
      if (Spread > 0.05) continue;  // at the limb, where a micrometre is a large angle
      ++Checked;
      if (L.Parallel) {
        EXPECT_NEAR(H.Latitude, L.Degrees, Spread + 1e-9);
      } else if (std::fabs(H.Latitude) < 89.0) {
        EXPECT_NEAR(LongitudeDifference(H.CentralMeridianDistance, L.Degrees), 0.0, Spread + 1e-9);
      }
    }
    EXPECT_GT(Checked, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, DiscRoundTripTest, testing::ValuesIn(RoundTripCases),
                         LabelOf<RoundTripCase>);

// The two projections part away from the centre: a spot at rho from the
// centre of the disc stands farther out in the perspective, by
// (sqrt(D^2 - 1) / (D - cos rho) - 1) sin rho, about sin rho cos rho / D,
// of the radius: 0.17 mm at 45 degrees on a 150 mm disc.
TEST(DiscMarks, PerspectiveAndOrthographicPartTowardTheLimb) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  const DiscGeometry G = DiscGeometryAt(JD, DiscProjection::Perspective);
  DiscOptions Options;
  // On the equator 45 degrees west of the central meridian.
  Options.Marks.push_back({0.0, G.Axis.L0 / DegreeD + 45.0, ""});
  const DiscLayout Far = LayOutDisc(JD, "", Options);
  Options.Projection = DiscProjection::Orthographic;
  const DiscLayout Near = LayOutDisc(JD, "", Options);
  const auto Radial = [](const DiscLayout& L) {
    return std::hypot(static_cast<double>(L.Marks[0].X - L.CentreX),
                      static_cast<double>(L.Marks[0].Y - L.CentreY));
  };
  // The angle from the centre of the sphere's point seen at the centre.
  const double Rho = std::acos(std::cos(G.Axis.B0) * std::cos(45.0 * DegreeD));
  const double D = static_cast<double>(G.Distance);
  EXPECT_NEAR(Radial(Near), 75.0 * std::sin(Rho), Micrometres);
  EXPECT_NEAR(Radial(Far), 75.0 * std::sin(Rho) * std::sqrt(D * D - 1.0) / (D - std::cos(Rho)),
              Micrometres);
  EXPECT_GT(Radial(Far) - Radial(Near), 0.15);
}

// Marks behind the disc have no dot and are named under the caption, in
// their order; visible ones are not.  Labels stand beside their dots, on
// the left where the right margin leaves no room, and inside the page.
TEST(DiscMarks, HiddenAreNamedUnderTheCaptionAndLabelsStandBesideTheirDots) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  const double L0 = DiscGeometryAt(JD, DiscProjection::Perspective).Axis.L0 / DegreeD;
  DiscOptions Options;
  Options.Diameter = 170.0;
  Options.Marks = {{10.0, L0 + 180.0, "AR <1>"},       // straight behind
                   {-15.0, L0 + 85.0, "West limb group"},  // near the west limb: label on the left
                   {20.0, L0 - 30.0, "East"},
                   {-5.0, L0 + 200.0, ""},              // behind, without a label
                   {40.0, L0 + 450.0, "Wrapped"}};       // 90 degrees past L0 + 360: behind
  const DiscLayout L = LayOutDisc(JD, "2019-02-03T10:30:00Z", Options);
  const std::string Svg = DiscSvg(JD, "2019-02-03T10:30:00Z", Options);
  for (const int32_t N : {1, 4, 5}) EXPECT_FALSE(ElementById(Svg, "mark-" + std::to_string(N)).Found);
  for (const int32_t N : {2, 3}) EXPECT_TRUE(ElementById(Svg, "mark-" + std::to_string(N)).Found);
  const Element Behind = ElementById(Svg, "marks-behind");
  ASSERT_TRUE(Behind.Found);
  const std::string Lon1 = Fixed1(L0 + 180.0), Lon4 = Fixed1(L0 + 200.0 - 360.0 * (L0 + 200.0 >= 360.0)),
                    Lon5 = Fixed1(std::fmod(L0 + 450.0, 360.0));
  EXPECT_EQ(Behind.Content, "Behind the disc (latitude, Carrington longitude): AR &lt;1&gt; (10.0, " +
                                Lon1 + "); mark 4 (-5.0, " + Lon4 + "); Wrapped (40.0, " + Lon5 + ").");
  const DiscText* West = nullptr;
  const DiscText* Line = nullptr;
  for (const DiscText& T : L.Texts) {
    if (T.Id == "mark-label-2") West = &T;
    if (T.Id == "marks-behind") Line = &T;
    EXPECT_NE(T.Id, "mark-label-1");
  }
  ASSERT_TRUE(West != nullptr && Line != nullptr);
  const Element Dot = ElementById(Svg, "mark-2");
  EXPECT_EQ(West->Anchor, 1);
  EXPECT_LT(West->Right, Attribute(Dot, "cx") - 0.9);
  EXPECT_GT(West->Right, Attribute(Dot, "cx") - 2.0);
  // The dot at the middle of the capitals' height: half of DejaVu Sans
  // Bold's 1493/2048 em of 2.5 mm above the baseline.
  EXPECT_NEAR(static_cast<double>(West->Y) - 1493.0 / 2048.0 * 2.5 / 2.0, Attribute(Dot, "cy"),
              Micrometres);
  const Element East = ElementById(Svg, "mark-label-3");
  ASSERT_TRUE(East.Found);
  EXPECT_EQ(East.Content, "East");
  EXPECT_GT(Attribute(East, "x"), Attribute(ElementById(Svg, "mark-3"), "cx") + 0.9);
  // No text of the page overlaps the line of the hidden marks, and it
  // stays within the caption's width.
  EXPECT_LE(Line->Right, 195.0L);
  for (const DiscText& T : L.Texts) {
    if (&T == Line || T.Text.empty()) continue;
    EXPECT_FALSE(T.Left < Line->Right && Line->Left < T.Right && T.Top < Line->Bottom &&
                 Line->Top < T.Bottom)
        << T.Text;
  }
}

// So many marks behind the disc that their names would pass the caption's
// edge: the first ones, and the count of the rest.
TEST(DiscMarks, ManyHiddenAreCounted) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  const double L0 = DiscGeometryAt(JD, DiscProjection::Perspective).Axis.L0 / DegreeD;
  DiscOptions Options;
  for (int32_t K = 0; K < 40; ++K) Options.Marks.push_back({0.0, L0 + 180.0, "G" + std::to_string(K)});
  const DiscLayout L = LayOutDisc(JD, "", Options);
  const DiscText* Line = nullptr;
  for (const DiscText& T : L.Texts)
    if (T.Id == "marks-behind") Line = &T;
  ASSERT_TRUE(Line != nullptr);
  EXPECT_LE(Line->Right, 195.0L);
  EXPECT_EQ(Line->Text.rfind("Behind the disc (latitude, Carrington longitude): G0 (0.0, ", 0), 0u);
  const std::size_t And = Line->Text.find("; and ");
  ASSERT_NE(And, std::string::npos);
  // Each name has its coordinates in brackets, after the heading's own.
  const int32_t Named =
      static_cast<int32_t>(std::count(Line->Text.begin(), Line->Text.end(), '(')) - 1;
  const int32_t Counted = std::atoi(Line->Text.c_str() + And + 6) ;
  EXPECT_EQ(Named + Counted, 40);
  EXPECT_GE(Named, 2);
  EXPECT_EQ(Line->Text.substr(Line->Text.size() - 6), " more.");
}

// As many marks as a page takes, all behind the disc: the line under the
// caption is found in a time that does not grow with the square of their
// number (a page of them is laid out in well under a second), and it still
// names the first ones and counts every other.
TEST(DiscMarks, TheMostHiddenAreCountedQuickly) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  const double L0 = DiscGeometryAt(JD, DiscProjection::Perspective).Axis.L0 / DegreeD;
  DiscOptions Options;
  for (std::size_t K = 0; K < MostMarks; ++K)
    Options.Marks.push_back({0.0, L0 + 180.0, "Group " + std::to_string(K)});
  const auto Start = std::chrono::steady_clock::now();
  const DiscLayout L = LayOutDisc(JD, "", Options);
  const auto Took = std::chrono::steady_clock::now() - Start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Took).count(), 3000);
  const DiscText* Line = nullptr;
  for (const DiscText& T : L.Texts)
    if (T.Id == "marks-behind") Line = &T;
  ASSERT_TRUE(Line != nullptr);
  EXPECT_LE(Line->Right, 195.0L);
  const std::size_t And = Line->Text.find("; and ");
  ASSERT_NE(And, std::string::npos);
  const int64_t Named = std::count(Line->Text.begin(), Line->Text.end(), '(') - 1;
  const int64_t Counted = std::atoll(Line->Text.c_str() + And + 6);
  EXPECT_GE(Named, 2);
  EXPECT_EQ(Named + Counted, static_cast<int64_t>(MostMarks));
}

struct LabelProblemCase {
  const char* label;
  const char* Text;
  const char* Want;
};

const LabelProblemCase LabelProblemCases[] = {
    {"Plain", "AR 13664", ""},
    {"Empty", "", ""},
    {"Markup", "a<b & \"c\"", ""},
    {"Accented", "Gruppe \xC3\xA4", ""},
    {"Tab", "a\tb", "holds a control character"},
    {"LineFeed", "a\nb", "holds a control character"},
    {"C1Control", "a\xC2\x85", "holds a control character"},
    {"Latin1", "caf\xE9", "is not UTF-8"},
    // 40 mm at 2.5 mm bold: about 24 digits of 0.7 em.
    {"Widest", "123456789012345678901234567890", "is wider than 40 mm on the page"},
};

class DiscMarkLabelTest : public testing::TestWithParam<LabelProblemCase> {};

TEST_P(DiscMarkLabelTest, RefusesWhatCannotStandOnOneLine) {
  EXPECT_EQ(DiscMarkLabelProblem(GetParam().Text), GetParam().Want);
}

INSTANTIATE_TEST_SUITE_P(Labels, DiscMarkLabelTest, testing::ValuesIn(LabelProblemCases),
                         LabelOf<LabelProblemCase>);

// The page itself: A4 in millimetres, plain ASCII with LF line ends, no
// transform anywhere (so that a script reads page coordinates directly),
// the same bytes for the same arguments, the caption's instant escaped.
TEST(DiscPage, IsA4TextWithoutTransforms) {
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  const std::string Svg = DiscSvg(JD, "2019-02-03T10:30:00Z", DiscOptions());
  EXPECT_EQ(Svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
  EXPECT_NE(Svg.find(" width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\""),
            std::string::npos);
  EXPECT_EQ(Svg.substr(Svg.size() - 7), "</svg>\n");
  EXPECT_EQ(Svg.find('\r'), std::string::npos);
  EXPECT_EQ(Svg.find("transform"), std::string::npos);
  for (const char C : Svg) EXPECT_TRUE(C == '\n' || (C >= 32 && C < 127)) << int(C);
  EXPECT_EQ(Svg, DiscSvg(JD, "2019-02-03T10:30:00Z", DiscOptions()));
  // Carrington rotation 2213 ran from 2019 January 27 to February 23
  // (SunPy's carrington_rotation_number gives 2213.644 for this instant).
  EXPECT_NE(Svg.find("Carrington rotation 2213."), std::string::npos);
  EXPECT_NE(Svg.find("The Sun at 2019-02-03T10:30:00Z"), std::string::npos);
  EXPECT_NE(Svg.find("the disc is 150 mm across"), std::string::npos);

  const std::string Odd = DiscSvg(JD, "a<b&c\"d>", DiscOptions());
  EXPECT_NE(Odd.find("a&lt;b&amp;c&quot;d&gt;"), std::string::npos);
  EXPECT_EQ(Odd.find("a<b"), std::string::npos);
}

// The caption keeps L0 in [0, 360) as the table writes it: at this instant
// the model's L0 is 359.99952 degrees, which rounds to 360.000 at three
// decimals and is written as 0.000.
TEST(DiscCaption, CaptionWritesL0NearAWrapAsZero) {
  const JulianDate JD = JulianDateAt(CalendarDate{16, 1, 2019}, 19, 55, 53.0L);
  const std::string Svg = DiscSvg(JD, "2019-01-16T19:55:53Z", DiscOptions());
  EXPECT_NE(Svg.find("L0 = 0.000&#176;"), std::string::npos);
  EXPECT_EQ(Svg.find("360.000"), std::string::npos);
}

// The form's texts as written on the page: markup characters as entities,
// characters beyond ASCII as character references, each in its own
// <text> after its label; an empty one leaves its line blank.
struct FormTextCase {
  const char* label;
  DiscField Field;
  const char* Id;
  const char* Given;    // UTF-8
  const char* Written;  // the content of the element
};

// clang-format off
const FormTextCase FormTextCases[] = {
  {"Markup",       DiscField::Observer,     "form-observer",     "a<b&c\"d>'",      "a&lt;b&amp;c&quot;d&gt;'"},
  {"Accents",      DiscField::Site,         "form-site",         "Z\xC3\xBCrich \xC3\x85",  "Z&#252;rich &#197;"},
  {"BeyondPlane",  DiscField::Notes,        "form-notes",        "\xF0\x9F\x8C\x9E sun",    "&#127774; sun"},
  {"Degrees",      DiscField::Seeing,       "form-seeing",       "3/5 at 40\xC2\xB0",       "3/5 at 40&#176;"},
  {"Empty",        DiscField::Transparency, "form-transparency", "",                "" },
};
// clang-format on

class DiscFormTextTest : public testing::TestWithParam<FormTextCase> {};

TEST_P(DiscFormTextTest, IsEscapedOnItsLine) {
  const FormTextCase& C = GetParam();
  ASSERT_EQ(DiscFormTextProblem(C.Field, C.Given), "");
  DiscOptions Options;
  Options.Form[static_cast<int32_t>(C.Field)] = C.Given;
  const std::string Svg =
      DiscSvg(JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L), "2019-02-03T10:30:00Z", Options);
  const Element Text = ElementById(Svg, C.Id);
  ASSERT_TRUE(Text.Found);
  EXPECT_EQ(Text.Tag, "text");
  EXPECT_EQ(Text.Content, C.Written);
  for (const char Byte : Svg) EXPECT_TRUE(Byte == '\n' || (Byte >= 32 && Byte < 127)) << int(Byte);
  // Standing on its rule, after its label.
  const Element Rule = ElementById(Svg, std::string("rule-") + (C.Id + 5));
  ASSERT_TRUE(Rule.Found);
  EXPECT_GT(Attribute(Text, "x"), Attribute(Rule, "x1"));
  EXPECT_LT(Attribute(Text, "x"), Attribute(Rule, "x2"));
  EXPECT_NEAR(Attribute(Rule, "y1") - Attribute(Text, "y"), 0.8, Micrometres);
}

INSTANTIATE_TEST_SUITE_P(Texts, DiscFormTextTest, testing::ValuesIn(FormTextCases),
                         LabelOf<FormTextCase>);

// Texts that cannot stand on the form.
TEST(DiscFormText, RefusesWhatCannotStandOnItsLine) {
  EXPECT_EQ(DiscFormTextProblem(DiscField::Notes, "two\nlines"), "holds a control character");
  EXPECT_EQ(DiscFormTextProblem(DiscField::Notes, "tab\there"), "holds a control character");
  EXPECT_EQ(DiscFormTextProblem(DiscField::Notes, "c1 \xC2\x85"), "holds a control character");
  EXPECT_EQ(DiscFormTextProblem(DiscField::Notes, "bad \xC3"), "is not UTF-8");
  EXPECT_EQ(DiscFormTextProblem(DiscField::Notes, "overlong \xC0\xAF"), "is not UTF-8");
  // The seeing's line is half a row: 40 digits at 3.5 mm are 89 mm wide.
  const std::string Long(40, '0');
  EXPECT_EQ(DiscFormTextProblem(DiscField::Seeing, Long).rfind("is wider than its line on the form (", 0),
            0u);
  EXPECT_EQ(DiscFormTextProblem(DiscField::Notes, Long), "");
}

// Widths of the page's font: the advance widths of DejaVu Sans and DejaVu
// Sans Bold (2048 units to the em), as the fonts' horizontal metrics give
// them: every digit 1303 (1425 bold), '+' 1716, 'W' 2025, 'E' bold 1399,
// the degree sign 1024; a character the table lacks counts as 1 em.
struct WidthCase {
  const char* label;
  const char* Text;
  bool Bold;
  int32_t Units;
};

// clang-format off
constexpr WidthCase WidthCases[] = {
  {"Digit",        "0",              false, 1303},
  {"Latitude",     "+30",            false, 1716 + 2 * 1303},
  {"Negative",     "-45",            false, 739 + 2 * 1303},
  {"WidestLabel",  "W180",           false, 2025 + 3 * 1303},
  {"BoldLetter",   "E",              true,  1399},
  {"BoldDigits",   "12",             true,  2 * 1425},
  {"DegreeSign",   "1\xC2\xB0",      false, 1303 + 1024},
  {"BeyondTable",  "\xC3\xA9",        false, 2048},
  {"Empty",        "",               false, 0},
};
// clang-format on

class DiscTextWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(DiscTextWidthTest, IsTheFontsAdvance) {
  const WidthCase& C = GetParam();
  for (const long double Size : {1.0L, 2.2L, 4.5L}) {
    const long double Want = static_cast<long double>(C.Units) / 2048.0L * Size;
    EXPECT_NEAR(static_cast<double>(DiscTextWidth(C.Text, Size, C.Bold)), static_cast<double>(Want),
                1e-12);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, DiscTextWidthTest, testing::ValuesIn(WidthCases), LabelOf<WidthCase>);

// The caption's Carrington rotation is cut, never rounded into a rotation
// that has not begun.  Rotation 2200 began on 2018 January 27 near 06:41 UT;
// at 06:40:46 the model's value is 2199.9999998 and L0 is 0.0001 degrees
// short of its wrap.  A rotation lasts about 39 000 minutes, 3.9 minutes
// to the ten-thousandth: half an hour after the start it reads 2200.000x.
struct RotationCase {
  const char* label;
  int32_t Year, Month, Day, Hour, Minute, Second;
  const char* Starts;  // what the caption's rotation begins with
};

// clang-format off
constexpr RotationCase RotationCases[] = {
  {"SecondsBeforeTheWrap",  2018, 1, 27,  6, 40, 46, "Carrington rotation 2199.9999<"},
  {"MinutesBeforeTheWrap",  2018, 1, 27,  6, 39,  0, "Carrington rotation 2199.9999<"},
  {"HalfAnHourAfter",       2018, 1, 27,  7, 11,  0, "Carrington rotation 2200.000"},
};
// clang-format on

class DiscRotationTest : public testing::TestWithParam<RotationCase> {};

TEST_P(DiscRotationTest, CaptionNamesOnlyABegunRotation) {
  const RotationCase& C = GetParam();
  const JulianDate JD = JulianDateAt(CalendarDate{C.Day, C.Month, C.Year}, C.Hour, C.Minute,
                                     static_cast<long double>(C.Second));
  const std::string Svg = DiscSvg(JD, "instant", DiscOptions());
  EXPECT_NE(Svg.find(C.Starts), std::string::npos) << Svg.substr(Svg.find("Carrington rotation"), 40);
}

INSTANTIATE_TEST_SUITE_P(Wrap, DiscRotationTest, testing::ValuesIn(RotationCases),
                         LabelOf<RotationCase>);

// The caption's accuracy line holds for the era that was measured against
// SunPy, 1900 to 2100 inclusive; outside it says so.
struct EraCase {
  const char* label;
  int32_t Year, Month, Day, Hour, Minute;
  bool Measured;
};

// clang-format off
constexpr EraCase EraCases[] = {
  {"LastMinuteBefore",  1899, 12, 31, 23, 59, false},
  {"FirstInstant",      1900,  1,  1,  0,  0, true},
  {"Today",             2019,  2,  3, 10, 30, true},
  {"LastMinute",        2100, 12, 31, 23, 59, true},
  {"FirstAfter",        2101,  1,  1,  0,  0, false},
  {"FarPast",           -500,  3,  1, 12,  0, false},
};
// clang-format on

class DiscEraTest : public testing::TestWithParam<EraCase> {};

TEST_P(DiscEraTest, AccuracyLineIsTrueForTheEra) {
  const EraCase& C = GetParam();
  const std::string Svg =
      DiscSvg(JulianDateAt(CalendarDate{C.Day, C.Month, C.Year}, C.Hour, C.Minute, 0.0L), "instant",
              DiscOptions());
  const bool Within = Svg.find("against SunPy 1900-2100, P and B0 within") != std::string::npos;
  const bool NotMeasured = Svg.find("is not measured") != std::string::npos;
  EXPECT_EQ(Within, C.Measured);
  EXPECT_EQ(NotMeasured, !C.Measured);
}

INSTANTIATE_TEST_SUITE_P(Edges, DiscEraTest, testing::ValuesIn(EraCases), LabelOf<EraCase>);

// What each kind of page holds: the overlay leaves out the form, the drift
// line and the rotation arrow and keeps the scale bar; --grid 0 keeps the
// oriented disc (limb, axis, poles, celestial directions) without a grid
// or its labels.
struct PageKindCase {
  const char* label;
  int32_t Grid;
  bool Overlay;
};

constexpr PageKindCase PageKindCases[] = {
    {"FormWithGrid", 10, false},
    {"FormWithoutGrid", 0, false},
    {"Overlay", 15, true},
    {"OverlayWithoutGrid", 0, true},
};

class DiscPageKindTest : public testing::TestWithParam<PageKindCase> {};

TEST_P(DiscPageKindTest, HoldsItsParts) {
  const PageKindCase& C = GetParam();
  DiscOptions Options;
  Options.Grid = C.Grid;
  Options.Overlay = C.Overlay;
  const JulianDate JD = JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L);
  const std::string Svg = DiscSvg(JD, "2019-02-03T10:30:00Z", Options);
  // The east-west line on the form, and on the overlay to lay it on the
  // drawing's.
  for (const char* Id : {"limb", "axis", "north-pole", "south-pole", "scale-bar", "drift-line"}) {
    EXPECT_TRUE(ElementById(Svg, Id).Found) << Id;
  }
  for (const char* Id : {"grid", "equator", "central-meridian", "parallel-n30", "meridian-w30"}) {
    EXPECT_EQ(ElementById(Svg, Id).Found, C.Grid > 0) << Id;
  }
  for (const char* Id : {"rotation-arrow", "form-observer", "rule-observer", "form-notes",
                         "rule-notes", "rule-notes-2", "count-g", "count-s", "count-r",
                         "method-projection", "method-visual", "method-photograph", "form-code",
                         "form-filter", "form-quality", "group-row-1", "group-row-10"}) {
    EXPECT_EQ(ElementById(Svg, Id).Found, !C.Overlay) << Id;
  }
  EXPECT_EQ(Svg.find("Observer") != std::string::npos, !C.Overlay);
  EXPECT_EQ(Svg.find(", overlay</title>") != std::string::npos, C.Overlay);
  EXPECT_EQ(Svg.find("No grid: the rotation axis") != std::string::npos, C.Grid == 0);
  int32_t Compass = 0, GridLabels = 0, PoleLetters = 0;
  for (const DiscText& T : LayOutDisc(JD, "2019-02-03T10:30:00Z", Options).Texts) {
    Compass += T.Role == DiscTextRole::Compass;
    PoleLetters += T.Role == DiscTextRole::PoleLetter;
    GridLabels += T.Role == DiscTextRole::Latitude || T.Role == DiscTextRole::Longitude ||
                  T.Role == DiscTextRole::LimbLongitude;
  }
  EXPECT_EQ(Compass, 4);
  EXPECT_EQ(PoleLetters, 2);
  if (C.Grid == 0) {
    EXPECT_EQ(GridLabels, 0);
  } else {
    EXPECT_GT(GridLabels, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, DiscPageKindTest, testing::ValuesIn(PageKindCases),
                         LabelOf<PageKindCase>);

// The rotation arrow runs from tail to head along the solar equator at the
// disc's centre, towards solar west, the way the rotation carries
// features; mirrored, it turns with the disc.
TEST_P(DiscGeometryTest, RotationArrowPointsAlongTheEquatorTowardsWest) {
  const DiscCase& C = GetParam();
  const JulianDate JD = JulianDateOfCase(C);
  const AxisOrientation Axis = SolarOrientationAt(JD);
  for (const bool Mirror : {false, true}) {
    SCOPED_TRACE(Mirror ? "mirrored" : "as in the sky");
    DiscOptions Options;
    Options.Diameter = C.Diameter;
    Options.Grid = C.Grid;
    Options.Mirror = Mirror;
    const std::string Svg = DiscSvg(JD, InstantOfCase(C), Options);
    const Element Arrow = ElementById(Svg, "rotation-arrow");
    ASSERT_TRUE(Arrow.Found);
    const double DX = Attribute(Arrow, "x2") - Attribute(Arrow, "x1");
    const double DY = Attribute(Arrow, "y2") - Attribute(Arrow, "y1");
    // The equator's direction at the centre of the disc on the page: from
    // its point a little east of the sub-observer meridian to one a little
    // west of it (orientation only: the disc's place does not matter).
    const Projection Pr(Axis.B0, Axis.P, 0.0, 0.0, 1.0, Mirror);
    const Point East = Pr.Page(Heliographic(0.0, -0.5)), West = Pr.Page(Heliographic(0.0, 0.5));
    const double EX = West.X - East.X, EY = West.Y - East.Y;
    const double Cosine = (DX * EX + DY * EY) / (Length(DX, DY) * Length(EX, EY));
    EXPECT_GT(Cosine, 0.99999) << "arrow " << DX << " " << DY << ", equator " << EX << " " << EY;
    // West is right as in the sky, left when mirrored, with |P| < 90.
    EXPECT_EQ(DX > 0.0, !Mirror);
  }
}

// The page renders: rsvg-convert turns it into a PNG of A4 at 96 dpi
// without complaint.  The PNG stays in the build tree.
TEST(DiscRender, RsvgConvertRendersThePage) {
  if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "rsvg-convert not installed (Debian package librsvg2-bin)";
  }
  const std::string Svg = DiscSvg(JulianDateAt(CalendarDate{3, 2, 2019}, 10, 30, 0.0L),
                                  "2019-02-03T10:30:00Z", DiscOptions());
  const std::string Base = std::string(SUNPOLE_RENDER_DIR) + "/disk-render";
  {
    std::ofstream File(Base + ".svg", std::ios::binary);
    File << Svg;
    ASSERT_TRUE(File.good());
  }
  std::remove((Base + ".png").c_str());
  const std::string Command = "rsvg-convert -d 96 -p 96 -o '" + Base + ".png' '" + Base +
                              ".svg' 2>'" + Base + ".err'";
  ASSERT_EQ(std::system(Command.c_str()), 0);
  std::ifstream Err(Base + ".err", std::ios::binary);
  const std::string Complaints((std::istreambuf_iterator<char>(Err)),
                               std::istreambuf_iterator<char>());
  EXPECT_EQ(Complaints, "");
  std::ifstream Png(Base + ".png", std::ios::binary);
  const std::string Bytes((std::istreambuf_iterator<char>(Png)), std::istreambuf_iterator<char>());
  ASSERT_GE(Bytes.size(), 24u);
  EXPECT_EQ(Bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(Bytes.substr(12, 4), "IHDR");
  const auto BigEndian = [&Bytes](std::size_t At) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(Bytes[At])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(Bytes[At + 1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(Bytes[At + 2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(Bytes[At + 3]));
  };
  // 210 mm and 297 mm at 96 pixels per inch: 793.7 and 1122.5 pixels,
  // rounded up.
  EXPECT_EQ(BigEndian(16), 794u);
  EXPECT_EQ(BigEndian(20), 1123u);
  // A page with the grid drawn is far from blank.
  EXPECT_GT(Bytes.size(), 20000u);
}


// ---------------------------------------------------------------------------
// The labels over many pages: whole degrees, each by its own line, none
// touching another text, the limb, a heavier line or a pole mark, and
// everything inside the margins.  The lines are computed here with the
// rotation-matrix projection, not taken from the page.

constexpr double PageMargin = 10.0;
constexpr double HeavyHalf = 0.225;  // the equator and the central meridian, 0.45 mm
constexpr double LimbHalf = 0.175;   // the limb, 0.35 mm
constexpr double ThinHalf = 0.15;    // the axis and the compass ticks, 0.3 mm
constexpr double PoleMarkRadius = 0.9;

struct BoxD {
  double Left, Top, Right, Bottom;
};

BoxD BoxOfText(const DiscText& T) {
  return {static_cast<double>(T.Left), static_cast<double>(T.Top), static_cast<double>(T.Right),
          static_cast<double>(T.Bottom)};
}

double DistanceToBox(Point P, const BoxD& B) {
  const double DX = std::fmax(B.Left - P.X, std::fmax(0.0, P.X - B.Right));
  const double DY = std::fmax(B.Top - P.Y, std::fmax(0.0, P.Y - B.Bottom));
  return Length(DX, DY);
}

double DistanceToSegment(Point P, Point A, Point B) {
  const double VX = B.X - A.X, VY = B.Y - A.Y;
  const double L2 = VX * VX + VY * VY;
  double T = L2 > 0.0 ? ((P.X - A.X) * VX + (P.Y - A.Y) * VY) / L2 : 0.0;
  T = std::fmax(0.0, std::fmin(1.0, T));
  return Length(P.X - (A.X + T * VX), P.Y - (A.Y + T * VY));
}

// Whether the segments A-B and C-D cross or touch.
bool SegmentsMeet(Point A, Point B, Point C, Point D) {
  const double RX = B.X - A.X, RY = B.Y - A.Y;
  const double SX = D.X - C.X, SY = D.Y - C.Y;
  const double Den = RX * SY - RY * SX;
  if (Den == 0.0) return false;
  const double QX = C.X - A.X, QY = C.Y - A.Y;
  const double T = (QX * SY - QY * SX) / Den;
  const double U = (QX * RY - QY * RX) / Den;
  return T >= 0.0 && T <= 1.0 && U >= 0.0 && U <= 1.0;
}

// Distance from a segment to a box: zero when they meet (an end inside, or
// the segment crossing an edge), else the least of the ends' distances to
// the box and the corners' distances to the segment.
double SegmentToBox(Point A, Point B, const BoxD& R) {
  if (DistanceToBox(A, R) == 0.0 || DistanceToBox(B, R) == 0.0) return 0.0;
  const Point Corners[] = {{R.Left, R.Top}, {R.Right, R.Top}, {R.Right, R.Bottom}, {R.Left, R.Bottom}};
  for (int I = 0; I < 4; ++I) {
    if (SegmentsMeet(A, B, Corners[I], Corners[(I + 1) % 4])) return 0.0;
  }
  double D = std::fmin(DistanceToBox(A, R), DistanceToBox(B, R));
  for (const Point& C : Corners) D = std::fmin(D, DistanceToSegment(C, A, B));
  return D;
}

// Distance from a point to a polyline.
double PolylineDistance(Point P, const std::vector<Point>& Line) {
  double D = 1e9;
  for (std::size_t I = 0; I + 1 < Line.size(); ++I) D = std::fmin(D, DistanceToSegment(P, Line[I], Line[I + 1]));
  return D;
}

// Whether a polyline comes within Reach of a box.  A segment wholly beyond
// one side of the box widened by Reach is farther away, and is passed by.
bool PolylineNearBox(const std::vector<Point>& Line, const BoxD& R, double Reach) {
  for (std::size_t I = 0; I + 1 < Line.size(); ++I) {
    const Point A = Line[I], B = Line[I + 1];
    if ((A.X < R.Left - Reach && B.X < R.Left - Reach) ||
        (A.X > R.Right + Reach && B.X > R.Right + Reach) ||
        (A.Y < R.Top - Reach && B.Y < R.Top - Reach) ||
        (A.Y > R.Bottom + Reach && B.Y > R.Bottom + Reach)) {
      continue;
    }
    if (SegmentToBox(A, B, R) <= Reach) return true;
  }
  return false;
}

// The visible part of a curve given by a parameter in degrees, sampled
// every degree and cut where the line of sight leaves the front side.
template <typename F>
std::vector<Point> VisiblePolyline(const Projection& Pr, double From, double To, F OnSphere) {
  std::vector<Point> Line;
  for (double D = From; D <= To + 1e-9; D += 1.0) {
    const Vec3 H = OnSphere(D);
    if (Pr.Visible(H)) Line.push_back(Pr.Page(H));
  }
  return Line;
}

// A quasi-random sequence in [0, 1): the fractional parts of K times the
// golden ratio, evenly spread for every count.
double Spread(uint32_t K, double Seed) {
  const double X = Seed + 0.6180339887498949 * static_cast<double>(K);
  return X - std::floor(X);
}

std::string WantLatitudeText(int32_t Lat) {
  return (Lat > 0 ? "+" : "") + std::to_string(Lat);
}

struct SweepCounts {
  int32_t Pages = 0, Labels = 0;
};

// Checks one page; returns false (after reporting) on the first fault.
bool CheckPage(JulianDate JD, const DiscOptions& Options, SweepCounts& Counts) {
  const DiscLayout L = LayOutDisc(JD, "2000-01-01T00:00:00Z", Options);
  const AxisOrientation Axis = SolarOrientationAt(JD);
  const double CX = static_cast<double>(L.CentreX), CY = static_cast<double>(L.CentreY);
  const double R = Options.Diameter / 2.0;
  const double D = Options.Projection == DiscProjection::Perspective
                       ? static_cast<double>(DiscGeometryAt(JD, Options.Projection).Distance)
                       : AtInfinity;
  const Projection Pr(Axis.B0, Axis.P, CX, CY, R, Options.Mirror, D);
  std::ostringstream Where;
  Where << "JD " << std::setprecision(12) << static_cast<double>(JD) << " diameter "
        << Options.Diameter << " grid " << Options.Grid << (Options.Mirror ? " mirrored" : "")
        << (Options.Meridians == DiscMeridians::Carrington ? " carrington" : " central") << " marks "
        << Options.Marks.size();
  const auto Fail = [&Where](const DiscText& T, const std::string& What) {
    ADD_FAILURE() << Where.str() << ": label \"" << T.Text << "\" " << What;
    return false;
  };
  ++Counts.Pages;

  // The limb, its compass ticks and the axis beyond it inside the margins.
  if (CX - R - LimbHalf < PageMargin || CY - R - LimbHalf < PageMargin ||
      CX + R + LimbHalf > 210.0 - PageMargin) {
    ADD_FAILURE() << Where.str() << ": limb beyond the margins";
    return false;
  }
  const Point NorthEnd = Pr.Page({0.0, 0.0, 1.0}), SouthEnd = Pr.Page({0.0, 0.0, -1.0});
  const Point AxisDir = {(NorthEnd.X - SouthEnd.X) / 2.0, (NorthEnd.Y - SouthEnd.Y) / 2.0};
  const double AxisLen = Length(AxisDir.X, AxisDir.Y);
  const double Reach = (R + 4.0) / AxisLen;  // the axis runs 4 mm beyond the limb
  const Point AxisTop = {CX + AxisDir.X * Reach, CY + AxisDir.Y * Reach};
  const Point AxisBottom = {CX - AxisDir.X * Reach, CY - AxisDir.Y * Reach};
  for (const Point& P : {AxisTop, AxisBottom}) {
    if (P.X < PageMargin || P.Y < PageMargin || P.X > 200.0 || P.Y > 287.0) {
      ADD_FAILURE() << Where.str() << ": axis beyond the margins";
      return false;
    }
  }
  std::vector<std::vector<Point>> Ticks;
  for (const Point& U : {Point{0.0, -1.0}, Point{1.0, 0.0}, Point{0.0, 1.0}, Point{-1.0, 0.0}}) {
    Ticks.push_back({{CX + U.X * (R + 0.8), CY + U.Y * (R + 0.8)},
                     {CX + U.X * (R + 3.0), CY + U.Y * (R + 3.0)}});
  }

  // The heavier lines of the grid.
  std::vector<Point> Equator, Central;
  if (Options.Grid > 0) {
    Equator = VisiblePolyline(Pr, -180.0, 180.0, [](double W) { return Heliographic(0.0, W); });
    Central = VisiblePolyline(Pr, -90.0, 90.0, [](double B) { return Heliographic(B, 0.0); });
  }
  const double L0Deg = Axis.L0 / DegreeD;
  bool LatitudeZero = false, LatitudeNorth = false, LatitudeSouth = false;
  bool EquatorEast = false, EquatorWest = false;
  // The parallels within 30 degrees of the central meridian, by latitude
  // + 90, computed when first asked for.
  std::vector<std::vector<Point>> NearCentre(181);

  // The marks: each visible one with a label keeps it, beside its dot or
  // at the end of its leader, or its number with the label in the legend;
  // no mark's text covers a dot, and a leader runs from its own dot to its
  // own label, crossing no text.
  // The legend's lines, each after a blank.
  std::string Legend;
  for (const DiscText& T : L.Texts) {
    if (T.Id.rfind("marks-legend", 0) == 0) Legend += " " + T.Text;
  }
  for (std::size_t M = 0; M < Options.Marks.size(); ++M) {
    const DiscMarkPlace& Dot = L.Marks[M];
    const std::string Number = std::to_string(M + 1);
    const DiscText* Own = nullptr;
    int32_t Found = 0;
    for (const DiscText& T : L.Texts) {
      if (T.Id == "mark-label-" + Number) {
        Own = &T;
        ++Found;
      }
    }
    const std::string& Label = Options.Marks[M].Label;
    if (!Dot.Visible || Label.empty()) {
      if (Found != 0) {
        ADD_FAILURE() << Where.str() << ": mark " << Number << " has a label it should not";
        return false;
      }
      continue;
    }
    if (Found != 1) {
      ADD_FAILURE() << Where.str() << ": mark " << Number << " \"" << Label << "\" has "
                    << Found << " labels";
      return false;
    }
    if (Own->Text != Label) {
      const bool InLegend = Legend.find(" " + Number + " " + Label + ";") != std::string::npos ||
                            Legend.find(" " + Number + " " + Label + ".") != std::string::npos ||
                            Legend.find(" more.") != std::string::npos;
      if (Own->Text != Number || !InLegend) {
        return Fail(*Own, "is neither its mark's label nor its number in the legend");
      }
    }
    const BoxD B = BoxOfText(*Own);
    for (const DiscMarkPlace& Other : L.Marks) {
      if (!Other.Visible) continue;
      const Point At = {static_cast<double>(Other.X), static_cast<double>(Other.Y)};
      if (DistanceToBox(At, B) < PoleMarkRadius) return Fail(*Own, "covers a mark's dot");
    }
    for (const DiscSegment& S : L.Leaders) {
      if (S.Id != "mark-leader-" + Number) continue;
      const Point From = {static_cast<double>(S.X1), static_cast<double>(S.Y1)};
      const Point To = {static_cast<double>(S.X2), static_cast<double>(S.Y2)};
      if (Distance(From, {static_cast<double>(Dot.X), static_cast<double>(Dot.Y)}) > 1.5 ||
          DistanceToBox(To, B) > 0.5) {
        return Fail(*Own, "has a leader that does not join it to its dot");
      }
      for (const DiscText& T : L.Texts) {
        if (!T.Text.empty() && SegmentToBox(From, To, BoxOfText(T)) <= 0.0) {
          return Fail(*Own, "has a leader across \"" + T.Text + "\"");
        }
      }
    }
  }

  for (std::size_t I = 0; I < L.Texts.size(); ++I) {
    const DiscText& T = L.Texts[I];
    if (T.Text.empty()) continue;
    const BoxD B = BoxOfText(T);
    if (B.Left < PageMargin || B.Top < PageMargin || B.Right > 210.0 - PageMargin ||
        B.Bottom > 297.0 - PageMargin) {
      return Fail(T, "beyond the margins");
    }
    for (std::size_t J = I + 1; J < L.Texts.size(); ++J) {
      const BoxD O = BoxOfText(L.Texts[J]);
      if (L.Texts[J].Text.empty()) continue;
      if (B.Left < O.Right && O.Left < B.Right && B.Top < O.Bottom && O.Top < B.Bottom) {
        return Fail(T, "overlaps \"" + L.Texts[J].Text + "\"");
      }
    }
    const bool GridLabel = T.Role == DiscTextRole::Latitude || T.Role == DiscTextRole::Longitude ||
                           T.Role == DiscTextRole::LimbLongitude;
    if (!GridLabel && T.Role != DiscTextRole::PoleLetter) continue;
    ++Counts.Labels;
    // Wholly inside or wholly outside the limb's ink.
    const double Near = DistanceToBox({CX, CY}, B);
    double Far = 0.0;
    for (const Point& C : {Point{B.Left, B.Top}, Point{B.Right, B.Top}, Point{B.Left, B.Bottom},
                           Point{B.Right, B.Bottom}}) {
      Far = std::fmax(Far, Distance(C, {CX, CY}));
    }
    if (!(Far < R - LimbHalf || Near > R + LimbHalf)) return Fail(T, "touches the limb");
    if (PolylineNearBox(Equator, B, HeavyHalf)) return Fail(T, "touches the equator");
    if (PolylineNearBox(Central, B, HeavyHalf)) return Fail(T, "touches the central meridian");
    if (SegmentToBox(AxisTop, AxisBottom, B) <= ThinHalf) return Fail(T, "touches the axis");
    for (const auto& Tick : Ticks) {
      if (SegmentToBox(Tick[0], Tick[1], B) <= ThinHalf) return Fail(T, "touches a compass tick");
    }
    for (const Point& Pole : {NorthEnd, SouthEnd}) {
      if (DistanceToBox(Pole, B) <= PoleMarkRadius) return Fail(T, "touches a pole mark");
    }
    if (!GridLabel) continue;

    // Whole degrees, and standing by the point of the line it names.
    const int32_t G = Options.Grid;
    if (T.Degrees % G != 0) return Fail(T, "is not on the grid");
    if (T.Role == DiscTextRole::Latitude) {
      if (T.Text != WantLatitudeText(T.Degrees)) return Fail(T, "is not its latitude");
      const Point Own = Pr.Page(Heliographic(T.Degrees, 0.0));
      if (T.Degrees == 0) {
        // The equator's label stands above that heavier line and rises
        // with its slope: the start of its baseline within 3 mm of the
        // crossing with the central meridian.
        if (Distance(Own, {B.Left, B.Bottom}) > 3.0) return Fail(T, "stands away from the equator");
      } else {
        // The others stand on their parallels beside the central meridian:
        // the box within 2.5 mm of the parallel's point on it, and the
        // box's centre nearer to its own parallel than to the next ones.
        if (DistanceToBox(Own, B) > 2.5) return Fail(T, "stands away from its parallel");
        const Point Centre = {(B.Left + B.Right) / 2.0, (B.Top + B.Bottom) / 2.0};
        const auto Near = [&Pr, &NearCentre](int32_t Lat) -> const std::vector<Point>& {
          std::vector<Point>& Line = NearCentre[Lat + 90];
          if (Line.empty()) {
            Line = VisiblePolyline(Pr, -30.0, 30.0, [Lat](double W) { return Heliographic(Lat, W); });
          }
          return Line;
        };
        const double ToOwn = PolylineDistance(Centre, Near(T.Degrees));
        for (const int32_t Next : {T.Degrees - G, T.Degrees + G}) {
          if (Next <= -90 || Next >= 90) continue;
          if (!(ToOwn < PolylineDistance(Centre, Near(Next)))) {
            return Fail(T, "stands nearer to the next parallel");
          }
        }
      }
      LatitudeZero |= T.Degrees == 0;
      LatitudeNorth |= T.Degrees > 0;
      LatitudeSouth |= T.Degrees < 0;
      continue;
    }
    double West = 0.0;
    if (Options.Meridians == DiscMeridians::Central) {
      const int32_t Abs = T.Degrees < 0 ? -T.Degrees : T.Degrees;
      if (T.Degrees == 0 || Abs > 180 ||
          T.Text != (T.Degrees > 0 ? "W" : "E") + std::to_string(Abs)) {
        return Fail(T, "is not its distance from the central meridian");
      }
      West = T.Degrees;
    } else {
      // A Carrington longitude with the degree sign and L, never a bare
      // number that reads as a latitude.
      if (T.Degrees < 0 || T.Degrees >= 360 ||
          T.Text != std::to_string(T.Degrees) + "\xC2\xB0L") {
        return Fail(T, "is not its Carrington longitude");
      }
      West = T.Degrees - L0Deg;  // reduced to (-180, 180]: the side it stands on
      if (West > 180.0) West -= 360.0;
      if (West <= -180.0) West += 360.0;
    }
    if (T.Role == DiscTextRole::Longitude) {
      // Below the equator beside its meridian: the top corner at the
      // meridian (left, or right for a label left of it) within 3.5 mm of
      // the crossing and nearer to it than to the crossings of the next
      // meridians either side.
      const Point On = Pr.Page(Heliographic(0.0, West));
      if (!Pr.Visible(Heliographic(0.0, West))) return Fail(T, "names a hidden crossing");
      const bool RightOfIt = B.Left >= On.X;
      const Point Corner = {RightOfIt ? B.Left : B.Right, B.Top};
      const double Own = Distance(On, Corner);
      if (Own > 3.5 || !(RightOfIt || B.Right <= On.X) || B.Top < On.Y - 0.5) {
        return Fail(T, "does not stand beside its meridian below the equator");
      }
      for (const double Next : {West - G, West + G}) {
        if (!(Own < Distance(Pr.Page(Heliographic(0.0, Next)), Corner))) {
          return Fail(T, "stands nearer to the next meridian");
        }
      }
      (West > 0.0 ? EquatorWest : EquatorEast) = true;
    } else {
      // Outside the limb, near the meridian's end on it.  The meridian
      // runs from the visible pole to the limb; in the perspective, for
      // |sin B0| < 1 / D, both poles are hidden and it has two ends on the
      // limb.  Each end: halving within the degree of latitude where the
      // meridian passes behind.
      double Nearest = HUGE_VAL;
      for (double Lat = -90.0; Lat < 90.0; Lat += 1.0) {
        double Lo = Lat, Hi = Lat + 1.0;
        const bool LoSeen = Pr.Visible(Heliographic(Lo, West));
        if (LoSeen == Pr.Visible(Heliographic(Hi, West))) continue;
        for (int K = 0; K < 60; ++K) {
          const double Mid = 0.5 * (Lo + Hi);
          (Pr.Visible(Heliographic(Mid, West)) == LoSeen ? Lo : Hi) = Mid;
        }
        Nearest = std::fmin(Nearest,
                            DistanceToBox(Pr.Page(Heliographic(LoSeen ? Lo : Hi, West)), B));
      }
      if (!(Nearest <= 3.0)) return Fail(T, "stands away from its meridian's end");
    }
  }
  if (Options.Grid > 0 && !(LatitudeZero && LatitudeNorth && LatitudeSouth)) {
    ADD_FAILURE() << Where.str() << ": the central meridian lacks its latitudes"
                  << (LatitudeZero ? "" : " 0") << (LatitudeNorth ? "" : " north")
                  << (LatitudeSouth ? "" : " south");
    return false;
  }
  if (Options.Grid > 0 && Options.Diameter >= 100.0 && !(EquatorEast && EquatorWest)) {
    ADD_FAILURE() << Where.str() << ": no meridian labels on the equator"
                  << (EquatorEast ? "" : " east") << (EquatorWest ? "" : " west");
    return false;
  }
  return true;
}

// 1000 instants from 1600 to 2400 at every grid, each at the smallest and
// the largest diameter and one between, mirrored or not, with either kind
// of meridians, and most with marks.  The pages are independent: four threads share them.
TEST(DiscLabelSweep, NoLabelTouchesAnotherTextALineOrTheMargins) {
  const JulianDate First = JulianDateAt(CalendarDate{1, 1, 1600}, 0, 0, 0.0L);
  const JulianDate Last = JulianDateAt(CalendarDate{1, 1, 2400}, 0, 0, 0.0L);
  constexpr uint32_t Instants = 1000, Workers = 4;
  SweepCounts Counts[Workers];
  int32_t Faults[Workers] = {};
  const auto Sweep = [&](uint32_t Worker) {
    for (uint32_t K = Worker; K < Instants && Faults[Worker] < 5; K += Workers) {
      const JulianDate JD = First + (Last - First) * static_cast<long double>(Spread(K, 0.1));
      for (const int32_t Grid : {0, 5, 10, 15, 30}) {
        for (const double Diameter : {DiscSmallestDiameter, 50.0 + 120.0 * Spread(K, 0.37),
                                      DiscLargestDiameter}) {
          DiscOptions Options;
          Options.Diameter = std::round(Diameter * 10.0) / 10.0;
          Options.Grid = Grid;
          Options.Mirror = Spread(K, 0.71) < 0.5;
          Options.Meridians =
              Spread(K + static_cast<uint32_t>(Grid), 0.53) < 0.5 ? DiscMeridians::Central
                                                                   : DiscMeridians::Carrington;
          // Groups of one to three spots a few degrees apart, as a
          // drawing reduced the day before gives them, on most pages.
          const double Centre = static_cast<double>(SolarOrientationAt(JD).L0) / DegreeD;
          const int32_t Groups = static_cast<int32_t>(9.0 * Spread(K + static_cast<uint32_t>(Grid), 0.29));
          for (int32_t Group = 0; Group < Groups; ++Group) {
            const uint32_t Key = K * 16u + static_cast<uint32_t>(Group);
            const double Lat = -40.0 + 80.0 * Spread(Key, 0.13);
            const double Lon = Centre - 100.0 + 200.0 * Spread(Key, 0.61);
            const int32_t Spots = 1 + static_cast<int32_t>(3.0 * Spread(Key, 0.83));
            const std::string Name = Spread(Key, 0.47) < 0.8 ? "AR 127" + std::to_string(10 + Group)
                                                             : "Group beside the faculae " + std::to_string(Group);
            for (int32_t Spot = 0; Spot < Spots; ++Spot) {
              Options.Marks.push_back({Lat + 0.4 * Spot, Lon + 4.0 * Spot,
                                       Spots == 1 ? Name : Name + " " + "pfc"[Spot]});
            }
          }
          if (!CheckPage(JD, Options, Counts[Worker])) ++Faults[Worker];
        }
      }
    }
  };
  std::vector<std::thread> Threads;
  for (uint32_t W = 0; W < Workers; ++W) Threads.emplace_back(Sweep, W);
  for (std::thread& T : Threads) T.join();
  SweepCounts All;
  int32_t AllFaults = 0;
  for (uint32_t W = 0; W < Workers; ++W) {
    All.Pages += Counts[W].Pages;
    All.Labels += Counts[W].Labels;
    AllFaults += Faults[W];
  }
  EXPECT_EQ(AllFaults, 0);
  EXPECT_EQ(All.Pages, 15000);
  EXPECT_GT(All.Labels, 15000 * 10);
}

}  // namespace
