// The degree sign for the terminal or the byte stream on standard output.

#include "degree_sign.h"

#ifndef _WIN32
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#endif

std::string_view DegreeSignForStandardOutput() {
#ifdef _WIN32
  return OemDegreeSign;
#else
  if (isatty(1) == 0) return OemDegreeSign;
  bool Utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) Utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, "C");
  return Utf8 ? Utf8DegreeSign : OemDegreeSign;
#endif
}
