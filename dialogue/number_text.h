#pragma once
// Conversions between numbers and single-byte texts.

#include <cstdint>
#include <string>

// 32-bit signed integer from text: leading blanks, at most one sign, then a
// decimal number or a hexadecimal one with the prefix $, x, X, 0x or 0X, and
// nothing after it.
//
// Returned: Value     the integer on success; on failure the number built
//                     from the digits read before the failure
//           ErrorPos  0 on success, otherwise 1 or more (the 1-based
//                     position of the offending byte where there is one)
void ParseInteger(const std::string& Text, int32_t& Value, int32_t& ErrorPos);

// Extended real from text: leading blanks, an optional sign, digits with an
// optional point (always "."), an optional exponent, nothing after it.
//
// Returned: Value     the number on success (possibly infinite or NaN for
//                     enormous exponents); on failure the digits accumulated
//                     before the failing byte, unscaled and unsigned
//           ErrorPos  0 on success, otherwise 1 or more
void ParseReal(const std::string& Text, long double& Value, int32_t& ErrorPos);

// Appends X in fixed notation to Out: a "-" for every negative X, the
// magnitude rounded first at 18 significant digits (17 decimal places below
// 10) and then half up to Decimals places, blanks in front up to Width.
// A longer text is appended whole.
void WriteFixed(std::string& Out, long double X, int32_t Width, int32_t Decimals);
