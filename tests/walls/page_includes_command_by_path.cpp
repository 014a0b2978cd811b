// Must not compile: the page sees no header of the command, by its path
// from the source root either.
#include "ephemeris_tool/tool.h"
