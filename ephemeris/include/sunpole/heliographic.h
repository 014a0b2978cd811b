#pragma once
// Places on the solar disc and heliographic coordinates, both ways, for one
// instant; the start of a Carrington rotation and the passages of a
// Carrington longitude across the central meridian.
//
// The disc: a plane at right angles to the line from the Earth to the centre
// of the Sun, as a photograph or a projected drawing is, centred on the Sun
// and measured in units of the apparent radius of the disc: x toward
// celestial west, y toward celestial north.  On a drawing with north up and
// east on the left, as in the sky, x is to the right and y up; the limb is
// x^2 + y^2 = 1.
//
// Heliographic coordinates, in degrees: latitude from the solar equator,
// north positive; Carrington longitude, which rotates with the Sun and is L0
// at the centre of the disc; longitude from the central meridian (CMD),
// west positive, the longitude of heliographic Stonyhurst coordinates; the
// heliocentric angle rho between the point and the direction from the centre
// of the Sun to the Earth, and mu = cos rho.
//
// Two projections:
// - Perspective, the view from the Earth at the model's Earth-Sun distance:
//   the rays from the Earth that graze the Sun enclose a cap slightly
//   smaller than a hemisphere, rho up to acos(Rsun / distance), about
//   89.73 degrees, and mu down to Rsun / distance, about 0.0047, at the limb.
// - Orthographic, an observer at infinity, as printed grids are drawn: the
//   visible hemisphere, rho up to 90 degrees and mu down to 0.
// The two agree at the centre of the disc and part with the distance r from
// it: the heliocentric angle by about 0.27 r degrees (the apparent radius
// of the disc, in degrees, times r), and the longitude, which changes
// fastest toward the limb, by a degree or more near it.
//
// The geometry is evaluated in extended precision with the sines and
// cosines of extended_trig and the arctangent, and the results are rounded
// to double.  An instant's orientation and distance are evaluated once, in
// DiscGeometryAt, and then serve any number of points.

#include <cstdint>

#include "sunpole/julian_date.h"
#include "sunpole/solar_axis.h"

namespace sunpole {

// Nominal solar radius (IAU 2015 Resolution B3), km.
inline constexpr long double SolarRadiusKm = 695700.0L;
// Astronomical unit (IAU 2012 Resolution B2), km.
inline constexpr long double AstronomicalUnitKm = 149597870.7L;

enum class DiscProjection : int32_t {
  Perspective,   // from the Earth at the model's distance
  Orthographic,  // from infinity
};

// What a point's reduction needs of one instant, formed once.
struct DiscGeometry {
  AxisOrientation Axis;  // P, B0, L0, radians, doubles
  long double Distance;  // Earth-Sun distance, solar radii (about 215)
  DiscProjection Projection;
  long double SinP, CosP, SinB0, CosB0;  // of Axis.P and Axis.B0
  long double L0Degrees;                 // Axis.L0 in degrees, [0, 360)
  // Tangent of the apparent radius of the disc, 1 / sqrt(Distance^2 - 1),
  // in the perspective; 0 in the orthographic projection.
  long double TanRadius;
  // mu at the limb: 1 / Distance in the perspective, 0 in the orthographic.
  long double LimbMu;
};

// The geometry of one instant from the model.
//
// Given:    JD          extended        Julian Date (UT)
//           Projection  DiscProjection
// Returned:             DiscGeometry    orientation of SolarOrientationAt(JD)
//                                       (the same bits) and the distance of
//                                       the same evaluation
//
// Costs one evaluation of the model; each point after that is a few
// arctangents.  A non-finite JD gives NaN fields, and every point of such a
// geometry is refused.
DiscGeometry DiscGeometryAt(JulianDate JD, DiscProjection Projection);

// The geometry of an orientation and distance given directly.
//
// Given:    Axis        AxisOrientation  P, B0, L0, radians
//           DistanceAu  extended         Earth-Sun distance, astronomical
//                                        units, more than Rsun / AU (about
//                                        0.00465); not read in the
//                                        orthographic projection
//           Projection  DiscProjection
// Returned:             DiscGeometry
DiscGeometry DiscGeometryOf(const AxisOrientation& Axis, long double DistanceAu,
                            DiscProjection Projection);

// Semi-diameter of the Sun seen from the distance of the geometry.
//
// Given:    Geometry  DiscGeometry
// Returned:           double  asin(Rsun / distance), arcseconds (about 944
//                             to 976); in the orthographic projection too,
//                             from the distance it holds
double ApparentRadiusArcsec(const DiscGeometry& Geometry);

// Heliographic coordinates of a point of the disc.
struct HeliographicPoint {
  double Latitude;                 // degrees, [-90, 90]
  double Longitude;                // Carrington, degrees, [0, 360)
  double CentralMeridianDistance;  // degrees, west positive, (-180, 180]
  double Rho;                      // heliocentric angle, degrees, [0, 90]
  double Mu;                       // cos Rho, [0, 1]
};

// From a place on the disc to the heliographic place seen there.
//
// Given:    Geometry  DiscGeometry       of the instant
//           X, Y      double             disc position, units of the
//                                        apparent radius, x west, y north
// Returned:           bool               false when X or Y is not finite,
//                                        when x^2 + y^2 > 1 (off the disc;
//                                        up to 4e-16 more, the rounding of
//                                        a limb point's doubles, is taken
//                                        as on the limb)
//                                        or when the geometry holds NaN
//           Point     HeliographicPoint  written when true; all NaN when
//                                        false
//
// On the limb itself (x^2 + y^2 = 1) the point is the one where the ray
// from the observer grazes the Sun.
bool HeliographicOfDiscPoint(const DiscGeometry& Geometry, double X, double Y,
                             HeliographicPoint& Point);

// Where a heliographic place stands on the disc.
struct DiscPoint {
  double X, Y;     // disc position, units of the apparent radius, x west, y north
  double Rho, Mu;  // heliocentric angle (degrees, [0, 180]) and its cosine
  bool Visible;    // faces the Earth: Mu >= the limb's mu (the limb included)
};

// From latitude and longitude from the central meridian to the disc.
//
// Given:    Geometry   DiscGeometry  of the instant
//           Latitude   double        degrees, within [-90, 90]
//           CentralMeridianDistance  double  degrees, west positive, any
//                                    finite value
// Returned:            bool          false when Latitude is beyond +-90 or
//                                    not finite, when the longitude is not
//                                    finite or when the geometry holds NaN
//           Point      DiscPoint     written when true (NaN and not
//                                    visible when false)
//
// A place on the far side gets the position where its ray from the
// observer (perspective) or its projection along the line of sight
// (orthographic) meets the disc's plane, and Visible false.  In the
// perspective a place far behind the limb can lie beyond the disc (and a
// place straight behind the Sun at its centre).
bool DiscPointOfCentralMeridianDistance(const DiscGeometry& Geometry, double Latitude,
                                        double CentralMeridianDistance, DiscPoint& Point);

// The same from latitude and Carrington longitude.
//
// Given:    Geometry   DiscGeometry  of the instant
//           Latitude   double        degrees, within [-90, 90]
//           Longitude  double        Carrington longitude, degrees, any
//                                    finite value
// Returned:            bool, Point   as DiscPointOfCentralMeridianDistance
//                                    for the CMD Longitude - L0
bool DiscPointOfCarringtonLongitude(const DiscGeometry& Geometry, double Latitude, double Longitude,
                                    DiscPoint& Point);

// The instant at which the decimal Carrington rotation number of the model
// (CarringtonRotation) takes a given value.
//
// Given:    Rotations  extended  decimal rotation number
// Returned:            extended  Julian Date (UT); NaN when Rotations is
//                                not finite or no instant is found
//
// Found on the model's own L0 by iteration from the mean synodic period,
// with a bracket and bisection behind it: to better than 0.01 s wherever
// the model's L0 turns steadily, in at most some 100 evaluations of the
// model.  CarringtonRotation is continuous where L0 wraps from 0 to 2pi, so
// the wrap needs no care.
JulianDate InstantOfCarringtonRotation(long double Rotations);

// Start of Carrington rotation N: the instant at which L0 passes from 0
// back to 360 degrees and the whole part of CarringtonRotation becomes N.
//
// Given:    N  int64     rotation number, 1 began 1853 November 9
// Returned:    extended  Julian Date (UT), InstantOfCarringtonRotation(N)
JulianDate CarringtonRotationStart(int64_t N);

// The first passage of a Carrington longitude across the central meridian
// (L0 equal to it) not before a given instant.
//
// Given:    Longitude  double    Carrington longitude, degrees, any finite
//                                value (reduced to [0, 360))
//           From       extended  Julian Date (UT)
// Returned:            extended  Julian Date (UT) of the passage, From or
//                                later, within 27.3 days; NaN when an
//                                argument is not finite or no instant is
//                                found
//
// Passages in a range are NextCentralMeridianPassage(Longitude, From), then
// again from that instant plus a day, and so on while the result is not
// past the end.  A passage less than 0.01 s before From is taken as at
// From, so that asking again at a passage found gives that passage.
JulianDate NextCentralMeridianPassage(double Longitude, JulianDate From);

}  // namespace sunpole
