// Disc positions and heliographic coordinates for one instant; the
// instants of Carrington rotation numbers are in rotation_search.cpp.
//
// Frames, all right-handed, unit sphere of the Sun:
// - heliographic (Stonyhurst): x toward the Earth's meridian on the solar
//   equator, y toward the west, z toward the solar north pole;
// - heliocentric toward the observer: x west, y the solar north pole
//   projected on the sky, z toward the observer at Distance;
// - the disc: the tangent plane of the observer's view, in units of the
//   tangent of the apparent radius, turned by P so that y is celestial north.
// Going from the first to the second turns by B0 about the west axis; from
// the second to the disc, a ray from the observer to the point, then a turn
// by P about the line of sight.

#include "sunpole/heliographic.h"

#include <cmath>
#include <limits>

#include "ephemeris/constants.h"
#include "ephemeris/degrees360.h"
#include "ephemeris/extended_trig.h"
#include "ephemeris/solar_axis.h"

namespace sunpole {
namespace {

// x^2 + y^2 up to this counts as on the disc: 1 plus 4 units in the last
// place of a double.
constexpr long double LimbSlack = 1.0L + 4.0L * 0x1.0p-53L;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

void SetNaN(HeliographicPoint& Point) {
  Point.Latitude = NaN;
  Point.Longitude = NaN;
  Point.CentralMeridianDistance = NaN;
  Point.Rho = NaN;
  Point.Mu = NaN;
}

void SetNaN(DiscPoint& Point) {
  Point.X = NaN;
  Point.Y = NaN;
  Point.Rho = NaN;
  Point.Mu = NaN;
  Point.Visible = false;
}

}  // namespace

DiscGeometry DiscGeometryOf(const AxisOrientation& Axis, long double DistanceAu,
                            DiscProjection Projection) {
  DiscGeometry G;
  G.Axis = Axis;
  G.Projection = Projection;
  G.Distance = DistanceAu * AstronomicalUnitKm / SolarRadiusKm;
  SineCosine(static_cast<long double>(Axis.P), G.SinP, G.CosP);
  SineCosine(static_cast<long double>(Axis.B0), G.SinB0, G.CosB0);
  G.L0Degrees = Degrees360(static_cast<long double>(Axis.L0) * FullDegreesPerRadian);
  if (Projection == DiscProjection::Perspective) {
    G.TanRadius = 1.0L / std::sqrt(G.Distance * G.Distance - 1.0L);
    G.LimbMu = 1.0L / G.Distance;
  } else {
    G.TanRadius = 0.0L;
    G.LimbMu = 0.0L;
  }
  return G;
}

DiscGeometry DiscGeometryAt(JulianDate JD, DiscProjection Projection) {
  long double DistanceAu;
  const AxisOrientation Axis = SolarOrientationAndDistanceAt(JD, DistanceAu);
  return DiscGeometryOf(Axis, DistanceAu, Projection);
}

double ApparentRadiusArcsec(const DiscGeometry& Geometry) {
  const long double D = Geometry.Distance;
  return static_cast<double>(std::atan(1.0L / std::sqrt(D * D - 1.0L)) * FullArcsecondsPerRadian);
}

bool HeliographicOfDiscPoint(const DiscGeometry& Geometry, double X, double Y,
                             HeliographicPoint& Point) {
  const long double SkyX = static_cast<long double>(X), SkyY = static_cast<long double>(Y);
  long double r2 = SkyX * SkyX + SkyY * SkyY;
  // A point given on the limb in doubles (0.6, 0.8) can come out a few
  // units of the doubles' last place beyond it: taken as on the limb.
  // Also false for NaN in X, Y or the geometry.
  if (!(r2 <= LimbSlack) || !std::isfinite(Geometry.CosP) || !std::isfinite(Geometry.TanRadius)) {
    SetNaN(Point);
    return false;
  }
  // Turned by -P: a toward the solar west, b toward the projected pole.
  if (r2 > 1.0L) r2 = 1.0L;
  const long double a = SkyX * Geometry.CosP + SkyY * Geometry.SinP;
  const long double b = SkyY * Geometry.CosP - SkyX * Geometry.SinP;
  const long double Depth = std::sqrt(1.0L - r2);
  long double x, y, z;
  if (Geometry.Projection == DiscProjection::Perspective) {
    // The ray from (0, 0, D) toward (a q, b q, -1) meets the sphere first
    // at the parameter s = (D - sqrt(1 - r^2)) / (1 + q^2 r^2), since
    // q^2 (D^2 - 1) = 1; z = D - s is written without the cancellation.
    const long double D = Geometry.Distance, q = Geometry.TanRadius;
    const long double Spread = 1.0L + q * q * r2;
    const long double s = (D - Depth) / Spread;
    x = s * a * q;
    y = s * b * q;
    z = (D * q * q * r2 + Depth) / Spread;
  } else {
    x = a;
    y = b;
    z = Depth;
  }
  // Turned by -B0 about the west axis into heliographic Stonyhurst.
  const long double North = y * Geometry.CosB0 + z * Geometry.SinB0;
  const long double Front = z * Geometry.CosB0 - y * Geometry.SinB0;
  const long double Across = std::sqrt(Front * Front + x * x);
  const long double Cmd = ArcTangent2(x, Front) * FullDegreesPerRadian;
  Point.Latitude = static_cast<double>(ArcTangent2(North, Across) * FullDegreesPerRadian);
  Point.CentralMeridianDistance = static_cast<double>(Cmd);
  Point.Longitude = Degrees360(Geometry.L0Degrees + Cmd);
  Point.Rho = static_cast<double>(ArcTangent2(std::sqrt(x * x + y * y), z) * FullDegreesPerRadian);
  Point.Mu = static_cast<double>(z);
  return true;
}

bool DiscPointOfCentralMeridianDistance(const DiscGeometry& Geometry, double Latitude,
                                        double CentralMeridianDistance, DiscPoint& Point) {
  if (!(std::fabs(Latitude) <= 90.0) || !std::isfinite(CentralMeridianDistance) ||
      !std::isfinite(Geometry.CosP) || !std::isfinite(Geometry.TanRadius)) {
    SetNaN(Point);
    return false;
  }
  long double SinLat, CosLat, SinCmd, CosCmd;
  SineCosine(static_cast<long double>(Latitude) * FullDegreesToRadians, SinLat, CosLat);
  // The longitude reduced first, so that large values keep their precision
  // in degrees.
  SineCosine(
      std::fmod(static_cast<long double>(CentralMeridianDistance), 360.0L) * FullDegreesToRadians,
      SinCmd, CosCmd);
  const long double Front = CosLat * CosCmd, West = CosLat * SinCmd;
  // Turned by B0 about the west axis toward the observer.
  const long double x = West;
  const long double y = SinLat * Geometry.CosB0 - Front * Geometry.SinB0;
  const long double z = SinLat * Geometry.SinB0 + Front * Geometry.CosB0;
  long double a, b;
  if (Geometry.Projection == DiscProjection::Perspective) {
    // Tangent-plane coordinates of the ray from (0, 0, D), over tan of the
    // apparent radius.
    const long double Scale = 1.0L / ((Geometry.Distance - z) * Geometry.TanRadius);
    a = x * Scale;
    b = y * Scale;
  } else {
    a = x;
    b = y;
  }
  Point.X = static_cast<double>(a * Geometry.CosP - b * Geometry.SinP);
  Point.Y = static_cast<double>(a * Geometry.SinP + b * Geometry.CosP);
  Point.Rho = static_cast<double>(ArcTangent2(std::sqrt(x * x + y * y), z) * FullDegreesPerRadian);
  Point.Mu = static_cast<double>(z);
  Point.Visible = z >= Geometry.LimbMu;
  return true;
}

bool DiscPointOfCarringtonLongitude(const DiscGeometry& Geometry, double Latitude, double Longitude,
                                    DiscPoint& Point) {
  if (!std::isfinite(Longitude)) {
    SetNaN(Point);
    return false;
  }
  // Reduced before L0 is taken off, so that the CMD stays exact in extended.
  const long double Cmd =
      static_cast<long double>(Degrees360(static_cast<long double>(Longitude))) -
      Geometry.L0Degrees;
  return DiscPointOfCentralMeridianDistance(Geometry, Latitude, static_cast<double>(Cmd), Point);
}

}  // namespace sunpole
