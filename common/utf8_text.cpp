// Well-formed UTF-8 text.

#include "common/utf8_text.h"

#include <cstddef>
#include <cstdint>

bool IsUtf8Text(std::string_view Text) {
  std::size_t I = 0;
  while (I < Text.size()) {
    const unsigned char First = static_cast<unsigned char>(Text[I]);
    if (First < 0x80) {
      ++I;
      continue;
    }
    std::size_t Length = 0;
    uint32_t Code = 0;
    if (First >= 0xC2 && First <= 0xDF) {
      Length = 2, Code = First & 0x1Fu;
    } else if (First >= 0xE0 && First <= 0xEF) {
      Length = 3, Code = First & 0x0Fu;
    } else if (First >= 0xF0 && First <= 0xF4) {
      Length = 4, Code = First & 0x07u;
    } else {
      return false;
    }
    if (Text.size() - I < Length) return false;
    for (std::size_t K = 1; K < Length; ++K) {
      const unsigned char Next = static_cast<unsigned char>(Text[I + K]);
      if ((Next & 0xC0u) != 0x80u) return false;
      Code = (Code << 6) | (Next & 0x3Fu);
    }
    // The smallest code point of each length, below which a form is
    // overlong; the surrogates; the end of Unicode.
    const uint32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (Code < Smallest[Length] || (Code >= 0xD800 && Code <= 0xDFFF) || Code > 0x10FFFF) return false;
    I += Length;
  }
  return true;
}
