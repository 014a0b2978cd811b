// The disc fitted to synthetic photographs of the Sun: limb-darkened discs
// with spots, noise and a dark sky, cut by the frame, at several radii;
// pictures with no Sun; and circles through clicked points.

#include "picture/limb_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using namespace sunpole;

namespace {

// A spot: its place in units of the disc's radius from the centre, and the
// umbra's radius in pixels (the penumbra is twice as wide).
struct Spot {
  double X, Y, Umbra;
};

// A synthetic photograph.
struct Scene {
  int32_t Width, Height;
  double CentreX, CentreY, Radius;  // pixels, centres of pixels at .5
  double Sky;                       // grey level of the sky
  double Brightness;                // grey level at the disc's centre
  double Darkening;                 // linear limb darkening: I = 1 - u (1 - mu)
  double Noise;                     // standard deviation, grey levels
  std::vector<Spot> Spots;
  double SkySlope = 0.0;         // the sky's change, grey levels per pixel rightward
  bool SkyOutsideOnly = false;   // the sky's light not added over the disc (a haze
                                 //   in front of the sky, not of the Sun)
};

// A reproducible normal draw (Box-Muller on a 64-bit LCG).
struct Normal {
  uint64_t State = 12345;
  double Uniform() {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(State >> 11) + 0.5) / 9007199254740992.0;
  }
  double Next() {
    const double U = Uniform(), V = Uniform();
    return std::sqrt(-2.0 * std::log(U)) * std::cos(6.283185307179586 * V);
  }
};

// The brightness of the disc at a point, spots included, 0 outside.
double BrightnessAt(const Scene& S, double X, double Y) {
  const double Dx = X - S.CentreX, Dy = Y - S.CentreY;
  const double Rho2 = (Dx * Dx + Dy * Dy) / (S.Radius * S.Radius);
  if (Rho2 >= 1.0) return 0.0;
  const double Mu = std::sqrt(1.0 - Rho2);
  double I = S.Brightness * (1.0 - S.Darkening * (1.0 - Mu));
  for (const Spot& Sp : S.Spots) {
    const double Sd = std::hypot(Dx - Sp.X * S.Radius, Dy - Sp.Y * S.Radius);
    if (Sd < Sp.Umbra) {
      I *= 0.15;
    } else if (Sd < 2.0 * Sp.Umbra) {
      I *= 0.6;
    }
  }
  return I;
}

// The picture: each pixel the mean brightness over its area (16 x 16
// samples for the pixels that the limb crosses, the centre's value
// elsewhere), over the sky (where SkyOutsideOnly, over the part of the
// pixel off the disc), with the noise, rounded to a grey level.
std::vector<uint8_t> Render(const Scene& S) {
  std::vector<uint8_t> Pixels(static_cast<std::size_t>(S.Width) * static_cast<std::size_t>(S.Height));
  Normal Noise;
  constexpr int32_t Samples = 16;
  for (int32_t Y = 0; Y < S.Height; ++Y) {
    for (int32_t X = 0; X < S.Width; ++X) {
      const double D = std::hypot(X + 0.5 - S.CentreX, Y + 0.5 - S.CentreY);
      double I = 0.0, Cover = 0.0;
      if (std::fabs(D - S.Radius) < 1.0) {
        for (int32_t J = 0; J < Samples; ++J)
          for (int32_t K = 0; K < Samples; ++K) {
            const double Sx = X + (K + 0.5) / Samples, Sy = Y + (J + 0.5) / Samples;
            I += BrightnessAt(S, Sx, Sy);
            if (std::hypot(Sx - S.CentreX, Sy - S.CentreY) < S.Radius) Cover += 1.0;
          }
        I /= Samples * Samples;
        Cover /= Samples * Samples;
      } else {
        I = BrightnessAt(S, X + 0.5, Y + 0.5);
        Cover = D < S.Radius ? 1.0 : 0.0;
      }
      const double Sky = (S.Sky + S.SkySlope * (X + 0.5)) * (S.SkyOutsideOnly ? 1.0 - Cover : 1.0);
      double V = Sky + I;
      if (S.Noise > 0.0) V += S.Noise * Noise.Next();
      V = std::min(255.0, std::max(0.0, std::round(V)));
      Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(S.Width) +
             static_cast<std::size_t>(X)] = static_cast<uint8_t>(V);
    }
  }
  return Pixels;
}

const std::vector<Spot> SomeSpots = {
    {0.1, -0.2, 12.0}, {-0.45, 0.3, 6.0}, {0.7, 0.1, 9.0}, {-0.2, -0.6, 4.0}, {0.0, 0.0, 15.0}};
const std::vector<Spot> LimbSpots = {{0.93, 0.0, 10.0}, {-0.6, 0.72, 8.0}, {0.0, -0.9, 12.0}};

struct FitCase {
  const char* Label;
  Scene S;
  double Tolerance;  // pixels, on the centre
};

// The tolerance: the limb points scatter by some 0.05 to 0.2 px (the grey
// levels' rounding, the noise, the phase of the limb within a pixel), and
// hundreds to thousands of them fix the centre to a few hundredths.  The
// radius is read where the step into the sky is steepest, and the limb's
// own darkening just inside it pulls that step inward, by up to 0.06 px
// with a limb at 20 % of the centre's light (u = 0.8).  0.1 px on both is
// far below what an observer sets by eye, and on a disc of 600 px 1.7e-4
// of the radius, some 0.03 degree of heliographic position at mu = 0.3.
constexpr double RadiusTolerance = 0.1;

const FitCase FitCases[] = {
    {"SmallDiscClean", {200, 160, 101.3, 79.8, 50.0, 8, 220, 0.6, 0.0, {}}, 0.1},
    {"MidDiscSpotsNoise", {800, 700, 402.7, 351.2, 300.0, 10, 230, 0.6, 4.0, SomeSpots}, 0.1},
    {"LargeDiscDarkSky", {1400, 1300, 699.5, 650.25, 600.0, 0, 240, 0.7, 3.0, SomeSpots}, 0.1},
    {"SpotsOnTheLimb", {700, 700, 350.0, 350.0, 300.0, 5, 220, 0.6, 2.0, LimbSpots}, 0.1},
    {"CutByRightEdge", {900, 800, 700.4, 400.6, 350.0, 6, 220, 0.6, 3.0, SomeSpots}, 0.1},
    {"CutByTopAndLeft", {800, 800, 150.2, 120.9, 330.0, 6, 220, 0.6, 3.0, SomeSpots}, 0.1},
    {"CentreOutsideFrame", {900, 600, -120.3, 300.4, 500.0, 6, 220, 0.6, 3.0, {}}, 0.1},
    {"CentreBelowFrame", {1000, 500, 500.0, 650.0, 600.0, 6, 220, 0.6, 3.0, SomeSpots}, 0.1},
    {"DimAndNoisy", {600, 600, 300.3, 299.1, 250.0, 20, 90, 0.5, 8.0, SomeSpots}, 0.1},
    {"FaintLimbStrongDarkening", {600, 600, 310.0, 290.0, 250.0, 2, 250, 0.8, 2.0, {}}, 0.1},
    // The sky from 4 at the left to 40 at the right, as in a hazy corner.
    {"SkyGradient", {900, 800, 430.6, 410.2, 330.0, 4, 200, 0.6, 2.0, SomeSpots, 0.04}, 0.1},
    {"SmallDiscRadius80", {400, 300, 190.4, 160.7, 80.0, 6, 220, 0.6, 3.0, {}}, 0.1},
};

class LimbFitTest : public testing::TestWithParam<FitCase> {};

TEST_P(LimbFitTest, RecoversCentreAndRadius) {
  const FitCase& C = GetParam();
  const std::vector<uint8_t> Pixels = Render(C.S);
  const DiscFit Fit = FitLimb(Pixels.data(), C.S.Width, C.S.Height);
  ASSERT_TRUE(Fit.Found) << Fit.Reason;
  EXPECT_NEAR(Fit.CentreX, C.S.CentreX, C.Tolerance);
  EXPECT_NEAR(Fit.CentreY, C.S.CentreY, C.Tolerance);
  EXPECT_NEAR(Fit.Radius, C.S.Radius, RadiusTolerance);
  EXPECT_LT(Fit.Residual, 0.5);
  EXPECT_GE(Fit.PointsUsed, 20);
}

INSTANTIATE_TEST_SUITE_P(Synthetic, LimbFitTest, testing::ValuesIn(FitCases),
                         [](const auto& I) { return std::string(I.param.Label); });

// Pictures that look like a disc to a threshold but show no limb, and
// their neighbours that do: the fit refuses with its reason, or finds the
// true circle within 0.1 px as above.
struct LimbOrNotCase {
  const char* Label;
  Scene S;
  const char* Reason;  // "" when the true circle is to be found
};

const LimbOrNotCase LimbOrNotCases[] = {
    // A close-up: the disc fills the frame and the threshold crosses the
    // smooth darkening inside it, a circle with no step across it.
    {"DiscFillsFrame", {1000, 800, 500.0, 400.0, 700.0, 6, 220, 0.6, 0.0, {}},
     "no limb found: the disc fills the picture"},
    {"DiscFillsFrameOffCentre", {1000, 800, 560.3, 380.7, 800.0, 6, 230, 0.7, 2.0, SomeSpots},
     "no limb found: the disc fills the picture"},
    // The disc just fills the frame but its limb shows in the corners: the
    // threshold alone gives a circle some 34 px inside it.
    {"LimbInTheCornersOnly", {1000, 800, 500.0, 400.0, 600.0, 6, 220, 0.6, 3.0, {}}, ""},
    // A hazy sky at 110, brighter than the limb's own 94 (a disc of 235 at
    // its centre, u = 0.6): the threshold crosses the darkening inside the
    // limb.  The limb is a step of 16 grey levels down into the disc.
    {"HazySkyBrighterThanLimb",
     {1400, 1300, 700.0, 650.0, 600.0, 110, 235, 0.6, 0.0, {}, 0.0, true},
     "no clear limb: the sky is as bright as the limb"},
    // The haze at 60, darker than the limb by 34, yet the limb's 94 lies
    // below the threshold (some 104): the step outward gives the limb.
    {"HazySkyDarkerThanLimb", {1400, 1300, 700.0, 650.0, 600.0, 60, 235, 0.6, 2.0, {}, 0.0, true},
     ""},
};

void PrintTo(const LimbOrNotCase& C, std::ostream* Out) { *Out << C.Label; }

class LimbOrNotTest : public testing::TestWithParam<LimbOrNotCase> {};

TEST_P(LimbOrNotTest, FitsTheLimbOrSaysWhy) {
  const LimbOrNotCase& C = GetParam();
  const std::vector<uint8_t> Pixels = Render(C.S);
  const DiscFit Fit = FitLimb(Pixels.data(), C.S.Width, C.S.Height);
  if (*C.Reason != '\0') {
    EXPECT_FALSE(Fit.Found) << "r " << Fit.Radius << " residual " << Fit.Residual << " points "
                            << Fit.PointsUsed;
    EXPECT_EQ(Fit.Reason, C.Reason);
    return;
  }
  ASSERT_TRUE(Fit.Found) << Fit.Reason;
  EXPECT_NEAR(Fit.CentreX, C.S.CentreX, 0.1);
  EXPECT_NEAR(Fit.CentreY, C.S.CentreY, 0.1);
  EXPECT_NEAR(Fit.Radius, C.S.Radius, RadiusTolerance);
}

INSTANTIATE_TEST_SUITE_P(Synthetic, LimbOrNotTest, testing::ValuesIn(LimbOrNotCases),
                         [](const auto& I) { return std::string(I.param.Label); });

// Pictures in which there is no disc to find, each with its reason.
struct RefusalCase {
  const char* Label;
  int32_t Width, Height;
  int32_t Kind;  // 0 flat grey, 1 noise alone, 2 a straight edge, 3 a dark disc
  const char* Reason;
};

const RefusalCase RefusalCases[] = {
    {"FlatGrey", 300, 200, 0, "no Sun found in the picture"},
    {"NoiseAlone", 300, 300, 1, "no Sun found in the picture"},
    {"StraightEdge", 300, 300, 2, "no Sun found in the picture"},
    {"DarkDiscOnBrightSky", 300, 300, 3, "no Sun found in the picture"},
    {"TooSmall", 12, 40, 0, "the picture is too small"},
    {"TooWide", 20001, 1, 0, "the picture is too large"},
};

class LimbRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(LimbRefusalTest, SaysWhy) {
  const RefusalCase& C = GetParam();
  std::vector<uint8_t> Pixels(static_cast<std::size_t>(C.Width) * static_cast<std::size_t>(C.Height), 128);
  Normal Noise;
  for (int32_t Y = 0; Y < C.Height; ++Y) {
    for (int32_t X = 0; X < C.Width; ++X) {
      uint8_t& P = Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(C.Width) +
                          static_cast<std::size_t>(X)];
      if (C.Kind == 1) P = static_cast<uint8_t>(std::min(255.0, std::max(0.0, 128.0 + 60.0 * Noise.Next())));
      // A straight edge, as a horizon or the frame of a filter: a circle
      // of any radius fits part of it, none a closed arc.
      if (C.Kind == 2) P = X < 140 ? 20 : 220;
      // The shape of a disc, but dark on a bright ground: not the Sun.
      if (C.Kind == 3) P = std::hypot(X + 0.5 - 150.0, Y + 0.5 - 150.0) < 100.0 ? 20 : 220;
    }
  }
  const DiscFit Fit = FitLimb(Pixels.data(), C.Width, C.Height);
  EXPECT_FALSE(Fit.Found);
  EXPECT_EQ(Fit.Reason, C.Reason);
}

INSTANTIATE_TEST_SUITE_P(NoDisc, LimbRefusalTest, testing::ValuesIn(RefusalCases),
                         [](const auto& I) { return std::string(I.param.Label); });

// Clicked points: placed on a known circle (with a known offset from it),
// or in the ways that fix no circle.
struct ClickCase {
  const char* Label;
  std::vector<ImagePoint> Points;
  bool Found;
  double CentreX, CentreY, Radius, Residual;  // when found
  const char* Reason;                         // when not
};

// Points on the circle of centre (500, 400) and radius 300 at the angles of
// a 3-4-5 triangle, so their coordinates are exact: (500 +- 180, 400 +-
// 240), (500 +- 300, 400), (500, 400 +- 300).
const ClickCase ClickCases[] = {
    {"ThreeExact", {{680, 640}, {200, 400}, {500, 100}}, true, 500, 400, 300, 0, ""},
    {"FiveExact", {{680, 640}, {200, 400}, {500, 100}, {320, 160}, {800, 400}}, true, 500, 400, 300, 0, ""},
    // Two points 1 px outside and two 1 px inside, opposite each other in
    // pairs: the least-squares circle stays the true one, 1 px rms off.
    {"FourOffByOne", {{801, 400}, {199, 400}, {500, 101}, {500, 699}}, true, 500, 400, 300, 1, ""},
    {"TwoPoints", {{0, 0}, {10, 10}}, false, 0, 0, 0, 0, "at least three points are needed on the limb"},
    {"OnALine", {{0, 0}, {10, 10}, {25, 25}, {40, 40}}, false, 0, 0, 0, 0, "the points lie on a line"},
    {"AllAlike", {{5, 5}, {5, 5}, {5, 5}}, false, 0, 0, 0, 0, "the points lie on a line"},
    {"NotANumber", {{5, 5}, {6, 5}, {NAN, 5}}, false, 0, 0, 0, 0, "a point is not a number"},
};

class CircleThroughPointsTest : public testing::TestWithParam<ClickCase> {};

TEST_P(CircleThroughPointsTest, FitsOrRefuses) {
  const ClickCase& C = GetParam();
  const DiscFit Fit = CircleThroughPoints(C.Points);
  ASSERT_EQ(Fit.Found, C.Found) << Fit.Reason;
  if (!C.Found) {
    EXPECT_EQ(Fit.Reason, C.Reason);
    return;
  }
  // Rounding of a few steps on coordinates of some 10^3: 1e-9 px.
  EXPECT_NEAR(Fit.CentreX, C.CentreX, 1e-9);
  EXPECT_NEAR(Fit.CentreY, C.CentreY, 1e-9);
  EXPECT_NEAR(Fit.Radius, C.Radius, 1e-9);
  EXPECT_NEAR(Fit.Residual, C.Residual, 1e-9);
  EXPECT_EQ(Fit.PointsUsed, static_cast<int32_t>(C.Points.size()));
}

INSTANTIATE_TEST_SUITE_P(Clicks, CircleThroughPointsTest, testing::ValuesIn(ClickCases),
                         [](const auto& I) { return std::string(I.param.Label); });

}  // namespace
