// placeholder, replaced when the module is built
#include "dialogue/clock_time.h"
ClockValue ParseClockTime(const std::string&) { return 0.0L; }
ClockValue DecimalHoursToClock(long double Hours) { return Hours; }
