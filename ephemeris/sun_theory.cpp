// placeholder, replaced when the module is built
#include "ephemeris/sun_theory.h"
void SunEclipticCoordinates(long double, long double& L, long double& B, long double& R) { L = B = R = 0.0L; }
