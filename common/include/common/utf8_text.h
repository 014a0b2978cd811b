#pragma once
// Well-formed UTF-8 text.

#include <cstddef>
#include <cstdint>
#include <string_view>

// The code point of the UTF-8 sequence at Text[I], I moved past it.
//
// Given:    Text  any bytes; I below Text.size()
// Returned:       int32  the code point, or -1 for a byte that does not
//                        start a well-formed sequence (I moved by one)
int32_t NextCodePoint(std::string_view Text, std::size_t& I);

// Given:    Text  any bytes
// Returned:       true when every byte belongs to a well-formed UTF-8
//                 sequence: no stray continuation byte, no cut sequence,
//                 no overlong form, no surrogate, nothing beyond U+10FFFF
bool IsUtf8Text(std::string_view Text);
