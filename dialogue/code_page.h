#pragma once
// Conversion of prompt texts from Windows-1252 to the console code pages
// 437 and 850.

#include <string>

// Given:    C  byte  a Windows-1252 character
// Returned:    byte  the same letter in code pages 437 and 850 for the seven
//                    German letters (A, O, U, a, o, u with diaeresis and
//                    sharp s); every other byte unchanged
unsigned char AnsiToOemChar(unsigned char C);

// A new text of the same length, each byte mapped by AnsiToOemChar.
std::string AnsiToOemText(const std::string& Text);
