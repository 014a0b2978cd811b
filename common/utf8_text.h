#pragma once
// Well-formed UTF-8 text.

#include <string_view>

// Given:    Text  any bytes
// Returned:       true when every byte belongs to a well-formed UTF-8
//                 sequence: no stray continuation byte, no cut sequence,
//                 no overlong form, no surrogate, nothing beyond U+10FFFF
bool IsUtf8Text(std::string_view Text);
