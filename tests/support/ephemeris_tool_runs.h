#pragma once
// The command sunpole-ephemeris under test: run as a process (this build
// or another one, see process.h) or in memory through RunTool, and the
// rows it must write, assembled from the library and the project's
// WriteFixed.  Shared by the command's test files, and also the folders
// of files in /tmp that some of them write.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/memory_streams.h"
#include "tests/support/process.h"

#include "ephemeris/julian_date.h"

namespace sunpole::tests {

// ---------------------------------------------------------------- running

// How standard output and error are given to the command: pipes, standard
// output on /dev/full or on a pipe without a reader, or standard error on a
// pseudo-terminal.
enum class Output { Captured, DevFull, ClosedPipe, Pty };

// The command built here, and the command under test: this build, or the
// one SUNPOLE_EPHEMERIS_PROGRAM names (the .exe under Wine).
const BuildsUnderTest& Builds();
const ProgramUnderTest& ThisBuild();
const ProgramUnderTest& TheProgram();
bool Launched();
bool AnotherBuildUnderTest();

// The plan of Kind; a program counts as hanging after two minutes without
// a byte.
OutputPlan PlanOf(Output Kind);

StartedProgram Start(const std::vector<std::string>& Args, Output Kind,
                     const ProgramUnderTest& Program = TheProgram());

RunResult Execute(const std::vector<std::string>& Args, std::string_view Input = {},
                  Output Kind = Output::Captured, const ProgramUnderTest& Program = TheProgram());

// A shell command line with the command under test as $0 (bash, for
// PIPESTATUS and ulimit); only for a Linux build, run without a launcher.
RunResult Shell(const std::string& Script, std::string_view Input = {});

// The user nobody and the group nogroup, for the tests of files another
// user owns or may not write.
inline constexpr uid_t Nobody = 65534;
inline constexpr gid_t NoGroup = 65534;

// Whether a test may act as nobody: running as root, with setpriv.
bool CanActAsNobody();

// Script by bash in Folder, where "as_nobody" runs a command as the user
// nobody with the group nogroup alone.
RunResult ShellIn(const std::string& Folder, const std::string& Script);

// ---------------------------------------------------------------- memory

// The system clock of the in-memory runs: 2019-02-03 10:30:00.123456789 UT
// (date -u -d @1549189800).
int64_t FixedClock();

struct MemoryResult {
  std::string Out, Err;
  int ExitCode = -1;
  std::size_t InputRead = 0;
};

// Runs the command in memory with Input on standard input; with
// OutputClosed standard output is a pipe whose reader has gone (every write
// fails with EPIPE).
MemoryResult RunInMemory(const std::vector<std::string>& Args, MemorySource Input = {},
                         bool OutputClosed = false);
MemoryResult RunInMemory(const std::vector<std::string>& Args, const std::string& Text);

// ---------------------------------------------------------------- rows

// pi to 17 digits, as the dialogue converts radians to degrees.
constexpr long double TablePi = 3.1415926535897932L;

// X to Decimals as the command writes it: no lone point, and no sign on a
// value that rounds to zero.
std::string Fixed(long double X, int32_t Decimals);

// The rotation cut (toward minus infinity) at Decimals: the floor of the
// value times 10^Decimals in extended, which is off only within some 1e-19
// of a cut, not met by the instants here.
std::string Cut(long double X, int32_t Decimals);

extern const std::string TsvHeader;
extern const std::string CsvHeader;

// The row of Instant (canonical text) at JD: jd to 6 decimals, the angles
// to Decimals, the rotation cut at Decimals + 2.
std::string RowOf(std::string_view Instant, JulianDate JD, int32_t Decimals = 4,
                  char Separator = '\t');
std::string JsonRowOf(std::string_view Instant, JulianDate JD, int32_t Decimals = 4);

// Julian Dates of 0 h UT, by hand: 2019-02-03 as in the dialogue's default.
constexpr long double February3 = 2458517.5L;

// The literal row of 2019-02-03 0 h.
extern const std::string February3Row;

// The lines of Text without their line feeds; a last line without one
// counts.
std::vector<std::string> Lines(const std::string& Text);

// ---------------------------------------------------------------- errors

// Arguments refused in memory: nothing on standard output, the one line
// wantErr, exit code 2.  The suite ErrorTest is instantiated for each group
// of options.
struct ErrorCase {
  const char* label;
  std::vector<std::string> args;
  const char* wantErr;
};

class ErrorTest : public testing::TestWithParam<ErrorCase> {};

// ---------------------------------------------------------------- files

// The whole of the file at Path, or "" where it cannot be read.
std::string ReadFile(const std::string& Path);
void WriteFile(const std::string& Path, const std::string& Text);

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> FilesIn(const std::string& Folder);

// A fresh folder for one test, with an old file "old.txt" in it; removed
// with everything in it at the end.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Folder, Old;
  const std::string OldText = "the observations of last week\n";
};

}  // namespace sunpole::tests
