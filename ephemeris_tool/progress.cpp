// The progress line of a long range.

#include "progress.h"

#include <cmath>
#include <csignal>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "common/number_text.h"

namespace {

// The width of the line standing on standard error, characters; 0 when
// none.
volatile std::sig_atomic_t WidthOnScreen = 0;

void WriteToError(const char* Data, std::size_t Size) {
#ifdef _WIN32
  (void)_write(2, Data, static_cast<unsigned>(Size));
#else
  // Nothing more can be done about a failure here.
  while (Size > 0) {
    const ssize_t N = write(2, Data, Size);
    if (N <= 0) return;
    Data += N;
    Size -= static_cast<std::size_t>(N);
  }
#endif
}

// Whole seconds as M:SS, or H:MM:SS from an hour on.
void AppendDuration(std::string& Out, uint64_t Seconds) {
  const uint64_t Hours = Seconds / 3600;
  const uint64_t Minutes = Seconds / 60 % 60;
  if (Hours > 0) {
    AppendUnsigned(Out, Hours, 1);
    Out.push_back(':');
    AppendUnsigned(Out, Minutes, 2);
  } else {
    AppendUnsigned(Out, Minutes, 1);
  }
  Out.push_back(':');
  AppendUnsigned(Out, Seconds % 60, 2);
}

}  // namespace

bool ProgressWanted(uint64_t Rows, bool ErrorIsTerminal, bool OutputIsTerminal) {
  return Rows > ProgressRowsThreshold && ErrorIsTerminal && !OutputIsTerminal;
}

ProgressState StartProgress(uint64_t Total, double Now) {
  ProgressState State;
  State.Total = Total;
  State.Start = Now;
  State.LastDraw = Now;
  return State;
}

std::string ProgressText(uint64_t Done, uint64_t Total, double Elapsed) {
  std::string Text;
  AppendUnsigned(Text, Done, 1);
  Text.push_back('/');
  AppendUnsigned(Text, Total, 1);
  Text += " rows";
  if (Done > 0 && Elapsed > 0.0) {
    const double Rate = static_cast<double>(Done) / Elapsed;
    Text += ", ";
    // The rate shown stays below 2^53, where the conversion is safe.
    const double Shown = Rate + 0.5 < 9007199254740992.0 ? Rate + 0.5 : 9007199254740992.0;
    AppendUnsigned(Text, static_cast<uint64_t>(Shown), 1);
    Text += " rows/s, ";
    // Below 2^53 seconds the conversion is safe; a longer wait is shown as
    // that.
    double Left = std::ceil(static_cast<double>(Total - Done) / Rate);
    if (!(Left < 9007199254740992.0)) Left = 9007199254740992.0;
    AppendDuration(Text, static_cast<uint64_t>(Left));
    Text += " left";
  }
  return Text;
}

bool UpdateProgress(ProgressState& State, uint64_t Done, double Now, std::string& Out) {
  if (Now - State.LastDraw < ProgressInterval) return false;
  const std::string Text = ProgressText(Done, State.Total, Now - State.Start);
  Out.push_back('\r');
  Out += Text;
  if (Text.size() < State.Width) Out.append(State.Width - Text.size(), ' ');
  State.Width = Text.size() > State.Width ? Text.size() : State.Width;
  State.LastDraw = Now;
  State.Drawn = true;
  WidthOnScreen = static_cast<std::sig_atomic_t>(State.Width);
  return true;
}

void EndProgress(ProgressState& State, std::string& Out) {
  if (!State.Drawn) return;
  Out.push_back('\r');
  Out.append(State.Width, ' ');
  Out.push_back('\r');
  State.Drawn = false;
  WidthOnScreen = 0;
}

void EraseProgressAfterSignal() {
  static const char Blanks[] = "                                                                ";
  std::size_t Left = static_cast<std::size_t>(WidthOnScreen);
  if (Left == 0) return;
  WriteToError("\r", 1);
  while (Left > 0) {
    const std::size_t N = Left < sizeof Blanks - 1 ? Left : sizeof Blanks - 1;
    WriteToError(Blanks, N);
    Left -= N;
  }
  WriteToError("\r", 1);
}
