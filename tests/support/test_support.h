#pragma once
// Small helpers shared by the test suites.

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

// |got - want| <= tol for extended values, reported with 21 significant
// digits (gtest's own comparisons convert to double and print few digits).
inline testing::AssertionResult NearL(long double got, long double want, long double tol) {
  if (std::fabs(got - want) <= tol) return testing::AssertionSuccess();
  std::ostringstream os;  // AssertionResult's << would reset precision
  os << std::setprecision(21) << "got " << got << ", want " << want << ", tol " << tol;
  return testing::AssertionFailure() << os.str();
}

// Test name of a parameterised case: its label.
template <typename Case>
std::string LabelOf(const testing::TestParamInfo<Case>& Info) {
  return std::string(Info.param.label);
}
