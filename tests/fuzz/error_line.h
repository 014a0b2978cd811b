#pragma once
// The checks that the command's fuzz harnesses make of a refusal: its
// problem is one line, and the error line written for it is exactly one.

#include <cstddef>
#include <string>

#include "common/byte_io.h"
#include "ephemeris_tool/tool.h"
#include "tests/fuzz/fuzz_support.h"

// One line: no byte below 32 and no DEL.
inline bool IsOneLine(const std::string& Text) {
  for (const char C : Text) {
    const unsigned char U = static_cast<unsigned char>(C);
    if (U < 32 || U == 127) return false;
  }
  return true;
}

inline std::ptrdiff_t AppendTo(void* Context, const char* Data, std::size_t Size, int&) {
  static_cast<std::string*>(Context)->append(Data, Size);
  return static_cast<std::ptrdiff_t>(Size);
}

// Input was refused with Problem; the command names Argument in its line.
inline void CheckErrorLine(const std::string& Input, const std::string& Argument, const std::string& Problem) {
  FUZZ_CHECK(!Problem.empty() && IsOneLine(Problem), Shown(Input) + " gave " + Shown(Problem));
  std::string Line;
  ReportError(ByteSink{AppendTo, &Line}, ToolName, Argument, Problem);
  FUZZ_CHECK(Line.find('\n') == Line.size() - 1 && Line.find('\r') == std::string::npos,
             Shown(Line));
}
