#!/usr/bin/env python3
"""Writes ephemeris/two_over_pi.h: the binary digits of 2/pi and pi/2 that the
exact argument reduction of the portable sine and cosine uses.

pi comes from Machin's formula, pi = 16 atan(1/5) - 4 atan(1/239), summed in
integers with GUARD bits more than are written; every digit written is
checked against a second sum with twice the guard bits.

Usage: python3 tools/two_over_pi.py > ephemeris/two_over_pi.h
"""

WORDS = 264  # 64-bit words of 2/pi: bits 1 .. 16896 after the binary point
GUARD = 256


def arctan_inverse(n, bits):
    """atan(1/n) * 2^bits, truncated, from its alternating series."""
    one = 1 << bits
    total = 0
    power = one // n  # 2^bits / n^(2k+1)
    k = 0
    while power:
        term = power // (2 * k + 1)
        total += -term if k % 2 else term
        power //= n * n
        k += 1
    return total


def pi_scaled(bits):
    return 16 * arctan_inverse(5, bits) - 4 * arctan_inverse(239, bits)


def digits(bits, guard):
    p = pi_scaled(bits + guard)  # pi * 2^(bits+guard), within a few units
    two_over_pi = (2 << (2 * (bits + guard))) // p  # 2/pi * 2^(bits+guard)
    return two_over_pi >> guard, p >> guard


def main():
    bits = 64 * WORDS
    two_over_pi, pi = digits(bits, GUARD)
    check_two_over_pi, check_pi = digits(bits, 2 * GUARD)
    assert two_over_pi == check_two_over_pi and pi == check_pi
    assert two_over_pi >> (bits - 4) == 0b1010  # 2/pi = 0.1010 0010 1111 1001 ...
    words = [(two_over_pi >> (64 * (WORDS - 1 - k))) & (2**64 - 1) for k in range(WORDS)]
    # pi/2 with 128 bits: 1.1001 0010 0001 1111 ... * 2^127 truncated.
    half_pi = pi >> (bits - 126)
    assert half_pi >> 127 == 1
    print("#pragma once")
    print("// Binary digits of 2/pi and pi/2 for the exact argument reduction of the")
    print("// portable sine and cosine.  Written by tools/two_over_pi.py; do not edit.")
    print()
    print("#include <cstdint>")
    print()
    print("// 2/pi = 0.b1 b2 b3 ... in binary: word k holds the bits 64k+1 .. 64k+64 after")
    print("// the binary point, the first of them in the most significant place.")
    print(f"inline constexpr int TwoOverPiWords = {WORDS};")
    print("inline constexpr uint64_t TwoOverPiBits[TwoOverPiWords] = {")
    for k in range(0, WORDS, 3):
        print("    " + " ".join(f"0x{w:016X}u," for w in words[k:k + 3]))
    print("};")
    print()
    print("// pi/2 * 2^127, truncated to 128 bits: the high and the low word.")
    print(f"inline constexpr uint64_t HalfPiHigh = 0x{half_pi >> 64:016X}u;")
    print(f"inline constexpr uint64_t HalfPiLow = 0x{half_pi & (2**64 - 1):016X}u;")


if __name__ == "__main__":
    main()
