// Must not compile: the measurements stand below the disc and see none of
// its headers.
#include "disc/disc.h"
