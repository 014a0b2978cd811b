#pragma once
// Natural numbers of any size, just enough for the exact comparisons of the
// fuzz harnesses: products by small factors and powers of ten and five,
// shifts, sums, differences, comparison and bit access.  Simple and slow;
// the numbers stay below some 40000 bits.

#include <cstddef>
#include <cstdint>
#include <vector>

struct BigNat {
  std::vector<uint32_t> Limb;  // least significant first, no zero limb on top
};

inline void Trim(BigNat& A) {
  while (!A.Limb.empty() && A.Limb.back() == 0) A.Limb.pop_back();
}

inline BigNat BigOf(uint64_t V) {
  BigNat A;
  A.Limb = {static_cast<uint32_t>(V), static_cast<uint32_t>(V >> 32)};
  Trim(A);
  return A;
}

inline bool IsZero(const BigNat& A) { return A.Limb.empty(); }

// A := A * F + Add.
inline void MultiplyAdd(BigNat& A, uint32_t F, uint32_t Add = 0) {
  uint64_t Carry = Add;
  for (uint32_t& L : A.Limb) {
    const uint64_t T = static_cast<uint64_t>(L) * F + Carry;
    L = static_cast<uint32_t>(T);
    Carry = T >> 32;
  }
  if (Carry != 0) A.Limb.push_back(static_cast<uint32_t>(Carry));
  Trim(A);
}

// A := A * 10^N, N >= 0.
inline void MultiplyPowerOfTen(BigNat& A, int64_t N) {
  for (; N >= 9; N -= 9) MultiplyAdd(A, 1000000000u);
  uint32_t F = 1;
  for (; N > 0; --N) F *= 10u;
  if (F != 1) MultiplyAdd(A, F);
}

// A := A * 5^N, N >= 0.
inline void MultiplyPowerOfFive(BigNat& A, int64_t N) {
  for (; N >= 13; N -= 13) MultiplyAdd(A, 1220703125u);  // 5^13
  uint32_t F = 1;
  for (; N > 0; --N) F *= 5u;
  if (F != 1) MultiplyAdd(A, F);
}

// A := A * 2^N, N >= 0.
inline void ShiftLeft(BigNat& A, int64_t N) {
  if (IsZero(A) || N <= 0) return;
  const std::size_t Whole = static_cast<std::size_t>(N / 32);
  const uint32_t Part = static_cast<uint32_t>(N % 32);
  std::vector<uint32_t> R(Whole, 0u);
  uint32_t Carry = 0;
  for (const uint32_t L : A.Limb) {
    R.push_back(Part == 0 ? L : ((L << Part) | Carry));
    Carry = Part == 0 ? 0 : (L >> (32 - Part));
  }
  if (Carry != 0) R.push_back(Carry);
  A.Limb.swap(R);
  Trim(A);
}

// -1, 0 or 1 as A <, =, > B.
inline int Compare(const BigNat& A, const BigNat& B) {
  if (A.Limb.size() != B.Limb.size()) return A.Limb.size() < B.Limb.size() ? -1 : 1;
  for (std::size_t I = A.Limb.size(); I-- > 0;) {
    if (A.Limb[I] != B.Limb[I]) return A.Limb[I] < B.Limb[I] ? -1 : 1;
  }
  return 0;
}

inline BigNat Sum(const BigNat& A, const BigNat& B) {
  BigNat R;
  const std::size_t N = A.Limb.size() > B.Limb.size() ? A.Limb.size() : B.Limb.size();
  uint64_t Carry = 0;
  for (std::size_t I = 0; I < N; ++I) {
    const uint64_t T =
        Carry + (I < A.Limb.size() ? A.Limb[I] : 0u) + (I < B.Limb.size() ? B.Limb[I] : 0u);
    R.Limb.push_back(static_cast<uint32_t>(T));
    Carry = T >> 32;
  }
  if (Carry != 0) R.Limb.push_back(static_cast<uint32_t>(Carry));
  Trim(R);
  return R;
}

// |A - B|.
inline BigNat Distance(const BigNat& A, const BigNat& B) {
  const bool Swap = Compare(A, B) < 0;
  const BigNat& Big = Swap ? B : A;
  const BigNat& Small = Swap ? A : B;
  BigNat R;
  int64_t Borrow = 0;
  for (std::size_t I = 0; I < Big.Limb.size(); ++I) {
    int64_t T = static_cast<int64_t>(Big.Limb[I]) - Borrow -
                static_cast<int64_t>(I < Small.Limb.size() ? Small.Limb[I] : 0u);
    Borrow = T < 0 ? 1 : 0;
    if (T < 0) T += int64_t{1} << 32;
    R.Limb.push_back(static_cast<uint32_t>(T));
  }
  Trim(R);
  return R;
}

// Number of significant bits (0 for zero).
inline int64_t BitLength(const BigNat& A) {
  if (IsZero(A)) return 0;
  int64_t Bits = 32 * static_cast<int64_t>(A.Limb.size() - 1);
  for (uint32_t Top = A.Limb.back(); Top != 0; Top >>= 1) ++Bits;
  return Bits;
}

inline bool BitAt(const BigNat& A, int64_t I) {
  if (I < 0) return false;
  const std::size_t L = static_cast<std::size_t>(I / 32);
  if (L >= A.Limb.size()) return false;
  return ((A.Limb[L] >> (I % 32)) & 1u) != 0;
}

// True when one of the bits 0..I-1 is set.
inline bool AnyBitBelow(const BigNat& A, int64_t I) {
  for (int64_t B = 0; B < I; ++B) {
    if (B % 32 == 0 && I - B >= 32) {
      const std::size_t L = static_cast<std::size_t>(B / 32);
      if (L < A.Limb.size() && A.Limb[L] != 0) return true;
      B += 31;
      continue;
    }
    if (BitAt(A, B)) return true;
  }
  return false;
}

// Bits From..From+63 as a number.
inline uint64_t BitsFrom(const BigNat& A, int64_t From) {
  uint64_t V = 0;
  for (int I = 63; I >= 0; --I) V = (V << 1) | (BitAt(A, From + I) ? 1u : 0u);
  return V;
}
