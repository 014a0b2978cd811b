// Disc positions reduced to heliographic coordinates in bulk, for comparing
// with another program, and a timing of one reduction against one
// orientation.
//
//   sunpole_spot_points reduce < lines    each line "JD X Y", or
//                                         "JD X Y P B0 L0 R" with P, B0, L0
//                                         in degrees and R in astronomical
//                                         units to use in place of the
//                                         model's; writes one line
//                                         "lat cmd lon rho mu" of the
//                                         perspective, the same five of the
//                                         orthographic projection, then the
//                                         P B0 L0 (degrees) and R used, with
//                                         17 significant digits, nan off the
//                                         disc
//   sunpole_spot_points starts N1 N2      the start of each Carrington
//                                         rotation N1..N2: "N JD", JD with
//                                         21 significant digits
//   sunpole_spot_points bench N           N orientations, N geometries and
//                                         N points at one instant; ns each
//
// JD is UT.  X, Y are in units of the apparent radius, x toward celestial
// west, y toward celestial north.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "sunpole/heliographic.h"
#include "ephemeris/solar_axis.h"

using namespace sunpole;

namespace {

constexpr long double RadiansPerDegree = 0.0174532925199432957692L;
constexpr long double DegreesPerRadian = 57.2957795130823208768L;

void WritePoint(bool OnDisc, const sunpole::HeliographicPoint& Point) {
  if (!OnDisc) {
    std::fputs(" nan nan nan nan nan", stdout);
    return;
  }
  std::printf(" %.17g %.17g %.17g %.17g %.17g", Point.Latitude, Point.CentralMeridianDistance,
              Point.Longitude, Point.Rho, Point.Mu);
}

int Reduce() {
  char Line[512];
  while (std::fgets(Line, sizeof Line, stdin)) {
    char* End = Line;
    const long double JD = std::strtold(End, &End);
    const double X = std::strtod(End, &End);
    const double Y = std::strtod(End, &End);
    double Given[4];
    int32_t Count = 0;
    for (; Count < 4; ++Count) {
      char* Next = End;
      Given[Count] = std::strtod(End, &Next);
      if (Next == End) break;
      End = Next;
    }
    AxisOrientation Axis;
    long double DistanceAu;
    if (Count == 4) {
      Axis.P = static_cast<double>(static_cast<long double>(Given[0]) * RadiansPerDegree);
      Axis.B0 = static_cast<double>(static_cast<long double>(Given[1]) * RadiansPerDegree);
      Axis.L0 = static_cast<double>(static_cast<long double>(Given[2]) * RadiansPerDegree);
      DistanceAu = static_cast<long double>(Given[3]);
    } else {
      Axis = SolarOrientationAndDistanceAt(JD, DistanceAu);
    }
    sunpole::HeliographicPoint Point;
    for (sunpole::DiscProjection Projection :
         {sunpole::DiscProjection::Perspective, sunpole::DiscProjection::Orthographic}) {
      const sunpole::DiscGeometry G = sunpole::DiscGeometryOf(Axis, DistanceAu, Projection);
      WritePoint(sunpole::HeliographicOfDiscPoint(G, X, Y, Point), Point);
    }
    std::printf(" %.17g %.17g %.17g %.17Lg\n", static_cast<double>(Axis.P * DegreesPerRadian),
                static_cast<double>(Axis.B0 * DegreesPerRadian),
                static_cast<double>(Axis.L0 * DegreesPerRadian), DistanceAu);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Starts(long First, long Last) {
  for (long N = First; N <= Last; ++N) {
    std::printf("%ld %.21Lg\n", N, sunpole::CarringtonRotationStart(N));
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}

double NanosecondsSince(std::chrono::steady_clock::time_point Start, long Count) {
  const auto End = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(End - Start).count() / static_cast<double>(Count);
}

int Bench(long Count) {
  // Instants a little over a day apart from 2000 on; points on a spiral
  // inside the disc.
  double Sum = 0.0;
  auto Start = std::chrono::steady_clock::now();
  for (long i = 0; i < Count; ++i) {
    Sum += SolarOrientationAt(2451545.0L + static_cast<long double>(i) * 1.0137L).P;
  }
  const double Orientation = NanosecondsSince(Start, Count);
  Start = std::chrono::steady_clock::now();
  for (long i = 0; i < Count; ++i) {
    Sum += sunpole::DiscGeometryAt(2451545.0L + static_cast<long double>(i) * 1.0137L,
                                   sunpole::DiscProjection::Perspective)
               .Axis.P;
  }
  const double Geometry = NanosecondsSince(Start, Count);
  // A thousand points on a spiral inside the disc, out to r = 0.99.
  double Xs[1000], Ys[1000];
  for (int32_t j = 0; j < 1000; ++j) {
    const double r = 0.99 * static_cast<double>(j) / 1000.0;
    Xs[j] = r * std::cos(0.0063 * j * 7.0);
    Ys[j] = r * std::sin(0.0063 * j * 7.0);
  }
  double PointCost[2];
  for (int32_t k = 0; k < 2; ++k) {
    const sunpole::DiscGeometry G =
        sunpole::DiscGeometryAt(2460000.5L, k == 0 ? sunpole::DiscProjection::Perspective
                                                   : sunpole::DiscProjection::Orthographic);
    sunpole::HeliographicPoint Point;
    Start = std::chrono::steady_clock::now();
    for (long i = 0; i < Count; ++i) {
      sunpole::HeliographicOfDiscPoint(G, Xs[i % 1000], Ys[i % 1000], Point);
      Sum += Point.Latitude;
    }
    PointCost[k] = NanosecondsSince(Start, Count);
  }
  double InverseCost;
  {
    const sunpole::DiscGeometry G =
        sunpole::DiscGeometryAt(2460000.5L, sunpole::DiscProjection::Perspective);
    sunpole::DiscPoint Point;
    Start = std::chrono::steady_clock::now();
    for (long i = 0; i < Count; ++i) {
      sunpole::DiscPointOfCarringtonLongitude(G, static_cast<double>(i % 161) - 80.0,
                                              static_cast<double>(i % 359), Point);
      Sum += Point.X;
    }
    InverseCost = NanosecondsSince(Start, Count);
  }
  std::printf(
      "SolarOrientationAt %.1f ns, DiscGeometryAt %.1f ns, HeliographicOfDiscPoint "
      "%.1f ns (perspective) %.1f ns (orthographic), "
      "DiscPointOfCarringtonLongitude %.1f ns; sum %.6g\n",
      Orientation, Geometry, PointCost[0], PointCost[1], InverseCost, Sum);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "reduce") == 0) return Reduce();
  if (argc == 4 && std::strcmp(argv[1], "starts") == 0) {
    return Starts(std::atol(argv[2]), std::atol(argv[3]));
  }
  if (argc == 3 && std::strcmp(argv[1], "bench") == 0) return Bench(std::atol(argv[2]));
  std::fputs("usage: sunpole_spot_points reduce < lines | starts N1 N2 | bench N\n", stderr);
  return 2;
}
