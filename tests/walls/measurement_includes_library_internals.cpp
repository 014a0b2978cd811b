// Must not compile: the measurements see only the library's public headers.
#include "ephemeris/julian_date.h"
