// sunpole-ephemeris -o FILE where the rows are copied into FILE (a file of
// several names, or another user's file): the copy reserves its space
// before it changes a byte, so a full disk leaves FILE as it was; a copy
// that fails after that keeps the temporary file with every row and names
// it in the error line; a copy into a longer file cuts it to the rows.
//
// The small disk is a tmpfs of 256 KiB mounted for the test (root on
// Linux; skipped where mounting is not permitted); the failure after the
// reservation comes from a preloaded library that fails every write on the
// descriptor given space.  The rows expected are those the command writes
// to standard output without -o.

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ephemeris_tool_runs.h"
#include "tests/support/process.h"

using namespace sunpole::tests;

namespace {

// The rows of a range of two months at a step of 40 minutes: more than
// half of the small disk, so that they fit on it once beside a small file
// but not twice.
const std::vector<std::string> LongRange = {"--from",     "2020-01-01", "--to",
                                            "2020-03-01", "--step",     "40m"};
constexpr std::size_t SmallDisk = 256 * 1024;

std::string Joined(const std::vector<std::string>& Args) {
  std::string Text;
  for (const std::string& A : Args) Text += " " + A;
  return Text;
}

// Who writes the file and why the rows are copied into it.
struct CopyCase {
  const char* Label;
  bool AsNobody;  // nobody writes root's file "old.txt"; else root writes
                  // "other.txt", a second name of "old.txt"
};

class CopyTest : public OutputFileTest, public testing::WithParamInterface<CopyCase> {
 protected:
  // The file the command writes, prepared as the case says, and the
  // script prefix that runs the command.
  std::string Prepare() {
    if (GetParam().AsNobody) {
      EXPECT_EQ(chmod(Disk.c_str(), 0777), 0);
      EXPECT_EQ(chmod((Disk + "/old.txt").c_str(), 0666), 0);
      return "old.txt";
    }
    EXPECT_EQ(link((Disk + "/old.txt").c_str(), (Disk + "/other.txt").c_str()), 0);
    return "other.txt";
  }
  std::string Runner() const { return GetParam().AsNobody ? "as_nobody " : ""; }
  std::vector<std::string> Names() const {
    return GetParam().AsNobody ? std::vector<std::string>{"old.txt"}
                               : std::vector<std::string>{"old.txt", "other.txt"};
  }
  bool Skipped() const { return Launched() || (GetParam().AsNobody && !CanActAsNobody()); }

  void TearDown() override {
    if (Mounted) umount(Disk.c_str());
    for (const std::string& Name : FilesIn(Disk)) std::remove((Disk + "/" + Name).c_str());
    rmdir(Disk.c_str());
    OutputFileTest::TearDown();
  }

  // The folder of the test's files: Folder/disk, a small tmpfs when
  // Small, with old.txt in it holding OldText.  Returned: false where the
  // mount is not permitted.
  bool MakeDisk(bool Small) {
    Disk = Folder + "/disk";
    if (mkdir(Disk.c_str(), 0755) != 0) return false;
    if (Small) {
      const std::string Options = "size=" + std::to_string(SmallDisk);
      if (mount("tmpfs", Disk.c_str(), "tmpfs", 0, Options.c_str()) != 0) return false;
      Mounted = true;
    }
    WriteFile(Disk + "/old.txt", OldText);
    return true;
  }

  std::string Disk;
  bool Mounted = false;
};

// The disk holds the rows once beside the old file, not twice: the copy is
// refused before it begins, every name keeps the old bytes, the temporary
// file is gone, and the one error line gives the reason.
TEST_P(CopyTest, FullDiskLeavesTheFileAsItWas) {
  if (Skipped()) GTEST_SKIP() << "needs Linux, and root to act as nobody";
  if (!MakeDisk(true))
    GTEST_SKIP() << "mounting a tmpfs is not permitted: " << std::strerror(errno);
  const RunResult Expected = Execute(LongRange);
  ASSERT_EQ(Expected.ExitCode, 0);
  ASSERT_GT(Expected.Out.size(), SmallDisk / 2);
  ASSERT_LT(Expected.Out.size() + 8192, SmallDisk);
  const std::string Target = Prepare();

  const RunResult R = ShellIn(Disk, Runner() + "\"$0\"" + Joined(LongRange) + " -o " + Target);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "sunpole-ephemeris: -o " + Target + ": cannot write: No space left on device\n");
  EXPECT_EQ(R.ExitCode, 1);
  for (const std::string& Name : Names()) EXPECT_EQ(ReadFile(Disk + "/" + Name), OldText) << Name;
  EXPECT_EQ(FilesIn(Disk), Names());
}

// Every write into the file fails once its space is granted: the file may
// be part written, so the temporary file stays with every row, this
// user's own and without the set-ID bits of a file it could not take the
// owner of, and the error line names it.
TEST_P(CopyTest, FailureAfterTheReservationKeepsTheRows) {
  if (Skipped()) GTEST_SKIP() << "needs Linux, and root to act as nobody";
  ASSERT_TRUE(MakeDisk(false));
  const RunResult Expected = Execute({"2019-02-03"});
  ASSERT_EQ(Expected.ExitCode, 0);
  const std::string Target = Prepare();
  if (GetParam().AsNobody) {
    ASSERT_EQ(chmod((Disk + "/old.txt").c_str(), 06666), 0);
  }

  // The sanitizers' runtime need not come first with the library preloaded.
  const std::string Preload =
      "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" SUNPOLE_WRITE_FAILS_AFTER_RESERVE " ";
  const RunResult R = ShellIn(Disk, Preload + Runner() + "\"$0\" 2019-02-03 -o " + Target);
  EXPECT_EQ(R.Out, "");
  // The line, with the name of the temporary file: "." Target "." and six
  // letters or digits.
  const std::string Start =
      "sunpole-ephemeris: -o " + Target + ": cannot write: Input/output error; the output is in ";
  const std::string Prefix = "." + Target + ".";
  ASSERT_EQ(R.Err.rfind(Start + Prefix, 0), 0u) << R.Err;
  const std::string Name = R.Err.substr(Start.size(), R.Err.size() - Start.size() - 1);
  ASSERT_EQ(R.Err.back(), '\n');
  ASSERT_EQ(Name.size(), Prefix.size() + 6) << Name;
  for (const char C : Name.substr(Prefix.size()))
    EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(C))) << Name;
  EXPECT_EQ(R.ExitCode, 1);
  const std::string Temporary = Disk + "/" + Name;
  EXPECT_EQ(ReadFile(Temporary), Expected.Out);
  std::vector<std::string> Files = Names();
  Files.insert(Files.begin(), Name);
  EXPECT_EQ(FilesIn(Disk), Files);
  if (GetParam().AsNobody) {
    struct stat Seen {};
    ASSERT_EQ(stat(Temporary.c_str(), &Seen), 0);
    EXPECT_EQ(Seen.st_uid, Nobody);
    EXPECT_EQ(Seen.st_gid, NoGroup);
    EXPECT_EQ(Seen.st_mode & 07777, 0666u);
  }
}

// A file longer than the rows: every name ends with the rows, the old
// bytes beyond them cut.
TEST_P(CopyTest, LongerFileIsCutToTheRows) {
  if (Skipped()) GTEST_SKIP() << "needs Linux, and root to act as nobody";
  ASSERT_TRUE(MakeDisk(false));
  const RunResult Expected = Execute({"2019-02-03"});
  ASSERT_EQ(Expected.ExitCode, 0);
  const std::string Target = Prepare();
  const std::string Longer(4 * Expected.Out.size(), 'x');
  WriteFile(Disk + "/old.txt", Longer);

  const RunResult R = ShellIn(Disk, Runner() + "\"$0\" 2019-02-03 -o " + Target);
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  for (const std::string& Name : Names())
    EXPECT_EQ(ReadFile(Disk + "/" + Name), Expected.Out) << Name;
  EXPECT_EQ(FilesIn(Disk), Names());
  struct stat Seen {};
  ASSERT_EQ(stat((Disk + "/old.txt").c_str(), &Seen), 0);
  EXPECT_EQ(Seen.st_uid, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, CopyTest, testing::Values(CopyCase{"HardLink", false}, CopyCase{"AnotherOwner", true}),
    [](const testing::TestParamInfo<CopyCase>& Info) { return Info.param.Label; });

// The folder made read-only for nobody while nobody's rows are written:
// the copy into the file of two names is done, but the temporary file
// cannot be removed after it, which a warning line says.
TEST_F(OutputFileTest, TemporaryFileThatCannotBeRemovedIsSaid) {
  if (Launched() || !CanActAsNobody()) GTEST_SKIP() << "needs root on Linux to act as nobody";
  const RunResult Expected = Execute({"2019-02-03"});
  ASSERT_EQ(Expected.ExitCode, 0);
  const std::string Disk = Folder + "/disk";
  ASSERT_EQ(mkdir(Disk.c_str(), 0777), 0);
  ASSERT_EQ(chmod(Disk.c_str(), 0777), 0);
  WriteFile(Disk + "/old.txt", OldText);
  ASSERT_EQ(chmod((Disk + "/old.txt").c_str(), 0666), 0);
  ASSERT_EQ(link((Disk + "/old.txt").c_str(), (Disk + "/other.txt").c_str()), 0);
  ASSERT_EQ(mkfifo((Folder + "/in").c_str(), 0600), 0);

  // The rows come from standard input once the temporary file is there.
  const RunResult R = ShellIn(
      Disk,
      "true; as_nobody \"$0\" -o other.txt - < ../in 2> ../err & exec 3> ../in; "
      "for i in $(seq 2000); do ls -A | grep -q '^[.]other[.]txt[.]' && break; sleep 0.01; done; "
      "chmod 0555 .; echo 2019-02-03 >&3; exec 3>&-; wait $!; echo \"exit $?\"");
  ASSERT_EQ(chmod(Disk.c_str(), 0755), 0);
  EXPECT_EQ(R.Out, "exit 0\n");
  const std::vector<std::string> Files = FilesIn(Disk);
  ASSERT_EQ(Files.size(), 3u);
  const std::string Left = Files[0];
  EXPECT_EQ(Left.rfind(".other.txt.", 0), 0u) << Left;
  EXPECT_EQ(ReadFile(Folder + "/err"), "sunpole-ephemeris: -o other.txt: warning: cannot remove " +
                                           Left + ": Permission denied\n");
  EXPECT_EQ(ReadFile(Disk + "/old.txt"), Expected.Out);
  EXPECT_EQ(ReadFile(Disk + "/other.txt"), Expected.Out);
  for (const std::string& Name : Files) std::remove((Disk + "/" + Name).c_str());
  rmdir(Disk.c_str());
}

// The name of the file swapped, while the rows are written, for what the
// case makes there.
struct SwapCase {
  const char* Label;
  bool Link;  // a symbolic link to a file of two names elsewhere; else a FIFO
};

class SwapTest : public OutputFileTest, public testing::WithParamInterface<SwapCase> {};

// other.txt, a second name of old.txt when the run starts, is another
// thing when the rows are complete: the rows take the name by a rename,
// and nothing is written through it: the file the link leads to keeps its
// bytes, and no reader of the FIFO is waited for.
TEST_P(SwapTest, NameSwappedDuringTheRunIsReplaced) {
  if (Launched()) GTEST_SKIP() << "POSIX links and FIFOs";
  const RunResult Expected = Execute({"2019-02-03"});
  ASSERT_EQ(Expected.ExitCode, 0);
  const std::string Other = Folder + "/other.txt";
  const std::string Elsewhere = Folder + "/elsewhere.txt";
  ASSERT_EQ(link(Old.c_str(), Other.c_str()), 0);
  const std::string ElsewhereText = "kept where the link leads\n";
  WriteFile(Elsewhere, ElsewhereText);
  ASSERT_EQ(link(Elsewhere.c_str(), (Folder + "/elsewhere2.txt").c_str()), 0);

  StartedProgram Started = Start({"-o", Other, "-"}, Output::Captured);
  ASSERT_GE(Started.Pid, 0);
  // The temporary file is made once the target has been looked at.
  bool Begun = false;
  for (int Wait = 0; Wait < 2000 && !Begun; ++Wait) {
    for (const std::string& Name : FilesIn(Folder))
      Begun = Begun || Name.rfind(".other.txt.", 0) == 0;
    if (!Begun) usleep(10000);
  }
  EXPECT_TRUE(Begun);
  const std::string Swap = Folder + "/swap";
  if (GetParam().Link) {
    ASSERT_EQ(symlink("elsewhere.txt", Swap.c_str()), 0);
  } else {
    ASSERT_EQ(mkfifo(Swap.c_str(), 0644), 0);
  }
  ASSERT_EQ(rename(Swap.c_str(), Other.c_str()), 0);

  const RunResult R = FinishProgram(Started, "2019-02-03\n");
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.ExitCode, 0);
  struct stat Seen {};
  ASSERT_EQ(lstat(Other.c_str(), &Seen), 0);
  EXPECT_TRUE(S_ISREG(Seen.st_mode));
  EXPECT_EQ(Seen.st_nlink, 1u);
  EXPECT_EQ(ReadFile(Other), Expected.Out);
  EXPECT_EQ(ReadFile(Old), OldText);
  EXPECT_EQ(ReadFile(Elsewhere), ElsewhereText);
  EXPECT_EQ(FilesIn(Folder),
            (std::vector<std::string>{"elsewhere.txt", "elsewhere2.txt", "old.txt", "other.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Swaps, SwapTest,
                         testing::Values(SwapCase{"LinkToAFileOfTwoNames", true},
                                         SwapCase{"Fifo", false}),
                         [](const testing::TestParamInfo<SwapCase>& Info) {
                           return Info.param.Label;
                         });

}  // namespace
