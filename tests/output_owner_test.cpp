// sunpole-ephemeris -o FILE where FILE is not simply this user's own file
// of one name: a file this user may not write is refused as the shell's >
// refuses it; a file of several names (hard links) gets the new rows under
// every name; a file of another owner keeps its owner, group and mode.
//
// The runs of another user go through setpriv as nobody, which needs root
// (these tests run as root, for whom a file's permissions grant writing
// anyway); without root they are skipped.  The rows expected are those the
// command writes to standard output without -o.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/process.h"

using namespace sunpole::tests;

namespace {

struct Ownership {
  uid_t Owner;
  gid_t Group;
  mode_t Mode;
  nlink_t Links;
  ino_t Node;
};

Ownership OwnershipOf(const std::string& Path) {
  struct stat Seen {};
  EXPECT_EQ(stat(Path.c_str(), &Seen), 0) << Path;
  return {Seen.st_uid, Seen.st_gid, static_cast<mode_t>(Seen.st_mode & 07777), Seen.st_nlink, Seen.st_ino};
}

// A read-only file of nobody in a folder nobody may write: refused, as
// "echo > old.txt" is, with the file untouched and no temporary file left;
// a symbolic link to it likewise.
TEST_F(OutputFileTest, FileThisUserMayNotWriteIsRefused) {
  if (Launched() || !CanActAsNobody()) GTEST_SKIP() << "needs root on Linux to act as nobody";
  ASSERT_EQ(chmod(Folder.c_str(), 0777), 0);
  ASSERT_EQ(chown(Old.c_str(), Nobody, NoGroup), 0);
  ASSERT_EQ(chmod(Old.c_str(), 0444), 0);
  ASSERT_EQ(symlink("old.txt", (Folder + "/link.txt").c_str()), 0);

  // The shell's own redirection, as nobody, is refused.
  const RunResult Redirected = ShellIn(Folder, "as_nobody /bin/sh -c 'echo new > old.txt'");
  ASSERT_NE(Redirected.ExitCode, 0);
  ASSERT_NE(Redirected.Err.find("Permission denied"), std::string::npos) << Redirected.Err;

  for (const std::string Name : {"old.txt", "link.txt"}) {
    SCOPED_TRACE(Name);
    const RunResult R = ShellIn(Folder, "as_nobody \"$0\" 2019-02-03 -o " + Name);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err, "sunpole-ephemeris: -o " + Name + ": cannot write: Permission denied\n");
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(ReadFile(Old), OldText);
    EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"link.txt", "old.txt"}));
    const Ownership After = OwnershipOf(Old);
    EXPECT_EQ(After.Owner, Nobody);
    EXPECT_EQ(After.Mode, 0444u);
  }
  std::remove((Folder + "/link.txt").c_str());
}

// A file with a second name: both names see the new rows, the file stays
// one file of two names; a run that fails leaves both with the old bytes.
TEST_F(OutputFileTest, HardLinkedFileIsWrittenUnderEveryName) {
  if (Launched()) GTEST_SKIP() << "POSIX links";
  const RunResult Expected = Execute({"2019-02-03"});
  ASSERT_EQ(Expected.ExitCode, 0);
  const std::string Other = Folder + "/other.txt";
  ASSERT_EQ(link(Old.c_str(), Other.c_str()), 0);
  ASSERT_EQ(chmod(Old.c_str(), 0640), 0);
  const Ownership Before = OwnershipOf(Old);

  const RunResult Failed = Execute({"-o", Other, "-"}, "2019-02-03\n2019-02-30\n");
  EXPECT_EQ(Failed.ExitCode, 2);
  EXPECT_EQ(ReadFile(Old), OldText);
  EXPECT_EQ(ReadFile(Other), OldText);

  const RunResult R = Execute({"-o", Other, "2019-02-03"});
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(ReadFile(Old), Expected.Out);
  EXPECT_EQ(ReadFile(Other), Expected.Out);
  const Ownership After = OwnershipOf(Other);
  EXPECT_EQ(After.Node, Before.Node);
  EXPECT_EQ(After.Links, 2u);
  EXPECT_EQ(After.Mode, 0640u);
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"old.txt", "other.txt"}));
  std::remove(Other.c_str());
}

// Replaced by root, a file of nobody stays nobody's with its group and
// mode; replaced by nobody, a file of root that nobody may write stays
// root's.  Both end as one file of one name with the new rows.
TEST_F(OutputFileTest, ReplacedFileKeepsItsOwner) {
  if (Launched() || !CanActAsNobody()) GTEST_SKIP() << "needs root on Linux to act as nobody";
  const RunResult Expected = Execute({"--format", "csv", "2019-02-03"});
  ASSERT_EQ(Expected.ExitCode, 0);
  ASSERT_EQ(chmod(Folder.c_str(), 0777), 0);

  ASSERT_EQ(chown(Old.c_str(), Nobody, NoGroup), 0);
  ASSERT_EQ(chmod(Old.c_str(), 0604), 0);
  RunResult R = ShellIn(Folder, "\"$0\" --format csv 2019-02-03 -o old.txt");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(ReadFile(Old), Expected.Out);
  Ownership After = OwnershipOf(Old);
  EXPECT_EQ(After.Owner, Nobody);
  EXPECT_EQ(After.Group, NoGroup);
  EXPECT_EQ(After.Mode, 0604u);
  EXPECT_EQ(After.Links, 1u);

  WriteFile(Old, OldText);
  ASSERT_EQ(chown(Old.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(Old.c_str(), 0666), 0);
  R = ShellIn(Folder, "as_nobody \"$0\" --format csv 2019-02-03 -o old.txt");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  EXPECT_EQ(ReadFile(Old), Expected.Out);
  After = OwnershipOf(Old);
  EXPECT_EQ(After.Owner, 0u);
  EXPECT_EQ(After.Group, 0u);
  EXPECT_EQ(After.Mode, 0666u);
  EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{"old.txt"});
}

}  // namespace
