// Must not compile: the dialogue sees no header of the command.
#include "ephemeris_tool/tool.h"
