#pragma once
// A program run as a child process for the end-to-end tests: its arguments
// and environment, bytes typed on standard input, every byte of standard
// output and standard error, and how it ended.  Standard output can be a
// full device, closed, a pipe without a reader or cut after a count of
// bytes, or a pseudo-terminal; standard error a pseudo-terminal.
//
// A second build of the same program (the Windows one under Wine) is named
// through the environment, so that one test binary checks either build and
// can compare the two.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sunpole::tests {

// The command that starts a program (its path, or a launcher and the path,
// then the arguments) and the whole of its environment.
struct ProgramUnderTest {
  std::vector<std::string> Command;
  std::vector<std::string> Environment;
};

// The program built here, Path, with an empty environment, and the program
// the tests run: the one the variable Variable names, started by
// SUNPOLE_LAUNCHER where that is set (Wine for an .exe), or else the one
// built here.  A launched program gets the WINE* variables and HOME of this
// process.
struct BuildsUnderTest {
  ProgramUnderTest ThisBuild, UnderTest;
  bool Another = false;   // UnderTest is not ThisBuild
  bool Launched = false;  // UnderTest is started by a launcher
};
BuildsUnderTest FindBuilds(const char* Path, const char* Variable);

// Program with Arguments after its command.
ProgramUnderTest WithArguments(ProgramUnderTest Program, const std::vector<std::string>& Arguments);

// Standard input: a pipe the input is typed into, closed, or the root
// directory opened for reading.
enum class InputKind { Typed, Closed, Directory };

// Standard output: a pipe read whole; /dev/full; closed; a pipe whose
// reader is gone before the program starts; a pipe read up to CloseAfter
// bytes and then closed; a pseudo-terminal in raw mode (no CR added before
// a LF), read from its master.
enum class OutputKind { Captured, DevFull, Closed, ClosedPipe, ClosedAfter, Terminal };

// How the output is given to the program.  With ClosedAfter, line K of the
// input is typed only once TypeAt[K] bytes of output have been read (a line
// without an entry waits for the close), so that a prompt can be cut at a
// chosen byte before the answer to it is typed.  With ErrorOnTerminal
// standard error is a pseudo-terminal with its default modes.  The program
// counts as hanging when none of its streams moves for QuietSeconds.
struct OutputPlan {
  OutputKind Kind = OutputKind::Captured;
  std::size_t CloseAfter = 0;
  std::vector<std::size_t> TypeAt;
  bool ErrorOnTerminal = false;
  int QuietSeconds = 20;
};

struct RunResult {
  std::string Out, Err;
  bool Exited = false;  // ended by exit, not by a signal
  int ExitCode = -1;    // the exit code, or minus the signal
};

// A started program: the writing end of its standard input (not blocking)
// and the reading ends of its standard output and error, -1 where closed.
struct StartedProgram {
  pid_t Pid = -1;
  int In = -1, Out = -1, Err = -1;
  OutputPlan Plan;
};

// Starts Program with the streams of In and Plan.  The program starts with
// the default action for SIGPIPE and no signal blocked, whatever this
// process does with them; this process ignores SIGPIPE from then on.  A
// failed start is a test failure, with Pid -1.
StartedProgram StartProgram(const ProgramUnderTest& Program, InputKind In = InputKind::Typed,
                            const OutputPlan& Plan = {});

// Types Input as the plan allows, closes standard input after it, collects
// the output until both streams end and waits for the program.  A program
// that hangs is killed, and that is a test failure.
RunResult FinishProgram(StartedProgram& Started, std::string_view Input);

// StartProgram, then FinishProgram.
RunResult RunProgram(const ProgramUnderTest& Program, std::string_view Input,
                     InputKind In = InputKind::Typed, const OutputPlan& Plan = {});

// Reads from Fd until Text has grown to Want bytes; false at the end of the
// stream or after 20 s without a byte.
bool ReadUntil(int Fd, std::string& Text, std::size_t Want);

// Offset of the first byte where A and B differ (the shorter length when
// one is the start of the other).
std::size_t FirstDifference(std::string_view A, std::string_view B);

// Another build against this one, run with the same arguments and input:
// the same exit code, the same standard error and every byte of standard
// output the same.
void ExpectSameRun(const RunResult& There, const RunResult& Here);

}  // namespace sunpole::tests
