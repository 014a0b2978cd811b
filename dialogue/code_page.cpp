// placeholder, replaced when the module is built
#include "dialogue/code_page.h"
unsigned char AnsiToOemChar(unsigned char C) { return C; }
std::string AnsiToOemText(const std::string& Text) { return Text; }
