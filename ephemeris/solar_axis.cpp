// placeholder, replaced when the module is built
#include "ephemeris/solar_axis.h"
long double PositionAngleAt(JulianDate) { return 0.0L; }
