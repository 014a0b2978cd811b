// Must not compile: the command sees only the library's public headers.
#include "ephemeris/constants.h"
