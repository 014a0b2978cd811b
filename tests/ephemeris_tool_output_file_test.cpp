// sunpole-ephemeris -o FILE: the file written as standard output would
// be, replaced only whole after a run that succeeds, its permissions kept;
// links and named pipes stay what they are.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/memory_streams.h"
#include "tests/support/process.h"

using namespace sunpole;
using namespace sunpole::tests;

namespace {

using namespace std::literals;

// ---------------------------------------------------------------- -o FILE

// Tables go to the file as they would to standard output, and "-o -" is
// standard output.
TEST_F(OutputFileTest, TablesAreWrittenToTheFile) {
  const std::vector<std::vector<std::string>> Runs = {
      {"2019-02-03", "2019-02-03T10:30"},
      {"--format", "json", "--from", "2019-02-03", "--to", "2019-02-04", "--step", "1h"},
      {"--no-header", "-"}};
  for (const std::vector<std::string>& Args : Runs) {
    SCOPED_TRACE(Args[0]);
    const RunResult ToOut = Execute(Args, "2019-02-03\n");
    std::vector<std::string> WithFile = Args;
    WithFile.insert(WithFile.begin(), {"-o", Old});
    const RunResult ToFile = Execute(WithFile, "2019-02-03\n");
    EXPECT_EQ(ToFile.ExitCode, 0) << ToFile.Err;
    EXPECT_EQ(ToFile.Out, "");
    EXPECT_EQ(ReadFile(Old), ToOut.Out);
    WithFile[1] = "-";
    EXPECT_EQ(Execute(WithFile, "2019-02-03\n").Out, ToOut.Out);
  }
  EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"old.txt"});
}

// A file over the size limit (ulimit -f 1: 1024 bytes, where the page is
// tens of kilobytes): exit 1 and one line, the old file as it was, no
// temporary file left.
TEST_F(OutputFileTest, OldFileSurvivesAFailedWrite) {
  if (Launched()) GTEST_SKIP() << "run on Linux";
  const RunResult R = Shell("ulimit -f 1; \"$0\" --disk 2019-02-03T10:30 -o " + Old);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: -o " + Old + ": cannot write: File too large\n");
  EXPECT_EQ(R.ExitCode, 1);
  EXPECT_EQ(ReadFile(Old), OldText);
  EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"old.txt"});
}

// A bad line after good ones: exit 2, and the file is not half replaced.
TEST_F(OutputFileTest, OldFileSurvivesABadLine) {
  const RunResult R = Execute({"-o", Old, "-"}, "2019-02-03\n2019-02-30\n");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: -: line 2: \"2019-02-30\": February 2019 has no day 30\n");
  EXPECT_EQ(R.ExitCode, 2);
  EXPECT_EQ(ReadFile(Old), OldText);
  EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"old.txt"});
}

// The file replaced keeps its permissions; a new file gets those of the
// umask.
TEST_F(OutputFileTest, ReplacedFileKeepsItsPermissions) {
  if (Launched()) GTEST_SKIP() << "POSIX permissions";
  ASSERT_EQ(chmod(Old.c_str(), 0640), 0);
  ASSERT_EQ(Execute({"--disk", "2019-02-03", "-o", Old}).ExitCode, 0);
  struct stat After;
  ASSERT_EQ(stat(Old.c_str(), &After), 0);
  EXPECT_EQ(After.st_mode & 0777, 0640u);
  const std::string New = Folder + "/new.svg";
  const RunResult R = Shell("umask 027; \"$0\" --disk 2019-02-03 -o " + New);
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  ASSERT_EQ(stat(New.c_str(), &After), 0);
  EXPECT_EQ(After.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadFile(New).rfind("<?xml", 0), 0u);
}

// A symbolic link to the old file stays a link, and the file it names is
// the one replaced; a named pipe is written in place, so that its reader
// gets the rows and the pipe stays a pipe.
TEST_F(OutputFileTest, LinksAndPipesKeepWhatTheyAre) {
  if (Launched()) GTEST_SKIP() << "POSIX links and pipes";
  const RunResult Expected = Execute({"2019-02-03"});
  ASSERT_EQ(Expected.ExitCode, 0);
  const std::string Link = Folder + "/link.txt";
  ASSERT_EQ(symlink("old.txt", Link.c_str()), 0);
  const RunResult ToLink = Execute({"-o", Link, "2019-02-03"});
  EXPECT_EQ(ToLink.ExitCode, 0) << ToLink.Err;
  struct stat Seen;
  ASSERT_EQ(lstat(Link.c_str(), &Seen), 0);
  EXPECT_TRUE(S_ISLNK(Seen.st_mode));
  EXPECT_EQ(ReadFile(Old), Expected.Out);
  std::remove(Link.c_str());

  // The reader gives up after 20 s, so that a pipe replaced by a file
  // does not hang the test.
  const RunResult ToPipe = Shell("cd " + Folder +
                                 " && mkfifo pipe && { timeout 20 cat pipe > got.txt & } &&"
                                 " \"$0\" -o pipe 2019-02-03; echo $?; wait");
  EXPECT_EQ(ToPipe.Out, "0\n");
  EXPECT_EQ(ToPipe.Err, "");
  EXPECT_EQ(ReadFile(Folder + "/got.txt"), Expected.Out);
  ASSERT_EQ(lstat((Folder + "/pipe").c_str(), &Seen), 0);
  EXPECT_TRUE(S_ISFIFO(Seen.st_mode));
}

}  // namespace
