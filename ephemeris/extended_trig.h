#pragma once
// The library's sine, cosine and arctangent, for the rest of the ephemeris.

#include "sunpole/extended_trig.h"
