#pragma once
// The loops timed by bench/page_bench.mjs, natively (sunpole_page_bench)
// and in the page's WebAssembly core: the same source for both.
//
// PageBenchOrientations: Count rows of the table, hour by hour from 2000
// January 1, 0 h UT, through ComputeRow, as the page's orientation of an
// instant computes them.
// PageBenchPoints: Count pixels of a picture reduced to heliographic places
// at one instant as --locate reduces them in the image form (DiscOffsetOf,
// then HeliographicOfDiscPoint of the instant's geometry), on a spiral
// over the disc.
// Each returns the sum of every value, so that none is left out.

#include <string>

#include "measurement/locate.h"
#include "measurement/table.h"
#include "sunpole/heliographic.h"

inline double PageBenchOrientations(int Count) {
  constexpr long double FirstInstant = 2451544.5L;
  constexpr long double OneHour = 1.0L / 24.0L;
  long double Sum = 0.0L;
  for (int i = 0; i < Count; ++i) {
    const RowValues Row = ComputeRow(FirstInstant + static_cast<long double>(i) * OneHour);
    Sum = Sum + Row.P + Row.B0 + Row.L0 + Row.Rotation;
  }
  return static_cast<double>(Sum);
}

inline double PageBenchPoints(int Count) {
  const sunpole::DiscGeometry Geometry =
      sunpole::DiscGeometryAt(2460432.0L, sunpole::DiscProjection::Perspective);
  MeasurementFrame Frame;
  Frame.Form = MeasurementForm::Image;
  Frame.Radius = 1200.0L;
  Frame.CentreX = 2000.0L;
  Frame.CentreY = 1500.0L;
  Frame.North = 23.5L;
  std::string Problem;
  long double Sum = 0.0L;
  // A direction turned by a fixed angle at each point, by one rotation's
  // multiplications, and a distance growing over 1000 points to 0.99 radii.
  constexpr long double CosTurn = 0.99500416527802576610L;  // cos 0.1
  constexpr long double SinTurn = 0.09983341664682815230L;  // sin 0.1
  long double C = 1.0L, S = 0.0L;
  for (int i = 0; i < Count; ++i) {
    const long double Distance = 1190.0L * static_cast<long double>(i % 1000) / 1000.0L;
    const long double X = Frame.CentreX + Distance * C;
    const long double Y = Frame.CentreY + Distance * S;
    const long double NextC = C * CosTurn - S * SinTurn;
    S = S * CosTurn + C * SinTurn;
    C = NextC;
    DiscOffset Offset;
    sunpole::HeliographicPoint Point;
    if (DiscOffsetOf(Frame, X, Y, Offset, Problem) &&
        sunpole::HeliographicOfDiscPoint(Geometry, static_cast<double>(Offset.West),
                                         static_cast<double>(Offset.North), Point)) {
      Sum = Sum + Point.Latitude + Point.Longitude + Point.Mu;
    }
  }
  return static_cast<double>(Sum);
}
