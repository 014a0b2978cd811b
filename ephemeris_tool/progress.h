#pragma once
// The progress line of a long range on standard error.  The clock and the
// terminal tests are handed in, so that the rules can be tested without a
// terminal and without waiting.

#include <cstdint>
#include <string>

// A range needs a progress line from this many rows on.
inline constexpr uint64_t ProgressRowsThreshold = 1000000;
// Seconds between two drawings of the line at least.
inline constexpr double ProgressInterval = 0.25;

// Given:    Rows          rows of the range
//           ErrorIsTerminal, OutputIsTerminal  the terminal tests of
//                         standard error and standard output
// Returned: true when the line is shown: more than ProgressRowsThreshold
//           rows, standard error a terminal and standard output not one
bool ProgressWanted(uint64_t Rows, bool ErrorIsTerminal, bool OutputIsTerminal);

struct ProgressState {
  uint64_t Total = 0;
  double Start = 0.0;     // seconds on the injected clock
  double LastDraw = 0.0;  // when the line was drawn last
  bool Drawn = false;     // the line stands on the terminal
  std::size_t Width = 0;  // characters of the line drawn last
};

ProgressState StartProgress(uint64_t Total, double Now);

// The line for Done of Total rows after Elapsed seconds, without the
// carriage return: "Done/Total rows, R rows/s, M:SS left" (the rate and the
// time left once a row is done and time has passed; hours as H:MM:SS).
std::string ProgressText(uint64_t Done, uint64_t Total, double Elapsed);

// Appends to Out what redraws the line after Done rows at the time Now,
// when at least ProgressInterval has passed since the last drawing (or the
// start): a carriage return, the text, and blanks over the rest of a longer
// earlier line.  Returns whether anything was appended.
bool UpdateProgress(ProgressState& State, uint64_t Done, double Now, std::string& Out);

// Appends what erases a drawn line: a carriage return, blanks over it and
// a carriage return.  Nothing when no line was drawn.
void EndProgress(ProgressState& State, std::string& Out);

// The width of the line that UpdateProgress drew last in this process, or
// 0 once EndProgress has erased it, is kept for EraseProgressAfterSignal.
// Writes to standard error (descriptor 2) what EndProgress would append
// for that line, when a signal ends the run with the line standing.
// Async-signal-safe: write only.
void EraseProgressAfterSignal();
