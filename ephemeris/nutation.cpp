// placeholder, replaced when the module is built
#include "ephemeris/nutation.h"
void NutationAngles(long double, long double& DeltaPsi, long double& DeltaEps) { DeltaPsi = DeltaEps = 0.0L; }
void MeanObliquity(long double, long double& Eps, long double& SinEps, long double& CosEps) { Eps = SinEps = CosEps = 0.0L; }
