// Must not compile: the page sees no header of the command, by the
// command's own folder as an include root.
#include "tool.h"
