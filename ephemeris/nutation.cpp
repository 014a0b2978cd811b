// Nutation in longitude and obliquity, mean obliquity of the ecliptic.
//
// The fundamental arguments and their multiples are held as doubles; the
// composition of each term, the coefficients and the sums run in extended.

#include "ephemeris/nutation.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <utility>

#include "ephemeris/extended_trig.h"
#include "ephemeris/nutation_table.h"

namespace {

// Degrees to radians, pi taken as 3.1415926535897932.
constexpr long double NutationDegreesToRadians = 0.017453292519943295556L;
// Arcseconds to radians, the same pi divided by 648000.
constexpr long double ArcsecondsToRadians = 4.8481368110953598766e-6L;
// Degrees to radians, pi to full extended precision.
constexpr long double ObliquityDegreesToRadians = 0.017453292519943295769L;

// Units of the table coefficients: 0.0001" and 0.00001" per century.
constexpr long double CoefficientUnit = 0.0001L;
constexpr long double RateUnit = 0.00001L;

// The fundamental arguments in the order of the table columns, and how many
// multiples of each the table reads.
constexpr const CubicCoefficients* ArgumentPolys[FundamentalArgumentCount] = {
    &MoonAnomalyPoly, &SunAnomalyPoly, &MoonLatitudePoly, &MoonElongationPoly, &MoonNodePoly};
constexpr int32_t PreparedMultiples[FundamentalArgumentCount] = {3, 2, 4, 4, 2};

constexpr int32_t NodeIndex = 4;  // Omega

// Adds the angle of sine s and cosine c to the angle of S and C: both new
// values are formed from the S and C held before.
inline __attribute__((always_inline)) void AddAngle(long double s, long double c, long double& S,
                                                    long double& C) {
  const long double SBefore = S;
  const long double CBefore = C;
  S = SBefore * c + CBefore * s;
  C = CBefore * c - SBefore * s;
}

// The rows of the series are added by a summation expanded at compile time
// (AddRows below), and on x87 each row's sine and cosine are composed by
// the asm blocks that follow.  Both compute what TermSinCos and
// TermCoefficients compute, operation for operation, and a test compares
// the two bit for bit over ordinary, far and non-finite T.
// - Expanded, each row's multipliers and coefficients are constants: the
//   compiler makes the tests on them, folds the coefficients and keeps the
//   two sums in registers, where a run-time walk over the table spent more
//   on branches and on memory than on the arithmetic.
// - Left to itself the compiler shares the widened multiples and the
//   partial products between the expanded rows and keeps them in 80-bit
//   spill slots, so that the summation spent more time storing and
//   reloading them than on its arithmetic.  The asm reads each step's two
//   doubles straight from the multiples tables (a double widens exactly, so
//   multiplying by the double in memory is multiplying by its extended
//   value) and leaves nothing behind but the new S and C.  Every operation
//   is the one of AddAngle, with the same operands in the same order; only
//   the register traffic differs.  The steps are volatile so that the
//   compiler neither merges nor reorders them.
// Measured on the development machine (x86-64, GCC 12), in paired,
// interleaved runs of `sunpole_stage_dump angles 50000` (CPU time), against
// a plain loop over the table through TermSinCos and TermCoefficients:
// PositionAngleAt takes 26% longer with the plain loop, and 7% longer with
// the expansion but without the asm.  Their instruction counts (valgrind
// --tool=callgrind) are 33% higher and 1% lower.
//
// The blocks reserve their scratch registers the way GCC reads clobbered
// x87 registers (as free on entry); clang reads them as popped by the block
// and rejects them, so a clang build takes the plain code below, which
// computes the same values.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(__clang__)

// S = s, C = c for the first non-zero multiplier; s is negated when the
// multiplier is.
template <bool Negative>
inline __attribute__((always_inline)) void StartAngle(const double& s, const double& c,
                                                      long double& S, long double& C) {
  if constexpr (Negative) {
    asm volatile("fldl %[c]\n\tfldl %[s]\n\tfchs" : "=t"(S), "=u"(C) : [s] "m"(s), [c] "m"(c));
  } else {
    asm volatile("fldl %[c]\n\tfldl %[s]" : "=t"(S), "=u"(C) : [s] "m"(s), [c] "m"(c));
  }
}

// AddAngle with the sine s (negated when Negative) and the cosine c read
// from memory.  Stack on entry S, C; two more registers are used.  The last
// products are formed in the registers of S and C, which are no longer
// needed then, so that no copy is made and none is popped.
template <bool Negative>
inline __attribute__((always_inline)) void AddAngleFrom(const double& s, const double& c,
                                                        long double& S, long double& C) {
  if constexpr (Negative) {
    asm volatile(
        "fld %%st(0)\n\t"
        "fmull %[c]\n\t"     // S*c, S, C
        "fldl %[s]\n\t"
        "fchs\n\t"           // -s, S*c, S, C
        "fmul %%st(3)\n\t"   // C*(-s), S*c, S, C
        "faddp\n\t"          // S*c + C*(-s) = S', S, C
        "fxch %%st(2)\n\t"   // C, S, S'
        "fmull %[c]\n\t"     // C*c, S, S'
        "fxch %%st(1)\n\t"   // S, C*c, S'
        "fldl %[s]\n\t"
        "fchs\n\t"           // -s, S, C*c, S'
        "fmulp\n\t"          // S*(-s), C*c, S'
        "fsubrp\n\t"         // C*c - S*(-s) = C', S'
        "fxch %%st(1)"         // S', C'
        : "=t"(S), "=u"(C)
        : "0"(S), "1"(C), [s] "m"(s), [c] "m"(c)
        : "st(6)", "st(7)");
  } else {
    asm volatile(
        "fld %%st(0)\n\t"
        "fmull %[c]\n\t"     // S*c, S, C
        "fld %%st(2)\n\t"
        "fmull %[s]\n\t"     // C*s, S*c, S, C
        "faddp\n\t"          // S*c + C*s = S', S, C
        "fxch %%st(2)\n\t"   // C, S, S'
        "fmull %[c]\n\t"     // C*c, S, S'
        "fxch %%st(1)\n\t"   // S, C*c, S'
        "fmull %[s]\n\t"     // S*s, C*c, S'
        "fsubrp\n\t"         // C*c - S*s = C', S'
        "fxch %%st(1)"         // S', C'
        : "=t"(S), "=u"(C)
        : "0"(S), "1"(C), [s] "m"(s), [c] "m"(c)
        : "st(6)", "st(7)");
  }
}

// Ties the two sums to this point of the sequence of steps: the additions
// of a row are made before the next row is composed, so that no composed
// sine and cosine wait in memory.
inline __attribute__((always_inline)) void KeepInOrder(long double& PsiSum, long double& EpsSum) {
  asm volatile("" : "+t"(PsiSum), "+u"(EpsSum));
}

#else

inline void KeepInOrder(long double&, long double&) {}

template <bool Negative>
inline void StartAngle(const double& s, const double& c, long double& S, long double& C) {
  S = Negative ? -static_cast<long double>(s) : static_cast<long double>(s);
  C = c;
}

template <bool Negative>
inline void AddAngleFrom(const double& s, const double& c, long double& S, long double& C) {
  AddAngle(Negative ? -static_cast<long double>(s) : static_cast<long double>(s), c, S, C);
}

#endif

// The body of TermCoefficients, inlined into the summation, where each row's
// coefficients fold to constants.
inline __attribute__((always_inline)) void ComposeTermCoefficients(const NutationTerm& Row,
                                                                   long double T,
                                                                   long double& PsiCoef,
                                                                   long double& EpsCoef) {
  PsiCoef = Row.PsiCoef * CoefficientUnit;
  if (Row.PsiRate != 0) PsiCoef = PsiCoef + (RateUnit * T) * Row.PsiRate;
  if (Row.EpsCoef == 0) {
    EpsCoef = 0.0L;
  } else {
    EpsCoef = Row.EpsCoef * CoefficientUnit;
    if (Row.EpsRate != 0) EpsCoef = EpsCoef + (RateUnit * T) * Row.EpsRate;
  }
}

// Sine and cosine of the argument of row I of NutationTable, the rule of
// TermSinCos with the row's multipliers as compile-time constants: the walk
// over the multipliers from column J on, First telling whether a non-zero
// multiplier has been met before column J.
template <std::size_t I, int32_t J, bool First>
inline __attribute__((always_inline)) void RowSinCos(const MultiplesTable& Sines,
                                                     const MultiplesTable& Cosines,
                                                     long double& S, long double& C) {
  if constexpr (J == FundamentalArgumentCount) {
    if constexpr (First) {
      S = 0.0L;
      C = 1.0L;
    }
  } else {
    constexpr int32_t m = NutationTable[I].Multipliers[J];
    if constexpr (m == 0) {
      RowSinCos<I, J + 1, First>(Sines, Cosines, S, C);
    } else {
      constexpr int32_t k = m < 0 ? -m : m;
      static_assert(k <= MaxMultiple);
      if constexpr (First) {
        StartAngle<(m < 0)>(Sines[J][k - 1], Cosines[J][k - 1], S, C);
      } else {
        AddAngleFrom<(m < 0)>(Sines[J][k - 1], Cosines[J][k - 1], S, C);
      }
      RowSinCos<I, J + 1, false>(Sines, Cosines, S, C);
    }
  }
}

// Adds row I to the sums of the series, in arcseconds.
template <std::size_t I>
inline __attribute__((always_inline)) void AddRow(const MultiplesTable& Sines,
                                                  const MultiplesTable& Cosines, long double T,
                                                  long double& PsiSum, long double& EpsSum) {
  long double S, C;
  RowSinCos<I, 0, true>(Sines, Cosines, S, C);
  long double PsiCoef, EpsCoef;
  ComposeTermCoefficients(NutationTable[I], T, PsiCoef, EpsCoef);
  PsiSum = PsiSum + PsiCoef * S;
  EpsSum = EpsSum + EpsCoef * C;
  KeepInOrder(PsiSum, EpsSum);
}

// Adds the rows of NutationTable in order, expanded at compile time (see
// above).
template <std::size_t... I>
inline __attribute__((always_inline)) void AddRows(std::index_sequence<I...>,
                                                   const MultiplesTable& Sines,
                                                   const MultiplesTable& Cosines, long double T,
                                                   long double& PsiSum, long double& EpsSum) {
  (AddRow<I>(Sines, Cosines, T, PsiSum, EpsSum), ...);
}

}  // namespace

double CubicPolynomial(const CubicCoefficients& C, double x) {
  const long double X = x;
  long double Value = static_cast<long double>(C.A3) * X;
  Value = Value + C.A2;
  Value = Value * X;
  Value = Value + C.A1;
  Value = Value * X;
  Value = Value + C.A0;
  return static_cast<double>(Value);
}

void SinCosMultiples(int32_t Count, double x, double (&Sines)[MaxMultiple],
                     double (&Cosines)[MaxMultiple]) {
  const long double X = x;
  long double SinX, CosX;
  SineCosine(X, SinX, CosX);
  const double s1 = static_cast<double>(SinX);
  const double c1 = static_cast<double>(CosX);
  Sines[0] = s1;
  Cosines[0] = c1;
  if (Count < 2) return;
  const long double S1 = s1;
  const long double C1 = c1;
  for (int32_t k = 1; k < Count; ++k) {
    const long double Sk = Sines[k - 1];
    const long double Ck = Cosines[k - 1];
    Sines[k] = static_cast<double>(Sk * C1 + Ck * S1);
    Cosines[k] = static_cast<double>(Ck * C1 - Sk * S1);
  }
}

void TermSinCos(const NutationTerm& Row, const MultiplesTable& Sines, const MultiplesTable& Cosines,
                long double& S, long double& C) {
  bool First = true;
  S = 0.0L;
  C = 1.0L;
  for (int32_t j = 0; j < FundamentalArgumentCount; ++j) {
    const int32_t m = Row.Multipliers[j];
    if (m == 0) continue;
    const int32_t k = std::abs(m);  // |m| <= MaxMultiple by the table's invariants
    long double s = Sines[j][k - 1];
    if (m < 0) s = -s;
    const long double c = Cosines[j][k - 1];
    if (First) {
      S = s;
      C = c;
      First = false;
    } else {
      AddAngle(s, c, S, C);
    }
  }
}

void TermCoefficients(const NutationTerm& Row, long double T, long double& PsiCoef,
                      long double& EpsCoef) {
  ComposeTermCoefficients(Row, T, PsiCoef, EpsCoef);
}

void NutationAngles(long double T, long double& DeltaPsi, long double& DeltaEps) {
  // Fundamental arguments in radians, unreduced: l alone grows by some 8300
  // radians per century.  Each is held as a double.
  const double x = static_cast<double>(T);
  double Arguments[FundamentalArgumentCount];
  for (int32_t j = 0; j < FundamentalArgumentCount; ++j) {
    const long double Degrees = CubicPolynomial(*ArgumentPolys[j], x);
    Arguments[j] = static_cast<double>(Degrees * NutationDegreesToRadians);
  }

  // Sines and cosines of the multiples the table reads: 3, 2, 4, 4 and 2
  // of the five arguments.  Fixed size, local to the call.
  MultiplesTable Sines = {};
  MultiplesTable Cosines = {};
  for (int32_t j = 0; j < FundamentalArgumentCount; ++j) {
    SinCosMultiples(PreparedMultiples[j], Arguments[j], Sines[j], Cosines[j]);
  }

  // The term in the Moon's node, in arcseconds, then the rows of the table.
  long double PsiSum = (-0.01742L * T - 17.1996L) * static_cast<long double>(Sines[NodeIndex][0]);
  long double EpsSum = (0.00089L * T + 9.2025L) * static_cast<long double>(Cosines[NodeIndex][0]);
  AddRows(std::make_index_sequence<std::size(NutationTable)>(), Sines, Cosines, T, PsiSum, EpsSum);

  DeltaPsi = PsiSum * ArcsecondsToRadians;
  DeltaEps = EpsSum * ArcsecondsToRadians;
}

void MeanObliquity(long double T, long double& Eps, long double& SinEps, long double& CosEps) {
  // Degrees; the bracket is in arcseconds.
  const long double Degrees =
      23.43929111L - T * (46.815L + T * (0.00059L - T * 0.001813L)) / 3600.0L;
  Eps = Degrees * ObliquityDegreesToRadians;
  SineCosine(Eps, SinEps, CosEps);
}
