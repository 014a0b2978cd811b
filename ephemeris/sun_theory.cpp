// Sun's geocentric ecliptic coordinates from the Keplerian terms of the
// Earth's orbit, the planetary and lunar perturbations and four long-period
// terms, all in 80-bit extended arithmetic in the order written.

#include "ephemeris/sun_theory.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

#include "ephemeris/extended_trig.h"
#include "ephemeris/split_extended.h"
#include "ephemeris/sun_terms.h"
#include "ephemeris/truncation.h"

namespace {

// 2pi shortened to ten digits: the mean arguments, the long-period terms and
// the conversion of M3 back to revolutions use it.
constexpr long double ShortTwoPi = 6.283185307L;
// 2pi to full extended precision: the final longitude only.
constexpr long double FullTwoPi = 6.283185307179586477L;
// Degrees to radians, from pi to full extended precision.
constexpr long double DegreeToRadian = 0.017453292519943295769L;
constexpr long double ArcsecondsPerRevolution = 1296000.0L;
constexpr long double ArcsecondsPerDegree = 3600.0L;

// Fractional part with the sign of x: x minus its truncation toward zero.
// A value too large to have a fraction gives 0; infinity and NaN give NaN.
long double Frac(long double x) { return x - TruncateTowardZero(x); }

// A mean argument in radians: ShortTwoPi * Frac(b*T + a), with a in
// revolutions and b in revolutions per Julian century.
long double MeanArgument(long double T, long double a, long double b) {
  return ShortTwoPi * Frac(b * T + a);
}

// Writes the cosines and sines of j*Mb, j = Lowest..-1, into the body arrays
// (index j + 8): cos Mb and -sin Mb directly, the rest by AddTheorem.
void FillBodyMultiples(SunTheoryState& State, long double Mb, int32_t Lowest) {
  long double SinMb, CosMb;
  SineCosine(Mb, SinMb, CosMb);
  State.BodyCos[-1 + 8] = CosMb;
  State.BodySin[-1 + 8] = -SinMb;
  for (int32_t j = -1; j >= Lowest + 1; --j) {
    AddTheorem(State.BodyCos[j + 8], State.BodySin[j + 8], State.BodyCos[-1 + 8],
               State.BodySin[-1 + 8], State.BodyCos[j - 1 + 8], State.BodySin[j - 1 + 8]);
  }
}

// A row of a perturbation table with its six coefficients split.
struct SplitTerm {
  int32_t EarthMultiple, BodyMultiple, PowerOfT;
  SplitExtended LonCos, LonSin, DistCos, DistSin, LatCos, LatSin;
};

template <std::size_t N>
struct SplitTable {
  SplitTerm Rows[N];
};

template <std::size_t N>
constexpr SplitTable<N> SplitRows(const PerturbationTerm (&Table)[N]) {
  SplitTable<N> Result{};
  for (std::size_t i = 0; i < N; ++i) {
    const PerturbationTerm& R = Table[i];
    Result.Rows[i] = {R.EarthMultiple,    R.BodyMultiple,     R.PowerOfT,
                      SplitOf(R.LonCos),  SplitOf(R.LonSin),  SplitOf(R.DistCos),
                      SplitOf(R.DistSin), SplitOf(R.LatCos),  SplitOf(R.LatSin)};
  }
  return Result;
}

template <std::size_t N>
constexpr bool TableSplitsExactly(const PerturbationTerm (&Table)[N]) {
  for (const PerturbationTerm& R : Table) {
    if (!(SplitsExactly(R.LonCos) && SplitsExactly(R.LonSin) && SplitsExactly(R.DistCos) &&
          SplitsExactly(R.DistSin) && SplitsExactly(R.LatCos) && SplitsExactly(R.LatSin))) {
      return false;
    }
  }
  return true;
}

static_assert(TableSplitsExactly(VenusTerms) && TableSplitsExactly(MarsTerms) &&
              TableSplitsExactly(JupiterTerms) && TableSplitsExactly(SaturnTerms));

constexpr SplitTable<std::size(VenusTerms)> VenusSplit = SplitRows(VenusTerms);
constexpr SplitTable<std::size(MarsTerms)> MarsSplit = SplitRows(MarsTerms);
constexpr SplitTable<std::size(JupiterTerms)> JupiterSplit = SplitRows(JupiterTerms);
constexpr SplitTable<std::size(SaturnTerms)> SaturnSplit = SplitRows(SaturnTerms);

// The running values of a table walk: the current term's cosine and sine
// (times T^PowerOfT) and the three sums.
struct RunningTerms {
  long double TermCos, TermSin;
  long double Longitude, Distance, Latitude;
};

RunningTerms RunningTermsOf(const SunTheoryState& State) {
  return {State.TermCos, State.TermSin, State.SumLongitude, State.SumDistance, State.SumLatitude};
}

void StoreRunningTerms(const RunningTerms& Run, SunTheoryState& State) {
  State.TermCos = Run.TermCos;
  State.TermSin = Run.TermSin;
  State.SumLongitude = Run.Longitude;
  State.SumDistance = Run.Distance;
  State.SumLatitude = Run.Latitude;
}

// One periodic term added to the running values: the arithmetic of
// AddPerturbationTerm, for any row.
inline __attribute__((always_inline)) void AccumulateTerm(const SunTheoryState& State,
                                                          const PerturbationTerm& R,
                                                          RunningTerms& Run) {
  if (R.PowerOfT == 0) {
    AddTheorem(State.EarthCos[R.EarthMultiple + 1], State.EarthSin[R.EarthMultiple + 1],
               State.BodyCos[R.BodyMultiple + 8], State.BodySin[R.BodyMultiple + 8],
               Run.TermCos, Run.TermSin);
  } else {
    Run.TermCos = Run.TermCos * State.T;
    Run.TermSin = Run.TermSin * State.T;
  }
  Run.Longitude = (R.LonCos * Run.TermCos + Run.Longitude) + R.LonSin * Run.TermSin;
  Run.Distance = (R.DistCos * Run.TermCos + Run.Distance) + R.DistSin * Run.TermSin;
  Run.Latitude = (R.LatCos * Run.TermCos + Run.Latitude) + R.LatSin * Run.TermSin;
}

// The table walk of the four planets is expanded at compile time: for row I
// of the split table Split the compiler knows the multiples, the power of T
// and the coefficients.  Each row computes what AccumulateTerm computes;
// only the work differs:
// - the coefficients are read as splits;
// - in a row of power 0 a zero coefficient is skipped.  Its term is the
//   cosine or sine of an argument, finite for every finite T, so the product
//   is a zero, and a zero added leaves a sum unchanged: no sum is ever -0,
//   as each starts at +0 and a rounded-to-nearest sum is -0 only when both
//   its operands are.  (For an infinite or NaN T every term and every sum is
//   NaN anyway.)  The rows of power 1 and 2 keep their zero products: there
//   the term grows with T and overflows for T beyond about 1e2466, and zero
//   times infinity is NaN.

// Coefficient * Term for one column of row I; a coefficient that is a
// double (zero, in these tables) is multiplied as it is.
template <const auto& Split, std::size_t I, SplitExtended SplitTerm::*Column>
inline __attribute__((always_inline)) long double CoefficientTimes(long double Term) {
  constexpr SplitExtended K = Split.Rows[I].*Column;
  if constexpr (K.Lo == 0) {
    return static_cast<long double>(K.Hi) * Term;
  } else {
    return JoinSplit(Split.Rows[I].*Column) * Term;
  }
}

// Sum = (CosCoefficient * TermCos + Sum) + SinCoefficient * TermSin for two
// columns of row I, zero coefficients of rows of power 0 skipped.
template <const auto& Split, std::size_t I, SplitExtended SplitTerm::*CosColumn,
          SplitExtended SplitTerm::*SinColumn>
inline __attribute__((always_inline)) void AddToSum(long double TermCos, long double TermSin,
                                                    long double& Sum) {
  constexpr SplitTerm R = Split.Rows[I];
  constexpr bool KeepCos = R.PowerOfT != 0 || (R.*CosColumn).Hi != 0;
  constexpr bool KeepSin = R.PowerOfT != 0 || (R.*SinColumn).Hi != 0;
  if constexpr (KeepCos) Sum = CoefficientTimes<Split, I, CosColumn>(TermCos) + Sum;
  if constexpr (KeepSin) Sum = Sum + CoefficientTimes<Split, I, SinColumn>(TermSin);
}

// AddTheorem of four values read from memory: c = c1*c2 - s1*s2, then
// s = s1*c2 + c1*s2, the same products and sums in extended.  On x87 the
// asm loads each value once and forms the four products in five registers;
// the compiler, given the same arithmetic, kept a copy or a sum in an 80-bit
// spill slot, a store and a load that each cost more than the arithmetic.
// Clang takes the plain code.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)
inline __attribute__((always_inline)) void AddTheoremFrom(const long double& c1,
                                                          const long double& s1,
                                                          const long double& c2,
                                                          const long double& s2, long double& c,
                                                          long double& s) {
  asm("fldt %[c2]\n\t"
      "fldt %[s2]\n\t"
      "fldt %[c1]\n\t"           // c1, s2, c2
      "fld %%st(0)\n\t"
      "fmul %%st(3), %%st\n\t"   // c1*c2, c1, s2, c2
      "fxch %%st(1)\n\t"
      "fmul %%st(2), %%st\n\t"   // c1*s2, c1*c2, s2, c2
      "fldt %[s1]\n\t"           // s1, c1*s2, c1*c2, s2, c2
      "fmul %%st, %%st(3)\n\t"   // s1, c1*s2, c1*c2, s1*s2, c2
      "fmulp %%st, %%st(4)\n\t"  // c1*s2, c1*c2, s1*s2, s1*c2
      "faddp %%st, %%st(3)\n\t"  // c1*c2, s1*s2, s1*c2 + c1*s2
      "fsubp"                     // c1*c2 - s1*s2, s
      : "=t"(c), "=u"(s)
      : [c1] "m"(c1), [s1] "m"(s1), [c2] "m"(c2), [s2] "m"(s2)
      : "st(5)", "st(6)", "st(7)");
}
#else
inline void AddTheoremFrom(const long double& c1, const long double& s1, const long double& c2,
                           const long double& s2, long double& c, long double& s) {
  AddTheorem(c1, s1, c2, s2, c, s);
}
#endif

// Row I added to the running values.
template <const auto& Split, std::size_t I>
inline __attribute__((always_inline)) void WalkRow(const SunTheoryState& State,
                                                   RunningTerms& Run) {
  constexpr SplitTerm R = Split.Rows[I];
  if constexpr (R.PowerOfT == 0) {
    AddTheoremFrom(State.EarthCos[R.EarthMultiple + 1], State.EarthSin[R.EarthMultiple + 1],
                   State.BodyCos[R.BodyMultiple + 8], State.BodySin[R.BodyMultiple + 8],
                   Run.TermCos, Run.TermSin);
  } else {
    Run.TermCos = Run.TermCos * State.T;
    Run.TermSin = Run.TermSin * State.T;
  }
  AddToSum<Split, I, &SplitTerm::LonCos, &SplitTerm::LonSin>(Run.TermCos, Run.TermSin,
                                                              Run.Longitude);
  AddToSum<Split, I, &SplitTerm::DistCos, &SplitTerm::DistSin>(Run.TermCos, Run.TermSin,
                                                                Run.Distance);
  AddToSum<Split, I, &SplitTerm::LatCos, &SplitTerm::LatSin>(Run.TermCos, Run.TermSin,
                                                              Run.Latitude);
}

template <const auto& Split, std::size_t... I>
inline __attribute__((always_inline)) void WalkRows(const SunTheoryState& State,
                                                    RunningTerms& Run,
                                                    std::index_sequence<I...>) {
  (WalkRow<Split, I>(State, Run), ...);
}

// The rows of a table in order, the running values held in registers from
// row to row and written to the state at the end.
template <const auto& Split>
void ApplyTable(SunTheoryState& State) {
  RunningTerms Run = RunningTermsOf(State);
  WalkRows<Split>(State, Run, std::make_index_sequence<std::size(Split.Rows)>());
  StoreRunningTerms(Run, State);
}

// One long-period term of the longitude, arcseconds: the argument
// ShortTwoPi * (b*T + a) is not reduced to one revolution.
long double LongPeriodTerm(long double T, long double Amplitude, long double a, long double b) {
  return Amplitude * Sine(ShortTwoPi * (b * T + a));
}

}  // namespace

void AddTheorem(long double c1, long double s1, long double c2, long double s2,
                long double& c, long double& s) {
  c = c1 * c2 - s1 * s2;
  s = s1 * c2 + c1 * s2;
}

void BeginSunTheory(long double T, SunTheoryState& State) {
  State.T = T;
  State.SumLongitude = 0.0L;
  State.SumDistance = 0.0L;
  State.SumLatitude = 0.0L;

  State.VenusAnomaly = MeanArgument(T, 0.1387306L, 162.5485917L);
  State.EarthAnomaly = MeanArgument(T, 0.9931266L, 99.9973604L);
  State.MarsAnomaly = MeanArgument(T, 0.054325L, 53.1666028L);
  State.JupiterAnomaly = MeanArgument(T, 0.055175L, 8.4293972L);
  State.SaturnAnomaly = MeanArgument(T, 0.88165L, 3.3938722L);
  State.MoonElongation = MeanArgument(T, 0.8274L, 1236.8531L);
  State.MoonAnomaly = MeanArgument(T, 0.3749L, 1325.5524L);
  State.MoonLatitudeArgument = MeanArgument(T, 0.2591L, 1342.2278L);

  // Index k + 1 holds the multiple k.
  State.EarthCos[0 + 1] = 1.0L;
  State.EarthSin[0 + 1] = 0.0L;
  SineCosine(State.EarthAnomaly, State.EarthSin[1 + 1], State.EarthCos[1 + 1]);
  State.EarthCos[-1 + 1] = State.EarthCos[1 + 1];
  State.EarthSin[-1 + 1] = -State.EarthSin[1 + 1];
  for (int32_t k = 1; k <= 6; ++k) {
    AddTheorem(State.EarthCos[k + 1], State.EarthSin[k + 1], State.EarthCos[1 + 1],
               State.EarthSin[1 + 1], State.EarthCos[k + 1 + 1], State.EarthSin[k + 1 + 1]);
  }
}

void AddPerturbationTerm(SunTheoryState& State, int32_t EarthMultiple, int32_t BodyMultiple,
                         int32_t PowerOfT, long double LonCos, long double LonSin,
                         long double DistCos, long double DistSin, long double LatCos,
                         long double LatSin) {
  const PerturbationTerm Row{EarthMultiple, BodyMultiple, PowerOfT, LonCos, LonSin,
                             DistCos,       DistSin,      LatCos,   LatSin};
  RunningTerms Run = RunningTermsOf(State);
  AccumulateTerm(State, Row, Run);
  StoreRunningTerms(Run, State);
}

void VenusPerturbations(SunTheoryState& State) {
  State.BodyCos[0 + 8] = 1.0L;
  State.BodySin[0 + 8] = 0.0L;
  FillBodyMultiples(State, State.VenusAnomaly, -6);
  ApplyTable<VenusSplit>(State);
}

void MarsPerturbations(SunTheoryState& State) {
  FillBodyMultiples(State, State.MarsAnomaly, -8);
  ApplyTable<MarsSplit>(State);
}

void JupiterPerturbations(SunTheoryState& State) {
  FillBodyMultiples(State, State.JupiterAnomaly, -4);
  ApplyTable<JupiterSplit>(State);
}

void SaturnPerturbations(SunTheoryState& State) {
  FillBodyMultiples(State, State.SaturnAnomaly, -2);
  ApplyTable<SaturnSplit>(State);
}

void MoonPerturbations(SunTheoryState& State) {
  const long double D = State.MoonElongation;
  const long double A = State.MoonAnomaly;
  const long double U = State.MoonLatitudeArgument;
  const long double M3 = State.EarthAnomaly;

  // Each argument's sine and cosine are taken together; the sums are formed
  // in the order of the terms.
  long double SinD, CosD, SinDMinusA, CosDMinusA, SinDPlusA, CosDPlusA;
  long double SinDMinusM3, CosDMinusM3, SinDPlusM3, CosDPlusM3;
  SineCosine(D, SinD, CosD);
  SineCosine(D - A, SinDMinusA, CosDMinusA);
  SineCosine(D + A, SinDPlusA, CosDPlusA);
  SineCosine(D - M3, SinDMinusM3, CosDMinusM3);
  SineCosine(D + M3, SinDPlusM3, CosDPlusM3);

  State.SumLongitude = State.SumLongitude + 6.45L * SinD;
  State.SumLongitude = State.SumLongitude - 0.42L * SinDMinusA;
  State.SumLongitude = State.SumLongitude + 0.18L * SinDPlusA;
  State.SumLongitude = State.SumLongitude + 0.17L * SinDMinusM3;
  State.SumLongitude = State.SumLongitude - 0.06L * SinDPlusM3;

  State.SumDistance = State.SumDistance + 30.76L * CosD;
  State.SumDistance = State.SumDistance - 3.06L * CosDMinusA;
  State.SumDistance = State.SumDistance + 0.85L * CosDPlusA;
  State.SumDistance = State.SumDistance - 0.58L * CosDPlusM3;
  State.SumDistance = State.SumDistance + 0.57L * CosDMinusM3;

  State.SumLatitude = State.SumLatitude + 0.576L * Sine(U);
}

void SunEclipticCoordinates(long double T, long double& L, long double& B, long double& R) {
  // Not cleared as a whole (its 800 bytes took longer than some of the
  // steps): every field is written before it is read, the current term's
  // values here, as a table walk takes them up before its first row
  // replaces them.
  SunTheoryState State;
  State.TermCos = 0.0L;
  State.TermSin = 0.0L;
  BeginSunTheory(T, State);

  VenusPerturbations(State);
  MarsPerturbations(State);
  JupiterPerturbations(State);
  SaturnPerturbations(State);
  MoonPerturbations(State);

  State.SumLongitude = State.SumLongitude + LongPeriodTerm(T, 6.40L, 0.6983L, 0.0561L);
  State.SumLongitude = State.SumLongitude + LongPeriodTerm(T, 1.87L, 0.5764L, 0.4174L);
  State.SumLongitude = State.SumLongitude + LongPeriodTerm(T, 0.27L, 0.4189L, 0.3306L);
  State.SumLongitude = State.SumLongitude + LongPeriodTerm(T, 0.20L, 0.3581L, 2.4814L);

  const long double S = (State.EarthAnomaly / ShortTwoPi + 0.7859453L) +
                        ((1.1L * T + 6191.2L) * T + State.SumLongitude) / ArcsecondsPerRevolution;
  L = FullTwoPi * Frac(S);
  R = (1.0001398L - 0.0000007L * T) + State.SumDistance * 0.000001L;
  B = (State.SumLatitude / ArcsecondsPerDegree) * DegreeToRadian;
}
