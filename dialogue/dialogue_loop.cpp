// The dialogue loop and the hourly table.

#include "dialogue_loop.h"

#include <cmath>

#include "clock_time.h"
#include "prompts.h"
#include "sunpole/angles.h"
#include "sunpole/solar_axis.h"

using namespace sunpole;

CalendarDate EnteredDate{};
std::string DayText;
std::string MonthText;
std::string YearText;
std::string TimeText;
char Answer = 'y';
long double LoopValue = 0.0L;
long double PositionAngle = 0.0L;

namespace {

// Earliest clock value accepted at the time prompt, hours.
constexpr long double EarliestClock = -1000000.0L;

// Asks for the time until its clock value is finite and not below
// EarliestClock; a rejected text rings the bell and stays the default.
// Returns the clock value (meaningless when the console has stopped).
ClockValue PromptClockTime(Console& Con) {
  for (;;) {
    PromptLine(Con, " UT (hh:mm:ss) : ", TimeText);
    if (Con.Stopped) return 0.0L;
    const ClockValue Clock = ParseClockTime(TimeText);
    if (IsAcceptedClock(Clock)) return Clock;
    WriteByte(Con, '\a');
    FlushOutput(Con);
  }
}

// The value handed to JulianDateOf for the row with clock value Clock and
// loop value Loop (= Clock + 1).  The loop value adds exactly one hour, which
// JulianDateOf takes back out, except strictly between -1 and 0: there the
// sum has no whole hours and its fraction would be read as minutes
// (-0.30 + 1 = 0.70, read as 70 minutes).  For those rows the instant is
// formed in decimal hours (below one hour the clock value is minutes / 100,
// so the hours are Clock / 0.6), one hour is added, and the sum is put back
// into hours-and-minutes form.
ClockValue PassedClock(ClockValue Clock, long double Loop) {
  if (Clock > -1.0L && Clock < 0.0L) return DecimalHoursToClock(Clock / 0.6L + 1.0L);
  return Loop;
}

void WriteTable(Console& Con, std::string_view DegreeSign) {
  WriteText(Con, "Position angle of the solar north pole:");
  WriteLineEnd(Con);
  while (LoopValue < 20.0L && !Con.Stopped) {
    const ClockValue Clock = LoopValue - 1.0L;
    const JulianDate JD = JulianDateOf(EnteredDate, PassedClock(Clock, LoopValue));
    PositionAngle = PositionAngleAt(JD);
    WriteReal(Con, Clock, 6, 2);
    WriteText(Con, ": ");
    WriteReal(Con, TableDegrees(PositionAngle), 12, 8);
    WriteText(Con, DegreeSign);
    WriteLineEnd(Con);
    LoopValue = LoopValue + 1.0L;
  }
  WriteLineEnd(Con);
}

}  // namespace

bool IsAcceptedClock(ClockValue Clock) { return std::isfinite(Clock) && !(Clock < EarliestClock); }

int RunDialogue(Console& Con, std::string_view DegreeSign) {
  WriteText(Con, " Calculation of the position angle of the sun's north pole");
  WriteLineEnd(Con);
  WriteText(Con, " =========================================================");
  WriteLineEnd(Con);
  WriteLineEnd(Con);
  DayText = "3";
  MonthText = "2";
  YearText = "2019";
  TimeText = "00:00:00";
  Answer = 'y';

  while (!Con.Stopped) {
    WriteText(Con, " Input of the date of interest");
    WriteLineEnd(Con);
    WriteText(Con, " -----------------------------");
    WriteLineEnd(Con);
    PromptInteger(Con, "     Day: ", DayText, EnteredDate.Day);
    PromptInteger(Con, "   Month: ", MonthText, EnteredDate.Month);
    PromptInteger(Con, "    Year: ", YearText, EnteredDate.Year);
    if (Con.Stopped) break;
    LoopValue = PromptClockTime(Con) + 1.0L;
    if (Con.Stopped) break;

    WriteTable(Con, DegreeSign);

    PromptAnswerChar(Con, " once more (y/n) ? ", Answer);
    if (Con.Stopped) break;
    WriteLineEnd(Con);
    if (Answer == 'n') {
      FlushOutput(Con);
      StopConsole(Con);
    }
  }
  return Con.ExitCode;
}
