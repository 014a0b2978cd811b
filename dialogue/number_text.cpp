// placeholder, replaced when the module is built
#include "dialogue/number_text.h"
void ParseInteger(const std::string&, int32_t& Value, int32_t& ErrorPos) { Value = 0; ErrorPos = 0; }
void ParseReal(const std::string&, long double& Value, int32_t& ErrorPos) { Value = 0; ErrorPos = 0; }
void WriteFixed(std::string& Out, long double, int32_t, int32_t) { Out += "0.00"; }
