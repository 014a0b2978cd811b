#pragma once
// The solar disc in a picture: the limb found in a grey-level image and a
// circle fitted to it, or a circle through points clicked on the limb.
//
// Image coordinates: x the column and y the row, rows growing downward, in
// pixels; pixel (i, j) covers [i, i+1) x [j, j+1), so its centre is at
// (i + 0.5, j + 0.5).  The work is in double: a limb point is known to a
// few hundredths of a pixel at best.

#include <cstdint>
#include <string>
#include <vector>

namespace sunpole {

// The largest picture taken: this many pixels on a side, and in all.
inline constexpr int32_t LargestPictureSide = 20000;
inline constexpr int64_t LargestPicturePixels = 400000000;

// A fitted disc, or why there is none.
struct DiscFit {
  bool Found = false;
  std::string Reason;      // when not found: one short line for the page
  double CentreX = 0.0;    // the disc's centre, pixels (may lie outside
  double CentreY = 0.0;    //   the picture)
  double Radius = 0.0;     // pixels
  double Residual = 0.0;   // rms distance of the points used from the circle, pixels
  int32_t PointsUsed = 0;  // the limb points the circle rests on
};

// A point of the picture, pixels.
struct ImagePoint {
  double X = 0.0, Y = 0.0;
};

// The disc of a grey-level picture.
//
// Given:    Pixels  uint8   luminance, Width * Height values, row by row
//                           from the top row, each row from the left
//           Width, Height   int32  pixels, 1 or more, at most
//                           LargestPictureSide each and LargestPicturePixels
//                           in all
// Returned: the disc (Found), or the reason there is none:
//             "the picture is too small", "the picture is too large",
//             "no Sun found in the picture", "the limb fit did not converge",
//             "no limb found: the disc fills the picture",
//             "no clear limb: the sky is as bright as the limb"
//
// A threshold a quarter of the way from the sky's level to the disc's
// brightest comes from the histogram of the 3 x 3 box sums; every row and
// column gives its outermost crossings of it, each placed at the steepest
// step into the sky nearby to a fraction of a pixel.  The frame's edge
// makes no crossing and points within 3 px of it are not used, so that a
// disc cut by the frame is found from its own limb.  A circle through three
// of the points that has the most points near it (a fixed, reproducible
// draw), then a geometric least-squares circle, iterated with the points
// more than 3 robust deviations (at least 0.5 px) off rejected, so that
// spots, a ragged limb and specks of the sky do not pull it.  A disc is
// taken when at least 20 points and 30 % of them lie on it, spread over at
// least 60 degrees of its limb, and 90 % of them get brighter toward its
// centre.  The circle is then checked against the picture along 720 rays
// from its centre: on at least half of those that stay inside the frame,
// the pixels 2 to 4 px inside it must be brighter than those 2 to 4 px
// outside by a tenth of the contrast between sky and disc, as at a limb;
// a circle along the smooth darkening of the disc is not.  Failing that,
// the steepest step outward along the rays (to a quarter of the radius)
// gives a lower threshold, for a limb dimmer than the first, and the check
// is made again; else the fit is refused, the disc filling the picture
// when half the frame's edge is brighter than the threshold.  Work linear
// in the pixels and bounded in every loop.
DiscFit FitLimb(const uint8_t* Pixels, int32_t Width, int32_t Height);

// The least-squares circle through points clicked on the limb.
//
// Given:    Points  3 or more points, pixels, finite
// Returned: the circle minimising the sum of squared distances of the
//           points from it (Found) with their rms distance as Residual and
//           every point used; not found with the reason "at least three
//           points are needed on the limb" or "the points lie on a line"
//           (or nearly: a radius beyond 10^6 px), or "the limb fit did not
//           converge"
DiscFit CircleThroughPoints(const std::vector<ImagePoint>& Points);

}  // namespace sunpole
