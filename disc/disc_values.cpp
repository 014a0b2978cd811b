// The disc's options read from text: the grid, the diameter, the meridians
// and the names of the form's fields.

#include <cstdint>
#include <string>

#include "common/number_text.h"
#include "disc_internal.h"

namespace {

// The limits as the texts write them: whole millimetres.
std::string Whole(double Value) { return std::to_string(static_cast<int64_t>(Value)); }

}  // namespace

// Joins DiscGridSpacings in order; with MarkDefault every separator is a comma and the spacing
// equal to a default DiscOptions' Grid gets " (default)", otherwise the last pair is joined by "
// or ".
std::string DiscGridList(bool MarkDefault) {
  std::string Out;
  const std::size_t Count = sizeof DiscGridSpacings / sizeof DiscGridSpacings[0];
  for (std::size_t K = 0; K < Count; ++K) {
    // With four spacings, K = 3 gives K + 1 == Count, so that separator is " or ".
    if (K > 0) Out += MarkDefault || K + 1 < Count ? ", " : " or ";
    Out += std::to_string(DiscGridSpacings[K]);
    if (MarkDefault && DiscGridSpacings[K] == DiscOptions{}.Grid) Out += " (default)";
  }
  return Out;
}

std::string DiscDiameterLimits() {
  return Whole(DiscSmallestDiameter) + " to " + Whole(DiscLargestDiameter);
}

bool ReadDiscGrid(const std::string& Text, int32_t& Grid, std::string& Problem) {
  // No grid is accepted apart from the list, since 0 is not in DiscGridSpacings.
  if (Text == "0") {
    Grid = 0;
    return true;
  }
  for (const int32_t Spacing : DiscGridSpacings) {
    // Only the exact decimal text matches, so "05" or "10.0" is refused.
    if (Text == std::to_string(Spacing)) {
      Grid = Spacing;
      return true;
    }
  }
  Problem = "must be " + DiscGridList(false) + " degrees, or 0 for none";
  return false;
}

bool ReadDiscDiameter(const std::string& Text, double& Diameter, std::string& Problem) {
  // Problem is set first so that every early false return carries it; it is cleared only on
  // success.
  Problem = "must be a number of millimetres from " + DiscDiameterLimits();
  if (Text.empty() || Text.size() > 20) return false;
  // A sign, an exponent or spaces fail here, before parsing.
  for (const char C : Text)
    if (!((C >= '0' && C <= '9') || C == '.')) return false;
  if (Text.front() == '.' || Text.back() == '.') return false;
  long double Value = 0.0L;
  int32_t ErrorPos = 0;
  ParseReal(Text, Value, ErrorPos);
  // The range test is negated so that a NaN value also fails.
  if (ErrorPos != 0 || !(Value >= static_cast<long double>(DiscSmallestDiameter) &&
                         Value <= static_cast<long double>(DiscLargestDiameter))) {
    return false;
  }
  // Diameter is written only on success, so the caller's value stands otherwise.
  Diameter = static_cast<double>(Value);
  Problem.clear();
  return true;
}

// Matches are exact and case-sensitive; Meridians is left unchanged on failure.
bool ReadDiscMeridians(const std::string& Text, DiscMeridians& Meridians, std::string& Problem) {
  if (Text == "central") Meridians = DiscMeridians::Central;
  else if (Text == "carrington") Meridians = DiscMeridians::Carrington;
  else {
    Problem = "must be central or carrington";
    return false;
  }
  return true;
}

const char* DiscFieldName(DiscField Field) { return FormLines[static_cast<int32_t>(Field)].Name; }
