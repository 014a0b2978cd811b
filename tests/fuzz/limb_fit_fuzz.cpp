// The limb fit on small pictures, and the circle through clicked points.
//
// Checks, on the input: the first two bytes give a picture of 16 to 79
// pixels on each side, the rest its grey levels (repeated to fill it; an
// input shorter than three bytes a dark picture); a found disc has a
// finite centre, a radius of 8 px to 4 times the longer side, a residual
// of 0 or more and at least 20 points used; a refusal one of the four
// reasons a picture of that size can get.  Then the bytes as up to 16
// points (two bytes each, so pixels 0..255): a found circle has a finite
// centre and radius, a residual of 0 or more and every point used; else
// one of the reasons for points.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "picture/limb_fit.h"
#include "tests/fuzz/fuzz_support.h"

using namespace sunpole;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, std::size_t Size) {
  FuzzReader In{Data, Size};
  const int32_t Width = 16 + In.Byte() % 64, Height = 16 + In.Byte() % 64;
  std::vector<uint8_t> Pixels(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height), 0);
  if (Size > 2)
    for (std::size_t I = 0; I < Pixels.size(); ++I) Pixels[I] = Data[2 + I % (Size - 2)];
  const DiscFit Fit = FitLimb(Pixels.data(), Width, Height);
  if (Fit.Found) {
    FUZZ_CHECK(std::isfinite(Fit.CentreX) && std::isfinite(Fit.CentreY) && Fit.Radius >= 8.0 &&
                   Fit.Radius <= 4.0 * std::max(Width, Height) && Fit.Residual >= 0.0 &&
                   Fit.PointsUsed >= 20 && Fit.Reason.empty(),
               std::to_string(Fit.CentreX) + " " + std::to_string(Fit.CentreY) + " " +
                   std::to_string(Fit.Radius) + " " + std::to_string(Fit.Residual));
  } else {
    FUZZ_CHECK(Fit.Reason == "no Sun found in the picture" || Fit.Reason == "the limb fit did not converge" ||
                   Fit.Reason == "no limb found: the disc fills the picture" ||
                   Fit.Reason == "no clear limb: the sky is as bright as the limb",
               Shown(Fit.Reason));
  }

  std::vector<ImagePoint> Points;
  for (std::size_t I = 0; I + 1 < Size && Points.size() < 16; I += 2)
    Points.push_back(ImagePoint{static_cast<double>(Data[I]), static_cast<double>(Data[I + 1])});
  const DiscFit Clicked = CircleThroughPoints(Points);
  if (Clicked.Found) {
    FUZZ_CHECK(std::isfinite(Clicked.CentreX) && std::isfinite(Clicked.CentreY) &&
                   Clicked.Radius > 0.0 && Clicked.Radius <= 1.0e6 && Clicked.Residual >= 0.0 &&
                   Clicked.PointsUsed == static_cast<int32_t>(Points.size()),
               std::to_string(Clicked.Radius) + " " + std::to_string(Clicked.Residual));
  } else {
    FUZZ_CHECK(Clicked.Reason == "at least three points are needed on the limb" ||
                   Clicked.Reason == "the points lie on a line" ||
                   Clicked.Reason == "the limb fit did not converge",
               Shown(Clicked.Reason));
  }
  return 0;
}
