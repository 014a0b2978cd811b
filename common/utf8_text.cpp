// Well-formed UTF-8 text.

#include "common/utf8_text.h"

int32_t NextCodePoint(std::string_view Text, std::size_t& I) {
  const auto Byte = [&Text](std::size_t K) { return static_cast<unsigned char>(Text[K]); };
  const unsigned char First = Byte(I);
  int32_t Length = 0;
  int32_t Code = 0;
  if (First < 0x80) {
    ++I;
    return First;
  }
  // Lead bytes 0xC0, 0xC1, the continuation bytes 0x80..0xBF and 0xF5 upward all fall to the error
  // branch.
  if (First >= 0xC2 && First <= 0xDF) {
    Length = 2, Code = First & 0x1F;
  } else if (First >= 0xE0 && First <= 0xEF) {
    Length = 3, Code = First & 0x0F;
  } else if (First >= 0xF0 && First <= 0xF4) {
    Length = 4, Code = First & 0x07;
  } else {
    ++I;
    return -1;
  }
  if (Text.size() - I < static_cast<std::size_t>(Length)) {
    ++I;
    return -1;
  }
  for (int32_t K = 1; K < Length; ++K) {
    const unsigned char Next = Byte(I + static_cast<std::size_t>(K));
    if ((Next & 0xC0) != 0x80) {
      ++I;
      return -1;
    }
    Code = (Code << 6) | (Next & 0x3F);
  }
  // The smallest code point of each length, below which a form is
  // overlong; the surrogates; the end of Unicode.
  const int32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // E0 80 80 decodes to 0, below Smallest[3] = 0x800, so this overlong form is rejected.
  if (Code < Smallest[Length] || (Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF) {
    ++I;
    return -1;
  }
  I += static_cast<std::size_t>(Length);
  return Code;
}

bool IsUtf8Text(std::string_view Text) {
  for (std::size_t I = 0; I < Text.size();)
    if (NextCodePoint(Text, I) < 0) return false;
  return true;
}
