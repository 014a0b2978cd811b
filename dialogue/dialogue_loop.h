#pragma once
// The dialogue: banner, date and time prompts, the hourly table of the
// position angle of the Sun's north pole, and the repeat question.

#include <string>
#include <string_view>

#include "clock_time.h"
#include "console.h"
#include "degree_sign.h"
#include "sunpole/julian_date.h"

// Process-wide state of the dialogue.  RunDialogue sets the defaults at its
// start; between cycles every prompt offers what was typed last.
extern sunpole::CalendarDate EnteredDate;  // filled by the three integer prompts
extern std::string DayText;        // default of the day prompt, "3" at start
extern std::string MonthText;      // "2" at start
extern std::string YearText;       // "2019" at start
extern std::string TimeText;       // "00:00:00" at start
extern char Answer;                // answer to the repeat question, 'y' at start
extern long double LoopValue;      // clock value of the current row plus 1.0, extended
extern long double PositionAngle;  // last position angle, radians, extended

// Whether the time prompt accepts a clock value: it must be finite and not
// below -1000000 (a million hours back), which bounds every table to some
// million rows.
bool IsAcceptedClock(ClockValue Clock);

// Runs the dialogue on Con until the answer n, the end of input or a console
// failure.
//
// Given:    Con         a console, not stopped
//           DegreeSign  the bytes written after each angle of the table
// Returned:             the process exit code: 0 after the answer n or at the end
//                       of input, 1 after a failed console read or write
//                       (reported on the console's error sink)
//
// A time whose clock value is not finite or lies below -1000000 is rejected
// with the bell and asked again, so a table has at most some million rows.
int RunDialogue(Console& Con, std::string_view DegreeSign = OemDegreeSign);
