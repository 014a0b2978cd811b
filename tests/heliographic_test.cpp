#include "sunpole/heliographic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"
#include "ephemeris/sun_theory.h"
#include "tests/test_support.h"

using namespace sunpole;

namespace {

using sunpole::DiscGeometry;
using sunpole::DiscPoint;
using sunpole::DiscProjection;
using sunpole::HeliographicPoint;

constexpr long double Pi = 3.14159265358979323846L;
constexpr long double Degree = Pi / 180.0L;
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
// One second of time, days.
constexpr long double Second = 1.0L / 86400.0L;

// Instants spread over the model's range of use, with P and B0 of both
// signs: 1900 March (B0 near -7.2), 1955 September (B0 near +7.2), 2000
// January 1.5, 2019 February 3 (P -12.8), 2024 April 8, 2100 June.
constexpr JulianDate Instants[] = {2415080.25L, 2435364.6L,  2451545.0L,
                                   2458517.5L,  2460408.75L, 2488200.3L};
constexpr DiscProjection Projections[] = {DiscProjection::Perspective,
                                          DiscProjection::Orthographic};

// Degrees reduced to (-180, 180].
long double Wrapped(long double Degrees) {
  long double r = std::fmod(Degrees, 360.0L);
  if (r > 180.0L) r -= 360.0L;
  if (r <= -180.0L) r += 360.0L;
  return r;
}

// An independent construction of the view: the Earth and the point as
// vectors in heliographic Stonyhurst coordinates, the sky's axes from
// cross products, the point's direction from the Earth divided along the
// line of sight (the plane of an image), then turned by P.
struct Vector {
  long double x, y, z;
};
Vector Minus(Vector a, Vector b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vector Times(long double k, Vector a) { return {k * a.x, k * a.y, k * a.z}; }
long double Dot(Vector a, Vector b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector Cross(Vector a, Vector b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vector Unit(Vector a) { return Times(1.0L / std::sqrt(Dot(a, a)), a); }

struct ReferencePoint {
  long double X, Y;
  bool Visible;
};

ReferencePoint ReferenceView(const DiscGeometry& G, long double Lat, long double Cmd) {
  const long double B0 = G.Axis.B0, P = G.Axis.P, D = G.Distance;
  const Vector Point = {std::cos(Lat * Degree) * std::cos(Cmd * Degree),
                        std::cos(Lat * Degree) * std::sin(Cmd * Degree), std::sin(Lat * Degree)};
  const Vector Earth = {D * std::cos(B0), 0.0L, D * std::sin(B0)};
  const Vector ToEarth = Unit(Earth);
  const Vector Pole = {0.0L, 0.0L, 1.0L};
  const Vector North = Unit(Minus(Pole, Times(Dot(Pole, ToEarth), ToEarth)));
  const Vector West = Cross(North, ToEarth);
  long double a, b;
  bool Visible;
  if (G.Projection == DiscProjection::Perspective) {
    const Vector Ray = Minus(Point, Earth);
    const long double Along = -Dot(Ray, ToEarth);
    const long double TanRadius = 1.0L / std::sqrt(D * D - 1.0L);
    a = Dot(Ray, West) / Along / TanRadius;
    b = Dot(Ray, North) / Along / TanRadius;
    Visible = Dot(Minus(Earth, Point), Point) >= 0.0L;
  } else {
    a = Dot(Point, West);
    b = Dot(Point, North);
    Visible = Dot(Point, ToEarth) >= 0.0L;
  }
  return {a * std::cos(P) - b * std::sin(P), a * std::sin(P) + b * std::cos(P), Visible};
}

// A grid of heliographic places, near the limb and behind it included.
struct Place {
  double Lat, Cmd;
};
constexpr Place Places[] = {{0, 0},    {15, -30}, {-22.5, 47}, {60, 85},  {-75, -89},
                            {5, 89.7}, {-5, -91}, {30, 120},   {89, 170}, {-89.5, 10},
                            {90, 0},   {-90, 33}, {45, -179},  {0, 180},  {12, 95}};

std::string ProjectionName(DiscProjection Projection) {
  return Projection == DiscProjection::Perspective ? "perspective" : "orthographic";
}

// The geometry of an instant is the model's orientation, to the bit, and
// the distance of the same evaluation of the Sun theory.
TEST(DiscGeometryTest, HoldsTheModelsOrientationAndDistance) {
  for (JulianDate JD : Instants) {
    const AxisOrientation Want = SolarOrientationAt(JD);
    long double R, L, B;
    SunEclipticCoordinates(CenturiesSinceJ2000(JD), L, B, R);
    long double Distance;
    const AxisOrientation Both = SolarOrientationAndDistanceAt(JD, Distance);
    EXPECT_EQ(Distance, R);
    for (DiscProjection Projection : Projections) {
      const DiscGeometry G = sunpole::DiscGeometryAt(JD, Projection);
      for (const AxisOrientation& Got : {G.Axis, Both}) {
        EXPECT_EQ(Got.P, Want.P);
        EXPECT_EQ(Got.B0, Want.B0);
        EXPECT_EQ(Got.L0, Want.L0);
      }
      EXPECT_TRUE(NearL(G.Distance, R * 149597870.7L / 695700.0L, 1e-13L));
    }
  }
}

// The semi-diameter: 959.23" at 1 AU (asin(695700 / 149597870.7), to 25
// digits by hand), and asin(Rsun / R) at the model's distance, which runs
// from about 975.5" in January to about 943.4" in July.
TEST(ApparentRadiusTest, FollowsTheDistance) {
  const AxisOrientation Axis = SolarOrientationAt(2451545.0L);
  EXPECT_NEAR(sunpole::ApparentRadiusArcsec(
                  sunpole::DiscGeometryOf(Axis, 1.0L, DiscProjection::Perspective)),
              959.2311860861601, 1e-9);
  EXPECT_NEAR(sunpole::ApparentRadiusArcsec(
                  sunpole::DiscGeometryOf(Axis, 1.0L, DiscProjection::Orthographic)),
              959.2311860861601, 1e-9);
  struct Season {
    JulianDate JD;
    double Low, High;
  };
  // 2024 January 3 (perihelion) and 2024 July 5 (aphelion).
  for (const Season& s : {Season{2460312.5L, 975.3, 975.8}, Season{2460496.5L, 943.2, 943.6}}) {
    const DiscGeometry G = sunpole::DiscGeometryAt(s.JD, DiscProjection::Perspective);
    const double Got = sunpole::ApparentRadiusArcsec(G);
    long double R, L, B;
    SunEclipticCoordinates(CenturiesSinceJ2000(s.JD), L, B, R);
    EXPECT_NEAR(Got,
                std::asin(695700.0 / static_cast<double>(R * 149597870.7L)) * 206264.80624709636,
                1e-9);
    EXPECT_GT(Got, s.Low);
    EXPECT_LT(Got, s.High);
  }
}

// The centre of the disc is the sub-Earth point: latitude B0, CMD 0,
// Carrington longitude L0, mu 1.
TEST(HeliographicOfDiscPointTest, CentreIsTheSubEarthPoint) {
  for (JulianDate JD : Instants) {
    for (DiscProjection Projection : Projections) {
      const DiscGeometry G = sunpole::DiscGeometryAt(JD, Projection);
      HeliographicPoint Point;
      ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(G, 0.0, 0.0, Point));
      EXPECT_TRUE(NearL(Point.Latitude, G.Axis.B0 / Degree, 1e-13L)) << ProjectionName(Projection);
      EXPECT_EQ(Point.CentralMeridianDistance, 0.0);
      EXPECT_TRUE(NearL(Point.Longitude, G.Axis.L0 / Degree, 1e-12L));
      EXPECT_EQ(Point.Mu, 1.0);
      EXPECT_EQ(Point.Rho, 0.0);
    }
  }
}

// The poles stand at position angle P (north) and P + 180 (south) from the
// centre, at r = cos B0 in the orthographic projection and, seen from the
// Earth, at the reference construction's r (cos B0 within 0.1%).
TEST(DiscPointTest, PolesStandAtThePositionAngle) {
  for (JulianDate JD : Instants) {
    for (DiscProjection Projection : Projections) {
      const DiscGeometry G = sunpole::DiscGeometryAt(JD, Projection);
      for (double Lat : {90.0, -90.0}) {
        DiscPoint Point;
        ASSERT_TRUE(sunpole::DiscPointOfCentralMeridianDistance(G, Lat, 0.0, Point));
        const long double r = std::hypot(static_cast<long double>(Point.X), Point.Y);
        // Position angle from north through east (east is -x).
        const long double Angle = std::atan2(-static_cast<long double>(Point.X), Point.Y);
        const long double Want = Lat > 0 ? G.Axis.P : G.Axis.P + Pi;
        EXPECT_TRUE(NearL(Wrapped((Angle - Want) / Degree), 0.0L, 1e-11L)) << Lat;
        const long double CosB0 = std::cos(static_cast<long double>(G.Axis.B0));
        if (Projection == DiscProjection::Orthographic) {
          EXPECT_TRUE(NearL(r, CosB0, 1e-15L));
        } else {
          const ReferencePoint Ref = ReferenceView(G, Lat, 0.0L);
          EXPECT_TRUE(NearL(r, std::hypot(Ref.X, Ref.Y), 1e-14L));
          EXPECT_TRUE(NearL(r, CosB0, 1e-3L));
        }
        // The pole toward the Earth is seen; the other one is not.
        EXPECT_EQ(Point.Visible, (Lat > 0) == (G.Axis.B0 > 0)) << Lat;
      }
    }
  }
}

// Every place of the grid at every instant, both projections, against the
// independent construction.
TEST(DiscPointTest, AgreesWithVectorConstruction) {
  for (JulianDate JD : Instants) {
    for (DiscProjection Projection : Projections) {
      const DiscGeometry G = sunpole::DiscGeometryAt(JD, Projection);
      for (const Place& p : Places) {
        DiscPoint Got;
        ASSERT_TRUE(sunpole::DiscPointOfCentralMeridianDistance(G, p.Lat, p.Cmd, Got));
        const ReferencePoint Want = ReferenceView(G, p.Lat, p.Cmd);
        const std::string Where =
            ProjectionName(Projection) + " " + std::to_string(p.Lat) + " " + std::to_string(p.Cmd);
        EXPECT_TRUE(NearL(Got.X, Want.X, 1e-12L)) << Where;
        EXPECT_TRUE(NearL(Got.Y, Want.Y, 1e-12L)) << Where;
        EXPECT_EQ(Got.Visible, Want.Visible) << Where;
        // The same place by its Carrington longitude.
        DiscPoint ByLongitude;
        ASSERT_TRUE(sunpole::DiscPointOfCarringtonLongitude(
            G, p.Lat, static_cast<double>(p.Cmd + G.Axis.L0 / Degree), ByLongitude));
        EXPECT_TRUE(NearL(ByLongitude.X, Want.X, 1e-12L)) << Where;
        EXPECT_TRUE(NearL(ByLongitude.Y, Want.Y, 1e-12L)) << Where;
      }
    }
  }
}

// Disc -> heliographic -> disc over a polar grid out to the limb itself,
// and heliographic -> disc -> heliographic for the visible places.
TEST(RoundTripTest, DiscToHeliographicAndBack) {
  for (JulianDate JD : Instants) {
    for (DiscProjection Projection : Projections) {
      const DiscGeometry G = sunpole::DiscGeometryAt(JD, Projection);
      for (double r : {0.0, 0.1, 0.5, 0.9, 0.99, 0.999999, 1.0}) {
        for (int32_t k = 0; k < 12; ++k) {
          const double Angle = 0.5236 * k + 0.1;
          const double X = r * std::cos(Angle), Y = r * std::sin(Angle);
          HeliographicPoint Helio;
          ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(G, X, Y, Helio)) << r;
          DiscPoint Back;
          ASSERT_TRUE(
              sunpole::DiscPointOfCarringtonLongitude(G, Helio.Latitude, Helio.Longitude, Back));
          // At the limb the heliographic place is resolved to about 1e-8
          // degrees only, which moves the disc position by less than 1e-9.
          const long double Tol = r == 1.0 ? 1e-8L : 1e-11L;
          EXPECT_TRUE(NearL(Back.X, X, Tol)) << ProjectionName(Projection) << " r " << r;
          EXPECT_TRUE(NearL(Back.Y, Y, Tol)) << ProjectionName(Projection) << " r " << r;
          EXPECT_TRUE(NearL(Back.Mu, Helio.Mu, 1e-15L));
          EXPECT_TRUE(NearL(Back.Rho, Helio.Rho, r == 1.0 ? 1e-6L : 1e-9L));
          if (r < 1.0) {
            EXPECT_TRUE(Back.Visible);
          }
        }
      }
      for (const Place& p : Places) {
        DiscPoint Disc;
        ASSERT_TRUE(sunpole::DiscPointOfCentralMeridianDistance(G, p.Lat, p.Cmd, Disc));
        if (!Disc.Visible) continue;
        HeliographicPoint Back;
        ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(G, Disc.X, Disc.Y, Back));
        EXPECT_TRUE(NearL(Back.Latitude, p.Lat, 1e-9L)) << p.Lat << " " << p.Cmd;
        if (std::fabs(p.Lat) < 90.0) {
          EXPECT_TRUE(NearL(Wrapped(Back.CentralMeridianDistance - p.Cmd), 0.0L, 1e-9L))
              << p.Lat << " " << p.Cmd;
        }
      }
    }
  }
}

// With B0 = 0 and P = 0 at 1 AU, on the equator: the perspective limb is
// where the ray from the Earth grazes the Sun, rho = acos(Rsun / AU) =
// 89.7335469 degrees (to 17 digits by hand); the orthographic limb is at
// 90.  A place just before it faces the Earth, one just after does not.
TEST(LimbTest, VisibleCapEndsAtTheGrazingRay) {
  AxisOrientation Axis;
  Axis.P = 0.0;
  Axis.B0 = 0.0;
  Axis.L0 = 1.0;
  struct LimbCase {
    DiscProjection Projection;
    long double Rho;
  };
  for (const LimbCase& c : {LimbCase{DiscProjection::Perspective, 89.733546892753844L},
                            LimbCase{DiscProjection::Orthographic, 90.0L}}) {
    const DiscGeometry G = sunpole::DiscGeometryOf(Axis, 1.0L, c.Projection);
    const std::string Name = ProjectionName(c.Projection);
    HeliographicPoint Limb;
    ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(G, 1.0, 0.0, Limb));
    EXPECT_TRUE(NearL(Limb.Rho, c.Rho, 1e-9L)) << Name;
    EXPECT_TRUE(NearL(Limb.CentralMeridianDistance, c.Rho, 1e-9L)) << Name;
    EXPECT_TRUE(NearL(Limb.Latitude, 0.0L, 1e-12L)) << Name;
    EXPECT_TRUE(NearL(Limb.Mu, std::cos(c.Rho * Degree), 1e-12L)) << Name;
    for (double Side : {1.0, -1.0}) {
      DiscPoint Before, After;
      const double Edge = static_cast<double>(c.Rho);
      ASSERT_TRUE(
          sunpole::DiscPointOfCentralMeridianDistance(G, 0.0, Side * (Edge - 1e-6), Before));
      ASSERT_TRUE(sunpole::DiscPointOfCentralMeridianDistance(G, 0.0, Side * (Edge + 1e-6), After));
      EXPECT_TRUE(Before.Visible) << Name << " " << Side;
      EXPECT_FALSE(After.Visible) << Name << " " << Side;
      EXPECT_LT(std::fabs(Before.X), 1.0) << Name;
      EXPECT_TRUE(NearL(Before.X, Side, 1e-9L)) << Name;
      EXPECT_TRUE(NearL(Before.Y, 0.0L, 1e-15L)) << Name;
    }
  }
}

// Refused input: off the disc, not finite, latitude beyond the poles.
struct DiscInputCase {
  const char* label;
  double X, Y;
};
constexpr DiscInputCase BadDiscInputs[] = {
    {"JustOutside", 1.0000001, 0.0},
    {"OutsideDiagonal", 0.8, 0.6000001},
    {"FarOutside", -3.0, 4.0},
    {"NaNX", NaN, 0.0},
    {"NaNY", 0.0, NaN},
    {"InfiniteX", Inf, 0.0},
    {"InfiniteY", 0.0, -Inf},
};

class BadDiscInputTest : public testing::TestWithParam<DiscInputCase> {};
TEST_P(BadDiscInputTest, IsRefused) {
  const DiscInputCase& c = GetParam();
  for (DiscProjection Projection : Projections) {
    HeliographicPoint Point;
    EXPECT_FALSE(sunpole::HeliographicOfDiscPoint(sunpole::DiscGeometryAt(2451545.0L, Projection),
                                                  c.X, c.Y, Point));
    EXPECT_TRUE(std::isnan(Point.Latitude) && std::isnan(Point.Longitude) &&
                std::isnan(Point.CentralMeridianDistance) && std::isnan(Point.Mu) &&
                std::isnan(Point.Rho));
  }
}
INSTANTIATE_TEST_SUITE_P(Refused, BadDiscInputTest, testing::ValuesIn(BadDiscInputs),
                         LabelOf<DiscInputCase>);

struct PlaceInputCase {
  const char* label;
  double Lat, Lon;
  bool Accepted;
};
constexpr PlaceInputCase PlaceInputs[] = {
    {"NorthPole", 90.0, 10.0, true},        {"SouthPole", -90.0, 10.0, true},
    {"LargeLongitude", 10.0, 7200.5, true}, {"NegativeLongitude", 10.0, -400.0, true},
    {"BeyondNorth", 90.000001, 0.0, false}, {"BeyondSouth", -91.0, 0.0, false},
    {"NaNLatitude", NaN, 0.0, false},       {"InfiniteLatitude", Inf, 0.0, false},
    {"NaNLongitude", 0.0, NaN, false},      {"InfiniteLongitude", 0.0, -Inf, false},
};

class PlaceInputTest : public testing::TestWithParam<PlaceInputCase> {};
TEST_P(PlaceInputTest, AcceptedOnlyOnTheSphere) {
  const PlaceInputCase& c = GetParam();
  const DiscGeometry G = sunpole::DiscGeometryAt(2460408.75L, DiscProjection::Perspective);
  DiscPoint ByCmd, ByLon;
  EXPECT_EQ(sunpole::DiscPointOfCentralMeridianDistance(G, c.Lat, c.Lon, ByCmd), c.Accepted);
  EXPECT_EQ(sunpole::DiscPointOfCarringtonLongitude(G, c.Lat, c.Lon, ByLon), c.Accepted);
  for (const DiscPoint& p : {ByCmd, ByLon}) {
    EXPECT_EQ(std::isfinite(p.X) && std::isfinite(p.Y), c.Accepted);
    if (!c.Accepted) {
      EXPECT_FALSE(p.Visible);
    }
  }
  if (c.Accepted) {
    // A longitude and the same one a number of turns away are one place.
    DiscPoint Reduced;
    ASSERT_TRUE(
        sunpole::DiscPointOfCentralMeridianDistance(G, c.Lat, std::fmod(c.Lon, 360.0), Reduced));
    EXPECT_TRUE(NearL(ByCmd.X, Reduced.X, 1e-12L));
    EXPECT_TRUE(NearL(ByCmd.Y, Reduced.Y, 1e-12L));
  }
}
INSTANTIATE_TEST_SUITE_P(Places, PlaceInputTest, testing::ValuesIn(PlaceInputs),
                         LabelOf<PlaceInputCase>);

TEST(DiscGeometryTest, NonFiniteInstantRefusesEveryPoint) {
  for (long double JD : {std::numeric_limits<long double>::quiet_NaN(),
                         std::numeric_limits<long double>::infinity()}) {
    const DiscGeometry G = sunpole::DiscGeometryAt(JD, DiscProjection::Perspective);
    HeliographicPoint Helio;
    DiscPoint Disc;
    EXPECT_FALSE(sunpole::HeliographicOfDiscPoint(G, 0.0, 0.0, Helio));
    EXPECT_FALSE(sunpole::DiscPointOfCentralMeridianDistance(G, 0.0, 0.0, Disc));
  }
}

// The perspective against the orthographic projection: the same centre,
// and near the limb the reduction parts, the heliocentric angle by the
// 0.27 degrees of the limbs' difference at r = 1.
TEST(ProjectionTest, PerspectiveDiffersTowardTheLimb) {
  const DiscGeometry Near = sunpole::DiscGeometryAt(2460408.75L, DiscProjection::Perspective);
  const DiscGeometry Far = sunpole::DiscGeometryAt(2460408.75L, DiscProjection::Orthographic);
  HeliographicPoint a, b;
  ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(Near, 0.0, 0.0, a));
  ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(Far, 0.0, 0.0, b));
  EXPECT_EQ(a.Latitude, b.Latitude);
  EXPECT_EQ(a.Longitude, b.Longitude);
  ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(Near, 0.0, 1.0, a));
  ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(Far, 0.0, 1.0, b));
  // 90 - acos(Rsun / distance) at the distance of 2024 April 8.
  const long double Gap = 90.0L - std::acos(1.0L / Near.Distance) / Degree;
  EXPECT_TRUE(NearL(b.Rho - a.Rho, Gap, 1e-9L));
  EXPECT_GT(Gap, 0.26L);
  EXPECT_LT(Gap, 0.28L);
}

// The heliocentric angle at a distance r from the centre, by the sine rule
// in the triangle Sun, Earth, point: the ray leaves the Earth at an angle
// eps from the centre, tan eps = r tan(apparent radius), and meets the
// surface at rho = asin(D sin eps) - eps (D in solar radii); the
// orthographic rho is asin r.  Their difference is close to r times the
// apparent radius, 0.27 degrees.
TEST(ProjectionTest, HeliocentricAngleBySineRule) {
  const JulianDate JD = 2451545.0L;
  const DiscGeometry Near = sunpole::DiscGeometryAt(JD, DiscProjection::Perspective);
  const DiscGeometry Far = sunpole::DiscGeometryAt(JD, DiscProjection::Orthographic);
  const long double D = Near.Distance;
  const long double TanRadius = 1.0L / std::sqrt(D * D - 1.0L);
  const long double RadiusDegrees = std::asin(1.0L / D) / Degree;
  for (double r : {0.0, 0.25, 0.5, 0.9, 0.99, 1.0}) {
    const double X = -0.6 * r, Y = 0.8 * r;
    HeliographicPoint a, b;
    ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(Near, X, Y, a));
    ASSERT_TRUE(sunpole::HeliographicOfDiscPoint(Far, X, Y, b));
    const long double Eps = std::atan(std::hypot(static_cast<long double>(X), Y) * TanRadius);
    const long double Want = (std::asin(std::min(1.0L, D * std::sin(Eps))) - Eps) / Degree;
    EXPECT_TRUE(NearL(a.Rho, Want, 1e-9L)) << r;
    EXPECT_TRUE(
        NearL(b.Rho, std::asin(std::min(1.0L, std::hypot(static_cast<long double>(X), Y))) / Degree,
              r == 1.0 ? 1e-6L : 1e-9L))
        << r;
    if (r < 0.95) {
      EXPECT_TRUE(NearL(b.Rho - a.Rho, r * RadiusDegrees, 0.002L)) << r;
    }
  }
}

// Rotation N starts where the whole part of the rotation number turns
// from N - 1 to N: one second before and after the instant found.
struct RotationCase {
  const char* label;
  int64_t N;
};
constexpr RotationCase RotationCases[] = {
    {"First", 1},          {"Second", 2},      {"Year1928", 1000},
    {"Year2000", 1960},    {"Year2024", 2282}, {"Last", 2400},
    {"BeforeFirst", -100}, {"Year2500", 9000}, {"Year3000", 15700},
};

class RotationStartTest : public testing::TestWithParam<RotationCase> {};
TEST_P(RotationStartTest, WholePartTurnsThere) {
  const RotationCase& c = GetParam();
  const JulianDate Start = sunpole::CarringtonRotationStart(c.N);
  ASSERT_TRUE(std::isfinite(Start));
  const long double N = static_cast<long double>(c.N);
  EXPECT_EQ(std::floor(CarringtonRotation(Start - Second)), N - 1.0L);
  EXPECT_EQ(std::floor(CarringtonRotation(Start + Second)), N);
  // L0 is then within a thousandth of a second of rotation of 0 or 360.
  const long double L0 = SolarOrientationAt(Start).L0 / Degree;
  EXPECT_TRUE(NearL(Wrapped(L0), 0.0L, 2e-6L)) << L0;
}
INSTANTIATE_TEST_SUITE_P(Rotations, RotationStartTest, testing::ValuesIn(RotationCases),
                         LabelOf<RotationCase>);

// Against other sources: rotation 1 began 1853 November 9 at 21:37 UT in
// the model (its own epoch of the rotation number, JD 2398167.4009319);
// SunPy's carrington_rotation_time puts the starts of 1000, 2282 and 2400
// at JD 2425415.49478, 2460382.44065 and 2463600.76299 (UTC), and its L0
// differs from the model's by up to 0.14 degrees (light time, rotation
// rate, pole), some 15 minutes of rotation.
TEST(RotationStartTest, AgreesWithOtherSources) {
  EXPECT_TRUE(NearL(sunpole::CarringtonRotationStart(1), 2398167.4009319L, Second));
  struct Published {
    int64_t N;
    long double JD;
  };
  for (const Published& p : {Published{1000, 2425415.49478L}, Published{2282, 2460382.44065L},
                             Published{2400, 2463600.76299L}}) {
    EXPECT_TRUE(NearL(sunpole::CarringtonRotationStart(p.N), p.JD, 20.0L / 1440.0L)) << p.N;
  }
}

TEST(RotationStartTest, NonFiniteGivesNaNAndFarFutureEnds) {
  EXPECT_TRUE(std::isnan(
      sunpole::InstantOfCarringtonRotation(std::numeric_limits<long double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(
      sunpole::InstantOfCarringtonRotation(std::numeric_limits<long double>::infinity())));
  // Half a rotation later is half a synodic period later, within the
  // 0.25% by which the Earth's speed changes the period.
  const long double Half =
      sunpole::InstantOfCarringtonRotation(2300.5L) - sunpole::CarringtonRotationStart(2300);
  EXPECT_TRUE(NearL(Half, 27.2753L / 2.0L, 0.05L)) << Half;
}

// Passages of a Carrington longitude across the central meridian: L0
// equals it there, the rotation number's fraction rises through
// (360 - lon) / 360, and the first one found is not before the instant
// given and less than a rotation after it.
struct PassageCase {
  const char* label;
  double Longitude;
  JulianDate From;
};
constexpr PassageCase PassageCases[] = {
    {"Zero", 0.0, 2460408.75L},
    {"ThreeSixty", 360.0, 2460408.75L},
    {"JustBelowWrap", 359.9999, 2460408.75L},
    {"JustAboveWrap", 0.0001, 2460408.75L},
    {"Middle", 180.0, 2451545.0L},
    {"Negative", -10.0, 2415080.25L},
    {"SeveralTurns", 720.5, 2488200.3L},
    {"Year1900", 42.0, 2415020.5L},
};

class PassageTest : public testing::TestWithParam<PassageCase> {};
TEST_P(PassageTest, L0EqualsTheLongitude) {
  const PassageCase& c = GetParam();
  const JulianDate t = sunpole::NextCentralMeridianPassage(c.Longitude, c.From);
  ASSERT_TRUE(std::isfinite(t));
  EXPECT_GE(t, c.From);
  EXPECT_LT(t, c.From + 27.4L);
  const long double Want = std::fmod(std::fmod(c.Longitude, 360.0) + 360.0, 360.0);
  // 1 s of rotation is 0.00015 degrees of L0.
  const long double L0 = SolarOrientationAt(t).L0 / Degree;
  EXPECT_TRUE(NearL(Wrapped(L0 - Want), 0.0L, 1e-6L)) << L0;
  const long double Target = 1.0L - Want / 360.0L;
  auto Fraction = [](long double R) { return R - std::floor(R); };
  const long double Before = Fraction(CarringtonRotation(t - 60.0L * Second) - Target);
  const long double After = Fraction(CarringtonRotation(t + 60.0L * Second) - Target);
  EXPECT_GT(Before, 0.99L);  // just under the target, a whole number below
  EXPECT_LT(After, 0.01L);
  // Asked again from the passage itself, it is found again.
  EXPECT_TRUE(NearL(sunpole::NextCentralMeridianPassage(c.Longitude, t), t, Second));
}
INSTANTIATE_TEST_SUITE_P(Passages, PassageTest, testing::ValuesIn(PassageCases),
                         LabelOf<PassageCase>);

// A year of passages of one longitude, stepped as a caller lists a range:
// 13 or 14, each a synodic period after the one before (27.19 to 27.35
// days: the Earth's speed changes by 3.4% over the year, and the tilt of the
// solar equator by up to 0.8% the rate at which the Earth's heliographic
// longitude moves);
// those of longitude 0 are the rotation starts.
TEST(PassageTest, AYearOfPassages) {
  const JulianDate From = 2460310.5L, To = From + 365.0L;
  for (double Longitude : {0.0, 137.5}) {
    int32_t Count = 0;
    JulianDate Last = 0.0L;
    for (JulianDate t = sunpole::NextCentralMeridianPassage(Longitude, From); t <= To;
         t = sunpole::NextCentralMeridianPassage(Longitude, t + 1.0L)) {
      if (Count > 0) {
        EXPECT_GT(t - Last, 27.19L);
        EXPECT_LT(t - Last, 27.35L);
      }
      if (Longitude == 0.0) {
        const long double N = std::floor(CarringtonRotation(t + Second));
        EXPECT_TRUE(NearL(t, sunpole::CarringtonRotationStart(static_cast<int64_t>(N)), Second));
      }
      Last = t;
      ASSERT_LT(++Count, 20);
    }
    EXPECT_GE(Count, 13);
    EXPECT_LE(Count, 14);
  }
  EXPECT_TRUE(std::isnan(sunpole::NextCentralMeridianPassage(NaN, From)));
  EXPECT_TRUE(std::isnan(
      sunpole::NextCentralMeridianPassage(10.0, std::numeric_limits<long double>::quiet_NaN())));
}

}  // namespace
