// A long run of sunpole-ephemeris -o ended by SIGINT, SIGTERM or SIGHUP:
// the real command, signalled once its temporary file exists and its
// progress line stands on a terminal.  Nothing may be left behind: no
// temporary file, the old file as it was, the progress line erased, and
// the run ended by the signal itself (128 + the signal in a shell).

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

using namespace sunpole::tests;

namespace {

// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> NamesIn(const std::string& Folder) {
  std::vector<std::string> Names;
  if (DIR* D = opendir(Folder.c_str())) {
    while (const dirent* E = readdir(D))
      if (std::strcmp(E->d_name, ".") != 0 && std::strcmp(E->d_name, "..") != 0) Names.push_back(E->d_name);
    closedir(D);
  }
  std::sort(Names.begin(), Names.end());
  return Names;
}

std::string Contents(const std::string& Path) {
  std::string Text;
  if (FILE* F = std::fopen(Path.c_str(), "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Text.append(Buffer, N);
    std::fclose(F);
  }
  return Text;
}

// Waits up to 20 s for a temporary file of "rows.tsv" in Folder.
bool TemporaryAppears(const std::string& Folder) {
  for (int Tries = 0; Tries < 400; ++Tries) {
    for (const std::string& Name : NamesIn(Folder))
      if (Name.rfind(".rows.tsv.", 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

struct SignalCase {
  const char* label;
  int Signal;
};

// A fresh folder with an old "rows.tsv" in it, and a range of a year in
// seconds (some 30 million rows: minutes of work, so that the signal comes
// in the middle).
class Interrupted : public testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    char Template[] = "/tmp/sunpole-interrupt-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Folder = Template;
    Target = Folder + "/rows.tsv";
    FILE* F = std::fopen(Target.c_str(), "wb");
    ASSERT_NE(F, nullptr);
    std::fputs(OldText, F);
    std::fclose(F);
  }
  void TearDown() override {
    for (const std::string& Name : NamesIn(Folder)) std::remove((Folder + "/" + Name).c_str());
    rmdir(Folder.c_str());
  }
  std::string Folder, Target;
  const char* OldText = "the rows of yesterday\n";
  const std::vector<std::string> Range = {"--from", "2000-01-01", "--to", "2001-01-01", "--step", "1s"};
};

// Signalled directly, with standard error on a terminal: the run ends by
// the signal, the temporary file is gone, the old file is whole, and the
// last bytes on the terminal erase the progress line: a carriage return,
// blanks over the longest line drawn, a carriage return.
TEST_P(Interrupted, LeavesNothingBehind) {
  std::vector<std::string> Args = Range;
  Args.insert(Args.end(), {"-o", Target});
  OutputPlan Plan;
  Plan.ErrorOnTerminal = true;
  Plan.QuietSeconds = 60;
  StartedProgram Started = StartProgram(WithArguments(ProgramUnderTest{{SUNPOLE_EPHEMERIS_BINARY}, {}}, Args),
                         InputKind::Typed, Plan);
  ASSERT_GT(Started.Pid, 0);
  std::string Drawn;
  const bool Ready = TemporaryAppears(Folder) && ReadUntil(Started.Err, Drawn, 1);
  kill(Started.Pid, Ready ? GetParam().Signal : SIGKILL);
  RunResult R = FinishProgram(Started, "");
  ASSERT_TRUE(Ready) << "no temporary file or no progress line";
  R.Err = Drawn + R.Err;

  EXPECT_FALSE(R.Exited);
  EXPECT_EQ(R.ExitCode, -GetParam().Signal);
  EXPECT_EQ(NamesIn(Folder), std::vector<std::string>{"rows.tsv"});
  EXPECT_EQ(Contents(Target), OldText);

  // The segments between carriage returns: the lines drawn, then the
  // blanks, then nothing.
  std::vector<std::string> Parts;
  for (std::size_t At = 0; At <= R.Err.size();) {
    const std::size_t End = std::min(R.Err.find('\r', At), R.Err.size());
    Parts.push_back(R.Err.substr(At, End - At));
    At = End + 1;
  }
  ASSERT_GE(Parts.size(), 4u) << R.Err;
  EXPECT_EQ(Parts.front(), "");
  EXPECT_EQ(Parts.back(), "");
  const std::string& Blanks = Parts[Parts.size() - 2];
  EXPECT_EQ(Blanks, std::string(Blanks.size(), ' '));
  for (std::size_t K = 1; K + 2 < Parts.size(); ++K) {
    EXPECT_NE(Parts[K].find(" rows"), std::string::npos) << Parts[K];
    EXPECT_GE(Blanks.size(), Parts[K].size());
  }
}

// Through a shell with job control, as a user's Ctrl-C or kill ends it:
// the shell sees the status 128 + the signal, and no file is left.
TEST_P(Interrupted, ShellSeesTheSignal) {
  std::string Command = "set -m; cd " + Folder + " || exit; \"$0\"";
  for (const std::string& Word : Range) Command += " " + Word;
  Command += " -o rows.tsv & p=$!; for i in $(seq 200); do ls -a | grep -q '^\\.rows\\.tsv\\.' && break;"
             " sleep 0.05; done; kill -" +
             std::to_string(GetParam().Signal) + " $p; wait $p; echo $?";
  const RunResult R =
      RunProgram(ProgramUnderTest{{"/bin/bash", "-c", Command, SUNPOLE_EPHEMERIS_BINARY}, {}}, "");
  EXPECT_EQ(R.Out, std::to_string(128 + GetParam().Signal) + "\n") << R.Err;
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(NamesIn(Folder), std::vector<std::string>{"rows.tsv"});
  EXPECT_EQ(Contents(Target), OldText);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Terminate", SIGTERM},
                                         SignalCase{"HangUp", SIGHUP}),
                         LabelOf<SignalCase>);

}  // namespace
