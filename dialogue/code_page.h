#pragma once
// Conversion of prompt texts from Windows-1252 to the console code pages
// 437 and 850 (the seven German letters; every other byte maps to itself).

#include <string>

unsigned char AnsiToOemChar(unsigned char C);
// A new text of the same length, each byte mapped by AnsiToOemChar.
std::string AnsiToOemText(const std::string& Text);
