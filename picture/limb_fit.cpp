// The solar disc in a grey-level picture: limb points from the rows and
// columns, and a robust circle through them.

#include "picture/limb_fit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace sunpole {

namespace {

// Pictures smaller than this on a side hold no measurable disc.
constexpr int32_t SmallestPictureSide = 16;

// The least radius taken for a disc, pixels.
constexpr double LeastRadius = 8.0;

// The threshold between sky and disc: this fraction of the way from the
// sky's level (a low percentile) to the disc's brightest (a high one).  A
// limb-darkened photosphere keeps some 0.3 to 0.4 of the centre's
// brightness at the very limb, so the crossing lies outside the limb's own
// darkening and the gradient's maximum beside it is the limb's step.
constexpr double ThresholdFraction = 0.25;

// The sky's level: this fraction of the pixels is darker; the disc's
// brightest: this fraction is brighter (a speck or a hot pixel is not).
constexpr double SkyFraction = 0.01;
constexpr double DiscFraction = 0.0001;

// The least contrast between sky and disc, grey levels of 0..255.
constexpr double LeastContrast = 16.0;

// Half the width of the search for the gradient's maximum around a
// crossing, pixels: a limb blurred by seeing or focus over a few pixels.
constexpr int32_t SearchHalfWidth = 8;

// Points closer than this to the frame's edge are not used: there the
// smoothing repeats the edge, and the frame itself may cut the limb.
constexpr int32_t FrameMargin = 3;

// The least number of limb points for a disc.
constexpr int32_t LeastPoints = 20;

// The trials of circles through three points, and the points each trial
// is scored on (an even sample of all).
constexpr int32_t CircleTrials = 256;
constexpr std::size_t ScoredPoints = 4096;

// The rounds of rejection and refitting, and the Gauss-Newton steps (each
// halved at most StepHalvings times) of one geometric fit.
constexpr int32_t MostRounds = 20;
constexpr int32_t MostSteps = 100;
constexpr int32_t StepHalvings = 40;

// A point is rejected beyond this many robust deviations from the circle,
// and never within RejectionFloor pixels of it.
constexpr double RejectionDeviations = 3.0;
constexpr double RejectionFloor = 0.5;

// The median absolute deviation of a normal distribution times this is its
// standard deviation.
constexpr double MadToSigma = 1.4826;

// The points used must fill at least this many of the 36 sectors of 10
// degrees around the centre: a shorter arc fixes no radius.
constexpr int32_t SectorCount = 36;
constexpr int32_t LeastSectors = 6;

// At least this fraction of the limb points must lie on the circle.
constexpr double LeastInlierFraction = 0.3;

// At least this fraction of the points used must get brighter toward the
// centre.
constexpr double LeastInwardFraction = 0.9;

// The check of a fitted circle against the picture, along this many rays
// from its centre: the mean of the pixels EdgeNear to EdgeFar px inside
// the circle less that of those as far outside is the step across it.  A
// limb steps into the sky within a pixel or two (more with seeing); a
// circle drawn along the smooth darkening of a disc that fills the frame,
// or inside a limb dimmer than the threshold, has a step of a few grey
// levels at most.
constexpr int32_t EdgeRays = 720;
constexpr int32_t EdgeNear = 2;
constexpr int32_t EdgeFar = 4;

// A ray's step is the limb's when it is at least this fraction of the
// contrast between sky and disc (a limb keeps some 0.2 to 0.4 of the
// centre's light), and the circle is the limb when at least LeastEdgeShare
// of the rays that stay inside the frame show such a step, brighter
// inside; fewer than LeastEdgeRays such rays prove nothing.
constexpr double LeastStepFraction = 0.1;
constexpr double LeastEdgeShare = 0.5;
constexpr int32_t LeastEdgeRays = 16;

// When the check fails, the step is looked for outward along the rays, up
// to this fraction of the radius beyond the circle: a threshold above the
// limb's own brightness crosses the darkening just inside the limb.
constexpr double EdgeSearchFraction = 0.25;

// A circle of clicked points beyond this radius is a line, pixels.
constexpr double LargestClickedRadius = 1.0e6;

constexpr double Pi = 3.14159265358979323846;

struct Circle {
  double X = 0.0, Y = 0.0, R = 0.0;
};

// Solves A x = B for 3 unknowns by elimination with partial pivoting;
// false when a pivot vanishes against the matrix's scale.
bool SolveThree(double A[3][3], double B[3], double X[3]) {
  double Scale = 0.0;
  for (int I = 0; I < 3; ++I)
    for (int J = 0; J < 3; ++J) Scale = std::max(Scale, std::fabs(A[I][J]));
  if (!(Scale > 0.0) || !std::isfinite(Scale)) return false;
  for (int Col = 0; Col < 3; ++Col) {
    int Pivot = Col;
    for (int Row = Col + 1; Row < 3; ++Row)
      if (std::fabs(A[Row][Col]) > std::fabs(A[Pivot][Col])) Pivot = Row;
    if (!(std::fabs(A[Pivot][Col]) > 1e-13 * Scale)) return false;
    if (Pivot != Col) {
      for (int J = 0; J < 3; ++J) std::swap(A[Col][J], A[Pivot][J]);
      std::swap(B[Col], B[Pivot]);
    }
    for (int Row = Col + 1; Row < 3; ++Row) {
      const double F = A[Row][Col] / A[Col][Col];
      for (int J = Col; J < 3; ++J) A[Row][J] -= F * A[Col][J];
      B[Row] -= F * B[Col];
    }
  }
  for (int Row = 2; Row >= 0; --Row) {
    double S = B[Row];
    for (int J = Row + 1; J < 3; ++J) S -= A[Row][J] * X[J];
    X[Row] = S / A[Row][Row];
  }
  return std::isfinite(X[0]) && std::isfinite(X[1]) && std::isfinite(X[2]);
}

// The algebraic circle of the points Used (indices into Points): the least
// squares of x^2 + y^2 + D x + E y + F, about the points' mean for
// conditioning.  False when they lie on a line or coincide.
bool AlgebraicCircle(const std::vector<ImagePoint>& Points, const std::vector<std::size_t>& Used,
                     Circle& Result) {
  if (Used.size() < 3) return false;
  double MeanX = 0.0, MeanY = 0.0;
  for (const std::size_t I : Used) {
    MeanX += Points[I].X;
    MeanY += Points[I].Y;
  }
  const double N = static_cast<double>(Used.size());
  MeanX /= N;
  MeanY /= N;
  double Suu = 0.0, Suv = 0.0, Svv = 0.0, Su = 0.0, Sv = 0.0, Suz = 0.0, Svz = 0.0, Sz = 0.0;
  for (const std::size_t I : Used) {
    const double U = Points[I].X - MeanX, V = Points[I].Y - MeanY;
    const double Z = U * U + V * V;
    Suu += U * U;
    Suv += U * V;
    Svv += V * V;
    Su += U;
    Sv += V;
    Suz += U * Z;
    Svz += V * Z;
    Sz += Z;
  }
  // Unknowns 2a, 2b, c with u^2 + v^2 = 2a u + 2b v + c.
  double A[3][3] = {{Suu, Suv, Su}, {Suv, Svv, Sv}, {Su, Sv, N}};
  double B[3] = {Suz, Svz, Sz};
  double X[3] = {0.0, 0.0, 0.0};
  if (!SolveThree(A, B, X)) return false;
  const double CentreU = 0.5 * X[0], CentreV = 0.5 * X[1];
  const double RSquared = X[2] + CentreU * CentreU + CentreV * CentreV;
  if (!(RSquared > 0.0) || !std::isfinite(RSquared)) return false;
  Result.X = MeanX + CentreU;
  Result.Y = MeanY + CentreV;
  Result.R = std::sqrt(RSquared);
  return true;
}

// Sum of squared distances of the points Used from the circle.
double SquaredResiduals(const std::vector<ImagePoint>& Points,
                        const std::vector<std::size_t>& Used, const Circle& C) {
  double Sum = 0.0;
  for (const std::size_t I : Used) {
    const double D = std::hypot(Points[I].X - C.X, Points[I].Y - C.Y) - C.R;
    Sum += D * D;
  }
  return Sum;
}

// The geometric circle of the points Used: the least squares of their
// distances from it, by Gauss-Newton steps from Start, each halved until
// the sum falls.  False when it does not settle within MostSteps.
bool GeometricCircle(const std::vector<ImagePoint>& Points, const std::vector<std::size_t>& Used,
                     const Circle& Start, Circle& Result) {
  Circle C = Start;
  double Cost = SquaredResiduals(Points, Used, C);
  for (int32_t Step = 0; Step < MostSteps; ++Step) {
    double A[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    double B[3] = {0.0, 0.0, 0.0};
    for (const std::size_t I : Used) {
      const double Dx = Points[I].X - C.X, Dy = Points[I].Y - C.Y;
      const double D = std::hypot(Dx, Dy);
      // A point at the centre has no direction; it pulls only the radius.
      const double Jx = D > 0.0 ? -Dx / D : 0.0;
      const double Jy = D > 0.0 ? -Dy / D : 0.0;
      const double J[3] = {Jx, Jy, -1.0};
      const double Residual = D - C.R;
      for (int K = 0; K < 3; ++K) {
        for (int L = 0; L < 3; ++L) A[K][L] += J[K] * J[L];
        B[K] -= J[K] * Residual;
      }
    }
    double Delta[3] = {0.0, 0.0, 0.0};
    if (!SolveThree(A, B, Delta)) return false;
    double Factor = 1.0;
    bool Lower = false;
    Circle Next = C;
    double NextCost = Cost;
    for (int32_t Halving = 0; Halving < StepHalvings; ++Halving) {
      Next.X = C.X + Factor * Delta[0];
      Next.Y = C.Y + Factor * Delta[1];
      Next.R = C.R + Factor * Delta[2];
      NextCost = SquaredResiduals(Points, Used, Next);
      if (Next.R > 0.0 && NextCost <= Cost) {
        Lower = true;
        break;
      }
      Factor *= 0.5;
    }
    const double Moved = Factor * std::sqrt(Delta[0] * Delta[0] + Delta[1] * Delta[1] +
                                            Delta[2] * Delta[2]);
    if (!Lower) {
      // No step lowers the sum: C is its minimum to rounding.
      Result = C;
      return std::isfinite(C.R) && C.R > 0.0;
    }
    C = Next;
    Cost = NextCost;
    if (Moved <= 1e-9 * (1.0 + C.R)) {
      Result = C;
      return std::isfinite(C.R) && C.R > 0.0;
    }
  }
  return false;
}

// The circle through three points; false when they are (nearly) on a line.
bool CircleOfThree(const ImagePoint& P1, const ImagePoint& P2, const ImagePoint& P3, Circle& C) {
  const double Ax = P2.X - P1.X, Ay = P2.Y - P1.Y;
  const double Bx = P3.X - P1.X, By = P3.Y - P1.Y;
  const double Det = 2.0 * (Ax * By - Ay * Bx);
  const double Scale = (Ax * Ax + Ay * Ay) + (Bx * Bx + By * By);
  if (!(std::fabs(Det) > 1e-9 * Scale)) return false;
  const double A2 = Ax * Ax + Ay * Ay, B2 = Bx * Bx + By * By;
  const double Ux = (By * A2 - Ay * B2) / Det;
  const double Uy = (Ax * B2 - Bx * A2) / Det;
  C.X = P1.X + Ux;
  C.Y = P1.Y + Uy;
  C.R = std::hypot(Ux, Uy);
  return std::isfinite(C.R);
}

// The median of Values (reordered); 0 for none.
double MedianOf(std::vector<double>& Values) {
  if (Values.empty()) return 0.0;
  const std::size_t Middle = Values.size() / 2;
  std::nth_element(Values.begin(), Values.begin() + static_cast<std::ptrdiff_t>(Middle),
                   Values.end());
  return Values[Middle];
}

// A reproducible draw of indices (a 64-bit linear congruential generator).
struct Draw {
  uint64_t State = 0x853C49E6748FEA9BULL;
  std::size_t Below(std::size_t Bound) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::size_t>((State >> 33) % Bound);
  }
};

// The 3 x 3 box sums of the picture, the frame's edge repeated outward.
std::vector<uint16_t> BoxSums(const uint8_t* Pixels, int32_t Width, int32_t Height) {
  const std::size_t W = static_cast<std::size_t>(Width);
  std::vector<uint16_t> Sums(W * static_cast<std::size_t>(Height));
  std::vector<uint16_t> Column(W);
  for (int32_t Y = 0; Y < Height; ++Y) {
    const uint8_t* Above = Pixels + static_cast<std::size_t>(Y > 0 ? Y - 1 : Y) * W;
    const uint8_t* Here = Pixels + static_cast<std::size_t>(Y) * W;
    const uint8_t* Below = Pixels + static_cast<std::size_t>(Y + 1 < Height ? Y + 1 : Y) * W;
    for (std::size_t X = 0; X < W; ++X)
      Column[X] = static_cast<uint16_t>(Above[X] + Here[X] + Below[X]);
    uint16_t* Out = Sums.data() + static_cast<std::size_t>(Y) * W;
    for (std::size_t X = 0; X < W; ++X) {
      const std::size_t Left = X > 0 ? X - 1 : X;
      const std::size_t Right = X + 1 < W ? X + 1 : X;
      Out[X] = static_cast<uint16_t>(Column[Left] + Column[X] + Column[Right]);
    }
  }
  return Sums;
}

// The value of the box sums below which the fraction Fraction of the
// pixels lies, from their histogram.
int32_t SumPercentile(const std::vector<uint64_t>& Histogram, uint64_t Total, double Fraction) {
  const uint64_t Rank = static_cast<uint64_t>(Fraction * static_cast<double>(Total));
  uint64_t Below = 0;
  for (std::size_t V = 0; V < Histogram.size(); ++V) {
    Below += Histogram[V];
    if (Below > Rank) return static_cast<int32_t>(V);
  }
  return static_cast<int32_t>(Histogram.size()) - 1;
}

// The picture and its 3 x 3 box sums.
struct BoxSumImage {
  const uint8_t* Pixels;
  const std::vector<uint16_t>* Sums;
  int32_t Width, Height;
  int32_t At(int32_t X, int32_t Y) const {
    return (*Sums)[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                   static_cast<std::size_t>(X)];
  }
  int32_t Pixel(int32_t X, int32_t Y) const {
    return Pixels[static_cast<std::size_t>(Y) * static_cast<std::size_t>(Width) +
                  static_cast<std::size_t>(X)];
  }
};

// The limb point of a crossing between positions Cross and Cross + 1 of a
// line (a row when AlongRow, at fixed coordinate Fixed; else a column).
// Along the line the pixels are summed over the line and its two
// neighbours; the largest step from one sum to the next near the crossing
// is the limb, placed at the centroid of that step and its two neighbours
// (a limb that falls inside one pixel splits its drop between two steps in
// proportion to where it lies).  The step two pixels further inside is the
// slope of the limb's darkening, taken off the inner neighbour, so that it
// does not pull the point inward.  False when the largest step is too near
// the frame, or the gradient there points more across the line than along
// it (the other scan measures that stretch of the limb better).
bool LimbPointAt(const BoxSumImage& Image, bool AlongRow, int32_t Fixed, int32_t Cross,
                 std::vector<ImagePoint>& Points, std::vector<ImagePoint>& Brighter) {
  const int32_t Count = AlongRow ? Image.Width : Image.Height;
  const int32_t Across = AlongRow ? Image.Height : Image.Width;
  if (Fixed < FrameMargin || Fixed >= Across - FrameMargin) return false;
  auto Sum = [&](int32_t K) { return AlongRow ? Image.At(K, Fixed) : Image.At(Fixed, K); };
  auto Value = [&](int32_t K) {
    return AlongRow ? Image.Pixel(K, Fixed - 1) + Image.Pixel(K, Fixed) + Image.Pixel(K, Fixed + 1)
                    : Image.Pixel(Fixed - 1, K) + Image.Pixel(Fixed, K) + Image.Pixel(Fixed + 1, K);
  };
  const int32_t Sign = Sum(Cross + 1) > Sum(Cross) ? 1 : -1;
  // The step from position K to K + 1, at the boundary K + 1.
  auto Step = [&](int32_t K) { return Sign * (Value(K + 1) - Value(K)); };
  const int32_t Low = std::max(Cross - SearchHalfWidth, 0);
  const int32_t High = std::min(Cross + SearchHalfWidth, Count - 2);
  int32_t Best = -1;
  int32_t BestStep = 0;
  for (int32_t K = Low; K <= High; ++K) {
    const int32_t G = Step(K);
    // Ties go to the step nearer the crossing.
    if (G > BestStep || (G == BestStep && Best >= 0 && std::abs(K - Cross) < std::abs(Best - Cross))) {
      Best = K;
      BestStep = G;
    }
  }
  if (Best < 0 || BestStep <= 0) return false;
  if (Best < FrameMargin || Best + 1 >= Count - FrameMargin) return false;
  const double Before = Step(Best - 1), Peak = BestStep, After = Step(Best + 1);
  // Across the line: the limb should run across it, not along it.
  const int32_t Along = AlongRow ? Image.At(Best + 1, Fixed) - Image.At(Best, Fixed)
                                 : Image.At(Fixed, Best + 1) - Image.At(Fixed, Best);
  const int32_t Other = AlongRow ? Image.At(Best, Fixed + 1) - Image.At(Best, Fixed - 1)
                                 : Image.At(Fixed + 1, Best) - Image.At(Fixed - 1, Best);
  const int32_t AlongMagnitude = 2 * std::abs(Along);
  if (AlongRow ? std::abs(Other) > AlongMagnitude : std::abs(Other) >= AlongMagnitude) return false;
  // The step two further inside is the darkening's own slope; the inner
  // neighbour's share of it is not the limb's step.
  const double Slope = std::max(0, Sign > 0 ? Step(Best + 2) : Step(Best - 2));
  const double B = std::max(0.0, Sign > 0 ? Before : Before - Slope);
  const double A = std::max(0.0, Sign > 0 ? After - Slope : After);
  double Offset = (A - B) / (B + Peak + A);
  const double Place = Best + 1.0 + Offset;
  const double At = Fixed + 0.5;
  Points.push_back(AlongRow ? ImagePoint{Place, At} : ImagePoint{At, Place});
  const double Toward = Sign;
  Brighter.push_back(AlongRow ? ImagePoint{Toward, 0.0} : ImagePoint{0.0, Toward});
  return true;
}

// The outermost crossings of the threshold (box sum Threshold) in every
// row and column, as limb points, with the direction along the line in
// which each gets brighter.
std::vector<ImagePoint> LimbPoints(const BoxSumImage& Image, int32_t Threshold,
                                   std::vector<ImagePoint>& Brighter) {
  std::vector<ImagePoint> Points;
  const int32_t W = Image.Width, H = Image.Height;
  Points.reserve(2 * (static_cast<std::size_t>(W) + static_cast<std::size_t>(H)));
  for (int32_t Y = 0; Y < H; ++Y) {
    int32_t First = -1, Last = -1;
    for (int32_t X = 0; X + 1 < W; ++X) {
      if ((Image.At(X, Y) >= Threshold) != (Image.At(X + 1, Y) >= Threshold)) {
        if (First < 0) First = X;
        Last = X;
      }
    }
    if (First >= 0) LimbPointAt(Image, true, Y, First, Points, Brighter);
    if (Last > First) LimbPointAt(Image, true, Y, Last, Points, Brighter);
  }
  // The columns row by row, so that the sums are read in their order.
  std::vector<int32_t> First(static_cast<std::size_t>(W), -1), Last(static_cast<std::size_t>(W), -1);
  for (int32_t Y = 0; Y + 1 < H; ++Y) {
    for (int32_t X = 0; X < W; ++X) {
      if ((Image.At(X, Y) >= Threshold) != (Image.At(X, Y + 1) >= Threshold)) {
        const std::size_t I = static_cast<std::size_t>(X);
        if (First[I] < 0) First[I] = Y;
        Last[I] = Y;
      }
    }
  }
  for (int32_t X = 0; X < W; ++X) {
    const std::size_t I = static_cast<std::size_t>(X);
    if (First[I] >= 0) LimbPointAt(Image, false, X, First[I], Points, Brighter);
    if (Last[I] > First[I]) LimbPointAt(Image, false, X, Last[I], Points, Brighter);
  }
  return Points;
}

// Distances of every point from the circle, signed (outside positive).
void ResidualsOf(const std::vector<ImagePoint>& Points, const Circle& C,
                 std::vector<double>& Residuals) {
  Residuals.resize(Points.size());
  for (std::size_t I = 0; I < Points.size(); ++I)
    Residuals[I] = std::hypot(Points[I].X - C.X, Points[I].Y - C.Y) - C.R;
}

// The circle through three points with the most points near it: the
// trials' circles scored on an even sample of at most ScoredPoints points,
// near being within 2 px and 0.2 % of the radius.  False when no trial
// gives a circle of a plausible size.
bool BestTrialCircle(const std::vector<ImagePoint>& Points, double LargestRadius, Circle& Best) {
  const std::size_t N = Points.size();
  const std::size_t Stride = (N + ScoredPoints - 1) / ScoredPoints;
  Draw Random;
  std::size_t BestCount = 0;
  for (int32_t Trial = 0; Trial < CircleTrials; ++Trial) {
    const std::size_t A = Random.Below(N), B = Random.Below(N), C = Random.Below(N);
    if (A == B || B == C || A == C) continue;
    Circle Candidate;
    if (!CircleOfThree(Points[A], Points[B], Points[C], Candidate)) continue;
    if (Candidate.R < LeastRadius || Candidate.R > LargestRadius) continue;
    const double Tolerance = 2.0 + 0.002 * Candidate.R;
    std::size_t Count = 0;
    for (std::size_t I = 0; I < N; I += Stride) {
      const double D = std::hypot(Points[I].X - Candidate.X, Points[I].Y - Candidate.Y);
      if (std::fabs(D - Candidate.R) <= Tolerance) ++Count;
    }
    if (Count > BestCount) {
      BestCount = Count;
      Best = Candidate;
    }
  }
  return BestCount > 0;
}

// The number of the 10-degree sectors around the centre that hold a point
// used.
int32_t SectorsFilled(const std::vector<ImagePoint>& Points, const std::vector<std::size_t>& Used,
                      const Circle& C) {
  bool Filled[SectorCount] = {};
  for (const std::size_t I : Used) {
    const double Angle = std::atan2(Points[I].Y - C.Y, Points[I].X - C.X);  // -pi..pi
    int32_t Sector = static_cast<int32_t>((Angle + Pi) / (2.0 * Pi) * SectorCount);
    Sector = std::min(SectorCount - 1, std::max(0, Sector));
    Filled[Sector] = true;
  }
  int32_t Count = 0;
  for (const bool F : Filled) Count += F ? 1 : 0;
  return Count;
}

// The grey level of the pixel holding the point at distance T from the
// centre of C along the direction (Cos, Sin); false when that pixel lies
// within FrameMargin of the frame's edge.
bool RayPixel(const BoxSumImage& Image, const Circle& C, double Cos, double Sin, double T,
              int32_t& Value) {
  const double X = std::floor(C.X + T * Cos), Y = std::floor(C.Y + T * Sin);
  if (!(X >= FrameMargin && X < Image.Width - FrameMargin && Y >= FrameMargin &&
        Y < Image.Height - FrameMargin))
    return false;
  Value = Image.Pixel(static_cast<int32_t>(X), static_cast<int32_t>(Y));
  return true;
}

// The step across distance T along a ray: the sum of the EdgeFar - EdgeNear
// + 1 pixels EdgeNear to EdgeFar px nearer the centre less those as far
// beyond (grey levels times that count); false when one lies too near the
// frame.
bool RayStep(const BoxSumImage& Image, const Circle& C, double Cos, double Sin, double T,
             int32_t& Step, int32_t& Level) {
  int32_t Inside = 0, Outside = 0;
  for (int32_t D = EdgeNear; D <= EdgeFar; ++D) {
    int32_t In = 0, Out = 0;
    if (!RayPixel(Image, C, Cos, Sin, T - D, In) || !RayPixel(Image, C, Cos, Sin, T + D, Out))
      return false;
    Inside += In;
    Outside += Out;
  }
  Step = Inside - Outside;
  Level = Inside + Outside;
  return true;
}

// How the circle C stands against the picture along EdgeRays rays.
struct EdgeCount {
  int32_t Rays = 0;     // the rays whose step across the circle lies in the frame
  int32_t Limb = 0;     // of them, a step of LeastStep or more, brighter inside
  int32_t Falling = 0;  // of them, brighter inside at all
};

EdgeCount EdgesOn(const BoxSumImage& Image, const Circle& C, double LeastStep) {
  constexpr int32_t Span = EdgeFar - EdgeNear + 1;
  EdgeCount Count;
  for (int32_t K = 0; K < EdgeRays; ++K) {
    const double Angle = 2.0 * Pi * K / EdgeRays;
    int32_t Step = 0, Level = 0;
    if (!RayStep(Image, C, std::cos(Angle), std::sin(Angle), C.R, Step, Level)) continue;
    ++Count.Rays;
    if (Step >= LeastStep * Span) ++Count.Limb;
    if (Step > 0) ++Count.Falling;
  }
  return Count;
}

// The steepest step beyond the circle C along each ray, out to
// EdgeSearchFraction of its radius: the number of rays searched, those
// whose steepest step is LeastStep or more, brighter inside (Inward), and
// the mean grey level at those steps, times 2 (EdgeFar - EdgeNear + 1).
struct StepsBeyond {
  int32_t Rays = 0, Inward = 0;
  double Level = 0.0;
};

StepsBeyond StepsBeyondCircle(const BoxSumImage& Image, const Circle& C, double LeastStep) {
  constexpr int32_t Span = EdgeFar - EdgeNear + 1;
  const int32_t Reach = static_cast<int32_t>(EdgeSearchFraction * C.R) + 1;
  StepsBeyond Found;
  double LevelSum = 0.0;
  for (int32_t K = 0; K < EdgeRays; ++K) {
    const double Angle = 2.0 * Pi * K / EdgeRays;
    const double Cos = std::cos(Angle), Sin = std::sin(Angle);
    int32_t Best = 0, BestLevel = 0;
    bool Any = false;
    for (int32_t T = 0; T <= Reach; ++T) {
      int32_t Step = 0, Level = 0;
      if (!RayStep(Image, C, Cos, Sin, C.R + T, Step, Level)) break;
      Any = true;
      if (std::abs(Step) > std::abs(Best)) {
        Best = Step;
        BestLevel = Level;
      }
    }
    if (!Any) continue;
    ++Found.Rays;
    if (Best >= LeastStep * Span) {
      ++Found.Inward;
      LevelSum += BestLevel;
    }
  }
  if (Found.Inward > 0) Found.Level = LevelSum / Found.Inward;
  return Found;
}

DiscFit NotFound(const char* Reason) {
  DiscFit Fit;
  Fit.Reason = Reason;
  return Fit;
}

// The circle of the limb points at the box sum Threshold (Found), or why
// there is none.
DiscFit CircleAtThreshold(const BoxSumImage& Image, int32_t Threshold, double LargestRadius,
                          Circle& C) {
  std::vector<ImagePoint> Brighter;
  const std::vector<ImagePoint> Points = LimbPoints(Image, Threshold, Brighter);
  if (Points.size() < static_cast<std::size_t>(LeastPoints))
    return NotFound("no Sun found in the picture");

  if (!BestTrialCircle(Points, LargestRadius, C)) return NotFound("no Sun found in the picture");

  std::vector<double> Residuals;
  ResidualsOf(Points, C, Residuals);
  std::vector<std::size_t> Used;
  const double TrialTolerance = 2.0 + 0.002 * C.R;
  for (std::size_t I = 0; I < Points.size(); ++I)
    if (std::fabs(Residuals[I]) <= TrialTolerance) Used.push_back(I);

  bool Settled = false;
  std::vector<std::size_t> Next;
  std::vector<double> Deviations;
  for (int32_t Round = 0; Round < MostRounds; ++Round) {
    if (Used.size() < static_cast<std::size_t>(LeastPoints))
      return NotFound("no Sun found in the picture");
    Circle Fitted;
    if (!GeometricCircle(Points, Used, C, Fitted)) return NotFound("the limb fit did not converge");
    C = Fitted;
    ResidualsOf(Points, C, Residuals);
    Deviations.clear();
    for (const std::size_t I : Used) Deviations.push_back(std::fabs(Residuals[I]));
    const double Sigma = MadToSigma * MedianOf(Deviations);
    const double Cut = std::max(RejectionDeviations * Sigma, RejectionFloor);
    Next.clear();
    for (std::size_t I = 0; I < Points.size(); ++I)
      if (std::fabs(Residuals[I]) <= Cut) Next.push_back(I);
    if (Next == Used) {
      Settled = true;
      break;
    }
    Used.swap(Next);
  }
  if (!Settled) return NotFound("the limb fit did not converge");
  if (Used.size() < static_cast<std::size_t>(LeastPoints) ||
      static_cast<double>(Used.size()) < LeastInlierFraction * static_cast<double>(Points.size()) ||
      SectorsFilled(Points, Used, C) < LeastSectors || C.R < LeastRadius || C.R > LargestRadius)
    return NotFound("no Sun found in the picture");
  // A disc is brighter inside its limb: nearly every point used gets
  // brighter toward the centre (a circle through the specks of noise, or a
  // dark disc, does not).
  std::size_t Inward = 0;
  for (const std::size_t I : Used)
    if ((C.X - Points[I].X) * Brighter[I].X + (C.Y - Points[I].Y) * Brighter[I].Y > 0.0) ++Inward;
  if (static_cast<double>(Inward) < LeastInwardFraction * static_cast<double>(Used.size()))
    return NotFound("no Sun found in the picture");

  DiscFit Fit;
  Fit.Found = true;
  Fit.CentreX = C.X;
  Fit.CentreY = C.Y;
  Fit.Radius = C.R;
  double Sum = 0.0;
  for (const std::size_t I : Used) Sum += Residuals[I] * Residuals[I];
  Fit.Residual = std::sqrt(Sum / static_cast<double>(Used.size()));
  Fit.PointsUsed = static_cast<int32_t>(Used.size());
  return Fit;
}

// The fraction of the pixels FrameMargin inside the frame's edge whose box
// sum is Threshold or more.
double BorderAbove(const BoxSumImage& Image, int32_t Threshold) {
  const int32_t X0 = FrameMargin, Y0 = FrameMargin;
  const int32_t X1 = Image.Width - 1 - FrameMargin, Y1 = Image.Height - 1 - FrameMargin;
  int64_t Count = 0, Above = 0;
  for (int32_t X = X0; X <= X1; ++X) {
    Count += 2;
    Above += (Image.At(X, Y0) >= Threshold ? 1 : 0) + (Image.At(X, Y1) >= Threshold ? 1 : 0);
  }
  for (int32_t Y = Y0 + 1; Y < Y1; ++Y) {
    Count += 2;
    Above += (Image.At(X0, Y) >= Threshold ? 1 : 0) + (Image.At(X1, Y) >= Threshold ? 1 : 0);
  }
  return Count > 0 ? static_cast<double>(Above) / static_cast<double>(Count) : 0.0;
}

// Whether the rays across a circle show it to be the limb.
bool IsLimb(const EdgeCount& Edges) {
  return Edges.Rays >= LeastEdgeRays && Edges.Limb >= LeastEdgeShare * Edges.Rays;
}

}  // namespace

DiscFit FitLimb(const uint8_t* Pixels, int32_t Width, int32_t Height) {
  if (Width > LargestPictureSide || Height > LargestPictureSide ||
      static_cast<int64_t>(Width) * static_cast<int64_t>(Height) > LargestPicturePixels)
    return NotFound("the picture is too large");
  if (Pixels == nullptr || Width < SmallestPictureSide || Height < SmallestPictureSide)
    return NotFound("the picture is too small");

  const std::vector<uint16_t> Sums = BoxSums(Pixels, Width, Height);
  std::vector<uint64_t> Histogram(9 * 255 + 1, 0);
  for (const uint16_t S : Sums) ++Histogram[S];
  const uint64_t Total = Sums.size();
  const int32_t Sky = SumPercentile(Histogram, Total, SkyFraction);
  const int32_t Disc = SumPercentile(Histogram, Total, 1.0 - DiscFraction);
  if (Disc - Sky < 9.0 * LeastContrast) return NotFound("no Sun found in the picture");
  const int32_t Threshold =
      Sky + static_cast<int32_t>(std::lround(ThresholdFraction * (Disc - Sky)));

  const BoxSumImage Image{Pixels, &Sums, Width, Height};
  const double LargestRadius = 4.0 * std::max(Width, Height);
  Circle C;
  const DiscFit Fit = CircleAtThreshold(Image, Threshold, LargestRadius, C);
  if (!Fit.Found) return Fit;
  // The step that the limb's brightness makes into the sky, grey levels.
  const double LeastStep = LeastStepFraction * (Disc - Sky) / 9.0;
  const EdgeCount Edges = EdgesOn(Image, C, LeastStep);
  if (IsLimb(Edges)) return Fit;

  // The circle runs along the disc's smooth darkening: the limb, if any,
  // is dimmer than the threshold and lies further out.  Its step's mean
  // level is the threshold for a second fit.
  const StepsBeyond Beyond = StepsBeyondCircle(Image, C, LeastStep);
  if (Beyond.Rays >= LeastEdgeRays && Beyond.Inward >= LeastEdgeShare * Beyond.Rays) {
    constexpr double Span = 2.0 * (EdgeFar - EdgeNear + 1);
    const int32_t Lower = static_cast<int32_t>(std::lround(9.0 * Beyond.Level / Span));
    Circle Outer;
    const DiscFit Second = CircleAtThreshold(Image, Lower, LargestRadius, Outer);
    if (Second.Found && IsLimb(EdgesOn(Image, Outer, LeastStep))) return Second;
  }
  // No limb: the frame's edge mostly on the disc, or a circle brighter
  // inside over a sky as bright as the limb.
  if (BorderAbove(Image, Threshold) >= 0.5)
    return NotFound("no limb found: the disc fills the picture");
  if (Edges.Rays >= LeastEdgeRays && Edges.Falling >= LeastEdgeShare * Edges.Rays)
    return NotFound("no clear limb: the sky is as bright as the limb");
  return NotFound("no Sun found in the picture");
}

DiscFit CircleThroughPoints(const std::vector<ImagePoint>& Points) {
  if (Points.size() < 3) return NotFound("at least three points are needed on the limb");
  for (const ImagePoint& P : Points)
    if (!std::isfinite(P.X) || !std::isfinite(P.Y)) return NotFound("a point is not a number");
  std::vector<std::size_t> Used(Points.size());
  for (std::size_t I = 0; I < Points.size(); ++I) Used[I] = I;
  Circle Start;
  if (!AlgebraicCircle(Points, Used, Start) || Start.R > LargestClickedRadius)
    return NotFound("the points lie on a line");
  Circle C;
  if (!GeometricCircle(Points, Used, Start, C)) return NotFound("the limb fit did not converge");
  if (C.R > LargestClickedRadius) return NotFound("the points lie on a line");
  DiscFit Fit;
  Fit.Found = true;
  Fit.CentreX = C.X;
  Fit.CentreY = C.Y;
  Fit.Radius = C.R;
  Fit.Residual = std::sqrt(SquaredResiduals(Points, Used, C) / static_cast<double>(Used.size()));
  Fit.PointsUsed = static_cast<int32_t>(Used.size());
  return Fit;
}

}  // namespace sunpole
