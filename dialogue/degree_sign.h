#pragma once
// The degree sign that the table writes after each angle.

#include <string_view>

// The byte 248, the degree sign of the console code pages 437 and 850.
inline constexpr std::string_view OemDegreeSign = "\xF8";
// The degree sign in UTF-8, the bytes C2 B0.
inline constexpr std::string_view Utf8DegreeSign = "\xC2\xB0";

// The degree sign for the process's standard output.
//
// Returned: Utf8DegreeSign when standard output is a terminal and the
//           character set of the user's locale (LC_ALL, LC_CTYPE, LANG) is
//           UTF-8; OemDegreeSign otherwise: in pipes and files, and on
//           Windows, whose console shows the byte 248 under its OEM code page
//
// Called once at start.  The locale's character type is read and then set
// back to "C", so nothing else of the program depends on the locale.
std::string_view DegreeSignForStandardOutput();
