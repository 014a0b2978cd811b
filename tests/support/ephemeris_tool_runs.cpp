/*
 * Helpers for the tests of the ephemeris command. They find and launch the build under test as a
 * process or from a bash script, or run it in memory through RunTool with memory streams and a
 * fixed clock. They also build the rows the command must write from the library's orientation and
 * rotation functions, and manage a temporary folder of files. Builds() is resolved once and every
 * accessor reads that same result. OutputFileTest's SetUp makes a fresh /tmp folder holding
 * old.txt, and TearDown empties and removes it.
 */
#include "tests/support/ephemeris_tool_runs.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/number_text.h"
#include "ephemeris/solar_axis.h"
#include "ephemeris_tool/tool.h"

namespace sunpole::tests {

// ---------------------------------------------------------------- running

const BuildsUnderTest& Builds() {
  // Found once, on the first call, as a function-local static; ThisBuild, TheProgram, Launched and
  // AnotherBuildUnderTest all read this single result.
  static const BuildsUnderTest B = FindBuilds(SUNPOLE_EPHEMERIS_BINARY, "SUNPOLE_EPHEMERIS_PROGRAM");
  return B;
}
const ProgramUnderTest& ThisBuild() { return Builds().ThisBuild; }
const ProgramUnderTest& TheProgram() { return Builds().UnderTest; }
bool Launched() { return Builds().Launched; }
bool AnotherBuildUnderTest() { return Builds().Another; }

OutputPlan PlanOf(Output Kind) {
  OutputPlan Plan;
  // Only DevFull and ClosedPipe get their own output kinds; Captured and Pty both capture, and Pty
  // differs only by setting ErrorOnTerminal.
  Plan.Kind = Kind == Output::DevFull      ? OutputKind::DevFull
              : Kind == Output::ClosedPipe ? OutputKind::ClosedPipe
                                           : OutputKind::Captured;
  Plan.ErrorOnTerminal = Kind == Output::Pty;
  Plan.QuietSeconds = 120;
  return Plan;
}

StartedProgram Start(const std::vector<std::string>& Args, Output Kind,
                     const ProgramUnderTest& Program) {
  return StartProgram(WithArguments(Program, Args), InputKind::Typed, PlanOf(Kind));
}

RunResult Execute(const std::vector<std::string>& Args, std::string_view Input, Output Kind,
                  const ProgramUnderTest& Program) {
  return RunProgram(WithArguments(Program, Args), Input, InputKind::Typed, PlanOf(Kind));
}

RunResult Shell(const std::string& Script, std::string_view Input) {
  // bash -c puts the word after the script into $0, so the script reaches the command under test
  // as "$0". That word is the last word of Command, which is the program itself only when no
  // launcher comes first.
  const std::vector<std::string> Args = {"-c", Script, TheProgram().Command.back()};
  return Execute(Args, Input, Output::Captured, ProgramUnderTest{{"/bin/bash"}, {}});
}

bool CanActAsNobody() { return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0; }

RunResult ShellIn(const std::string& Folder, const std::string& Script) {
  // The function is prepended to every script, so Script can call as_nobody. It switches to uid
  // and gid 65534, the same values as Nobody and NoGroup, and clears the supplementary groups.
  const std::string AsNobody =
      "as_nobody() { /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups \"$@\"; }; ";
  // Because of &&, the script runs only if the cd into Folder succeeds.
  return Shell(AsNobody + "cd " + Folder + " && " + Script);
}

// ---------------------------------------------------------------- memory

int64_t FixedClock() { return 1549189800123456789LL; }

MemoryResult RunInMemory(const std::vector<std::string>& Args, MemorySource Input,
                         bool OutputClosed) {
  MemoryResult R;
  MemorySink Out, Err;
  if (OutputClosed) {
    Out.Capacity = 0;
    Out.FailErrno = EPIPE;
  }
  // FixedClock stands in for the system clock, so output that depends on the current time is the
  // same on every run.
  const ToolStreams Streams{SourceOf(Input), SinkOf(Out), SinkOf(Err), false, false, nullptr,
                            FixedClock};
  R.ExitCode = RunTool(Args, Streams);
  R.Out = Out.Data;
  R.Err = Err.Data;
  // InputRead is read from this function's own copy of the source after RunTool returns.
  R.InputRead = Input.Delivered;
  return R;
}

MemoryResult RunInMemory(const std::vector<std::string>& Args, const std::string& Text) {
  MemorySource Input;
  Input.Data = Text;
  return RunInMemory(Args, Input);
}

// ---------------------------------------------------------------- rows

std::string Fixed(long double X, int32_t Decimals) {
  std::string Text;
  WriteFixed(Text, X, 0, Decimals);
  if (Decimals == 0) Text.pop_back();  // the command writes no lone point
  // and no sign on a value that rounds to zero
  if (Text[0] == '-' && Text.find_first_not_of("0.", 1) == std::string::npos) Text.erase(0, 1);
  return Text;
}

std::string Cut(long double X, int32_t Decimals) {
  long double Scale = 1.0L;
  for (int32_t K = 0; K < Decimals; ++K) Scale *= 10.0L;
  // Flooring the scaled value cuts toward minus infinity. For example, X = 2213.62796 at 6
  // decimals gives Units 2213627960 and the text "2213.627960", while X = -0.51 at 1 decimal
  // floors -5.1 to -6 and gives "-0.6".
  const long double Units = std::floor(X * Scale);
  const long long Whole = static_cast<long long>(std::fabs(Units));
  const long long Unit = static_cast<long long>(Scale);
  std::string Text = Units < 0.0L ? "-" : "";
  Text += std::to_string(Whole / Unit);
  if (Decimals > 0) {
    std::string Fraction = std::to_string(Whole % Unit);
    // The remainder is padded with leading zeros to exactly Decimals digits, e.g. a remainder of
    // 42 at 4 decimals is written ".0042".
    Text += "." + std::string(static_cast<std::size_t>(Decimals) - Fraction.size(), '0') + Fraction;
  }
  return Text;
}

const std::string TsvHeader = "instant\tjd\tP\tB0\tL0\trotation\n";
const std::string CsvHeader = "instant,jd,P,B0,L0,rotation\n";

std::string RowOf(std::string_view Instant, JulianDate JD, int32_t Decimals, char Separator) {
  const AxisOrientation A = SolarOrientationAt(JD);
  // Degrees use TablePi rather than a fuller pi, the same constant the dialogue uses, so the last
  // written digits agree with its table.
  const auto Deg = [](double R) { return static_cast<long double>(R) / TablePi * 180.0L; };
  std::string S(1, Separator);
  // Fields follow the column order of TsvHeader and CsvHeader; only the separator changes between
  // them.
  return std::string(Instant) + S + Fixed(JD, 6) + S + Fixed(Deg(A.P), Decimals) + S +
         Fixed(Deg(A.B0), Decimals) + S + Fixed(Deg(A.L0), Decimals) + S +
         Cut(CarringtonRotation(JD), Decimals + 2) + "\n";
}

std::string JsonRowOf(std::string_view Instant, JulianDate JD, int32_t Decimals) {
  const AxisOrientation A = SolarOrientationAt(JD);
  const auto Deg = [](double R) { return static_cast<long double>(R) / TablePi * 180.0L; };
  return "{\"instant\":\"" + std::string(Instant) + "\",\"jd\":" + Fixed(JD, 6) +
         ",\"P\":" + Fixed(Deg(A.P), Decimals) + ",\"B0\":" + Fixed(Deg(A.B0), Decimals) +
         ",\"L0\":" + Fixed(Deg(A.L0), Decimals) +
         ",\"rotation\":" + Cut(CarringtonRotation(JD), Decimals + 2) + "}\n";
}

// 2019-02-03 0 h: P to 8 decimals from the dialogue's table, B0 and L0 to 4
// decimals from the model's worked values, the rotation from
// (360 - 133.9344) / 360 = 0.627960 (the uncertainty of L0 moves it by
// 1.4e-7) in rotation 2213, which began on 2019-01-23.
const std::string February3Row =
    "2019-02-03T00:00:00Z\t2458517.500000\t-12.8418\t-6.1323\t133.9344\t2213.627960\n";

std::vector<std::string> Lines(const std::string& Text) {
  std::vector<std::string> Result;
  std::size_t Start = 0;
  // Empty Text gives no lines, and a final line feed adds no empty line: "a\nb\n" and "a\nb" both
  // give {"a", "b"}.
  while (Start < Text.size()) {
    const std::size_t End = Text.find('\n', Start);
    if (End == std::string::npos) {
      Result.push_back(Text.substr(Start));
      break;
    }
    Result.push_back(Text.substr(Start, End - Start));
    Start = End + 1;
  }
  return Result;
}

// ---------------------------------------------------------------- files

std::string ReadFile(const std::string& Path) {
  std::string Text;
  // A file that cannot be opened gives "", the same result as an empty file.
  if (FILE* F = std::fopen(Path.c_str(), "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Text.append(Buffer, N);
    std::fclose(F);
  }
  return Text;
}

void WriteFile(const std::string& Path, const std::string& Text) {
  FILE* F = std::fopen(Path.c_str(), "wb");
  // A failed ASSERT returns from WriteFile alone; the calling test goes on after the failure is
  // recorded.
  ASSERT_NE(F, nullptr) << Path;
  std::fwrite(Text.data(), 1, Text.size(), F);
  std::fclose(F);
}

std::vector<std::string> FilesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  if (DIR* D = opendir(Folder.c_str())) {
    while (const dirent* E = readdir(D))
      if (std::strcmp(E->d_name, ".") != 0 && std::strcmp(E->d_name, "..") != 0) Names.push_back(E->d_name);
    closedir(D);
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

void OutputFileTest::SetUp() {
  // mkdtemp replaces the XXXXXX in place, so afterwards Template holds the path of the created
  // folder.
  char Template[] = "/tmp/sunpole-ephemeris-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  Folder = Template;
  Old = Folder + "/old.txt";
  WriteFile(Old, OldText);
}

void OutputFileTest::TearDown() {
  // FilesIn lists one level only, so just the entries directly in Folder are removed; rmdir
  // succeeds only once Folder is empty.
  for (const std::string& Name : FilesIn(Folder)) std::remove((Folder + "/" + Name).c_str());
  rmdir(Folder.c_str());
}

}  // namespace sunpole::tests
