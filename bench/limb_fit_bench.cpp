// Times the limb fit on a synthetic photograph: `sunpole_limb_fit_bench
// [RUNS]` draws a limb-darkened disc of radius 1300 px with spots and
// noise in a 4000 x 3000 picture, fits it RUNS times (default 20) and
// prints the fit and the least and the median time of one fit.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "picture/limb_fit.h"

namespace {

// The picture is drawn once, before any timing, so every run times FitLimb alone on identical
// pixels. The centre lies off whole pixels, so the fit must locate it to a fraction of a pixel.
// The times are sorted to report the least and the median, and the exit status is 1 when the fit
// is not found.
constexpr int32_t Width = 4000, Height = 3000;
constexpr double CentreX = 2011.3, CentreY = 1493.7, Radius = 1300.0;

std::vector<uint8_t> Picture() {
  std::vector<uint8_t> Pixels(static_cast<std::size_t>(Width) * Height);
  uint64_t State = 1;
  for (int32_t Y = 0; Y < Height; ++Y) {
    for (int32_t X = 0; X < Width; ++X) {
      const double Dx = X + 0.5 - CentreX, Dy = Y + 0.5 - CentreY;
      const double D = std::hypot(Dx, Dy);
      // Fraction of the pixel inside the disc as a one-pixel ramp: D = Radius gives 0.5, Radius -
      // 0.5 or less gives 1, Radius + 0.5 or more gives 0.
      const double Cover = std::min(1.0, std::max(0.0, Radius - D + 0.5));
      const double Rho = std::min(D / Radius, 1.0);
      // Limb darkening: Rho = 0 gives 230, Rho = 1 gives 230 * 0.4 = 92. Clamping Rho keeps the
      // square root's argument from going negative outside the disc.
      double I = 230.0 * (1.0 - 0.6 * (1.0 - std::sqrt(1.0 - Rho * Rho)));
      if (std::hypot(Dx - 300.0, Dy + 200.0) < 40.0) I *= 0.2;
      if (std::hypot(Dx + 500.0, Dy - 650.0) < 25.0) I *= 0.3;
      State = State * 6364136223846793005ULL + 1442695040888963407ULL;
      // The top three bits give 0..7; the fixed seed makes the noise the same on every run.
      const double Noise = static_cast<double>(State >> 61) - 3.5;  // -3.5 .. 3.5
      // Outside the disc Cover is 0, which leaves a background of 8 plus noise.
      const double V = 8.0 + Cover * I + Noise;
      Pixels[static_cast<std::size_t>(Y) * Width + static_cast<std::size_t>(X)] =
          static_cast<uint8_t>(std::min(255.0, std::max(0.0, std::round(V))));
    }
  }
  return Pixels;
}

}  // namespace

int main(int argc, char** argv) {
  // atoi yields 0 for text that is not a number, so such an argument, like any count below 1,
  // gives one run.
  const int Runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  const std::vector<uint8_t> Pixels = Picture();
  std::vector<double> Times;
  sunpole::DiscFit Fit;
  for (int Run = 0; Run < Runs; ++Run) {
    const auto Start = std::chrono::steady_clock::now();
    Fit = sunpole::FitLimb(Pixels.data(), Width, Height);
    const auto End = std::chrono::steady_clock::now();
    Times.push_back(std::chrono::duration<double, std::milli>(End - Start).count());
  }
  std::sort(Times.begin(), Times.end());
  std::printf("fit: %s centre %.3f %.3f radius %.3f (drawn %.3f %.3f %.3f), rms %.3f px, %d points\n",
              Fit.Found ? "found" : Fit.Reason.c_str(), Fit.CentreX, Fit.CentreY, Fit.Radius, CentreX,
              CentreY, Radius, Fit.Residual, Fit.PointsUsed);
  // For an even count this is the upper middle time: 20 runs give index 10.
  std::printf("%d x %d pixels, %d runs: least %.1f ms, median %.1f ms\n", Width, Height, Runs, Times.front(),
              Times[Times.size() / 2]);
  return Fit.Found ? 0 : 1;
}
