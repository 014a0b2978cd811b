#include "code_page.h"

// The seven German letters sit at different places in Windows-1252 and in
// the console code pages 437 and 850 (which agree on these seven).
unsigned char AnsiToOemChar(unsigned char C) {
  switch (C) {
    case 196: return 142;  // capital A with diaeresis
    case 214: return 153;  // capital O with diaeresis
    case 220: return 154;  // capital U with diaeresis
    case 223: return 225;  // sharp s
    case 228: return 132;  // small a with diaeresis
    case 246: return 148;  // small o with diaeresis
    case 252: return 129;  // small u with diaeresis
    default: return C;
  }
}

std::string AnsiToOemText(const std::string& Text) {
  std::string Result(Text.size(), '\0');
  for (std::string::size_type I = 0; I < Text.size(); ++I) {
    Result[I] = static_cast<char>(AnsiToOemChar(static_cast<unsigned char>(Text[I])));
  }
  return Result;
}
