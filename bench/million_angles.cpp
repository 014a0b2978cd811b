// One million position angles and nothing else: the computing part of the
// million-row table, timed as a whole program by bench/run.sh in turn with
// the table itself, so that both meet the same load.
//
// The instants are those of the table's rows, hour by hour from a million
// hours before 2019 February 3, 0 h UT; each is formed by one addition
// rather than through the calendar.  The sum of the angles is printed so
// that none of them can be left out.

#include <cstdio>

#include "ephemeris/julian_date.h"
#include "ephemeris/solar_axis.h"

using namespace sunpole;

int main() {
  constexpr long double FirstInstant = 2458517.5L - 1000000.0L / 24.0L;
  constexpr long double OneHour = 1.0L / 24.0L;
  constexpr int Count = 1000000;
  long double Sum = 0.0L;
  for (int i = 0; i < Count; ++i) {
    Sum = Sum + PositionAngleAt(FirstInstant + static_cast<long double>(i) * OneHour);
  }
  std::printf("%.6Lf\n", Sum);
  return 0;
}
