// placeholder, replaced when the module is built
#include "ephemeris/julian_date.h"
JulianDate JulianDateOf(CalendarDate, ClockValue) { return 0.0L; }
JulianCenturies CenturiesSinceJ2000(JulianDate) { return 0.0L; }
