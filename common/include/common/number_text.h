#pragma once
// Conversions between numbers and single-byte texts.

#include <cstdint>
#include <string>

// 32-bit signed integer from text: leading blanks (byte 32 only), at most
// one sign, then a decimal number or a hexadecimal one with the prefix $, x,
// X, 0x or 0X, and nothing after it.  A hexadecimal number is a 32-bit
// pattern of at most eight significant digits ($FFFFFFFF is -1), negated by
// a minus sign.
//
// Given:    Text      the text, any length
// Returned: Value     int32  the integer on success; on failure at a byte
//                            the number built from the digits before it,
//                            without the sign (its low 32 bits as a signed
//                            number); for a decimal number read to its end
//                            but outside the 32-bit range, the low 32 bits
//                            of its magnitude, negated for a minus sign
//           ErrorPos  int32  0 on success; else the 1-based position of
//                            the offending byte, or length + 1 when the text
//                            ends too early (an empty text gives 1) or the
//                            number is out of range
//
// A digit fails when it arrives after a decimal magnitude above 214748364
// or a hexadecimal one above 0FFFFFFF.
void ParseInteger(const std::string& Text, int32_t& Value, int32_t& ErrorPos);

// Extended real from text: leading blanks, an optional sign, at least one
// more byte: digits with an optional point (always "."), an optional
// exponent (E or e, optional sign, one or more digits), nothing after it.
// A lone point, "12.", ".5" and "e5" are valid.
//
// Given:    Text      the text, any length
// Returned: Value     extended  on success the digits read as one integer,
//                               scaled by the extended value nearest to
//                               10^|p| (one multiplication for p > 0, one
//                               division for p < 0), p = exponent - count of
//                               decimals, then signed; infinite or NaN for
//                               enormous exponents (0e5000 is NaN).  On
//                               failure the digits accumulated before the
//                               failing byte, unscaled and unsigned.
//           ErrorPos  int32     0 on success; else the 1-based position of
//                               the failing byte, or length + 1 when the
//                               text ends too early (an empty text gives 1)
//
// The digits accumulate as number * 10 + digit in extended; the exponent
// digits accumulate in a 32-bit integer that wraps.
void ParseReal(const std::string& Text, long double& Value, int32_t& ErrorPos);

// Given:    N  int64     0 or more
// Returned:    extended  the extended value nearest to 10^N (ties to even),
//                        exact up to N = 27, infinite for N above 4932
long double PowerOfTen(int64_t N);

// Given:    N  int32   0 to 19
// Returned:    uint64  10^N, exact
uint64_t PowerOfTenInteger(int32_t N);

// Appends the decimal digits of Value to Out.
//
// Given:    Value      uint64  any value
//           MinDigits  int32   at least this many digits, zeros in front
// Returned: Out        the digits appended, without a sign
void AppendUnsigned(std::string& Out, uint64_t Value, int32_t MinDigits);

// Appends X in fixed notation to Out.
//
// Given:    X         extended  any value
//           Width     int32     field width; blanks in front up to it, a
//                               longer text is appended whole
//           Decimals  int32     decimals after the point (below 0 counts as 0)
// Returned: Out       the text appended: a "-" for every X < 0 (also when it
//                     rounds to zero), the integer digits without leading
//                     zeros (one 0 when zero), a point and exactly Decimals
//                     digits (with 0 decimals the text ends in the point)
//
// The digits are exact: the magnitude is rounded to nearest at 18
// significant digits (at 17 decimal places below 10) and then to Decimals
// places, both steps rounding a tie up, with carry into the integer part
// (9.995 gives 10.00, 10.125 gives 10.13).  NaN is written as NAN, the
// infinities as INF and -INF, padded to Width likewise.
void WriteFixed(std::string& Out, long double X, int32_t Width, int32_t Decimals);
