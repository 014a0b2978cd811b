// Where the rows of sunpole-ephemeris -o go when FILE is a name for a file
// descriptor, a symbolic link, or a link that leads nowhere: the real
// command in a real shell, with real links, pipes and redirections, every
// byte of the files and streams and the exit code.
//
// The rows expected are those the same command writes to standard output
// without -o: what is checked here is only where they go and what stays
// around them.

#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/test_support.h"

using namespace sunpole::tests;

namespace {

const ProgramUnderTest& Command() {
  static const ProgramUnderTest P{{SUNPOLE_EPHEMERIS_BINARY}, {}};
  return P;
}

RunResult Execute(const std::vector<std::string>& Args, OutputKind Out = OutputKind::Captured) {
  OutputPlan Plan;
  Plan.Kind = Out;
  return RunProgram(WithArguments(Command(), Args), "", InputKind::Typed, Plan);
}

// Script run by bash in Folder, with the command as $0.
RunResult Shell(const std::string& Folder, const std::string& Script) {
  return RunProgram(ProgramUnderTest{{"/bin/bash", "-c", "cd " + Folder + " && " + Script,
                                      SUNPOLE_EPHEMERIS_BINARY},
                                     {}},
                    "");
}

std::string ReadFile(const std::string& Path) {
  std::string Text;
  if (FILE* F = std::fopen(Path.c_str(), "rb")) {
    char Buffer[4096];
    std::size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, F)) > 0) Text.append(Buffer, N);
    std::fclose(F);
  }
  return Text;
}

// The names in a folder, "." and ".." left out, sorted.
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

// The text of the symbolic link Path, or "" when it is not one.
std::string LinkText(const std::string& Path) {
  struct stat Seen;
  if (lstat(Path.c_str(), &Seen) != 0 || !S_ISLNK(Seen.st_mode)) return "";
  std::string Text(4096, '\0');
  const ssize_t N = readlink(Path.c_str(), Text.data(), Text.size());
  Text.resize(N > 0 ? static_cast<std::size_t>(N) : 0);
  return Text;
}

// A fresh folder for each test, removed with what is in it (one level of
// subfolders) at the end; Row is the command's output for 2026-12-17.
class OutputTarget : public testing::Test {
 protected:
  void SetUp() override {
    char Template[] = "/tmp/sunpole-output-XXXXXX";
    ASSERT_NE(mkdtemp(Template), nullptr);
    Folder = Template;
    const RunResult R = Execute({"2026-12-17"});
    ASSERT_EQ(R.ExitCode, 0);
    ASSERT_EQ(R.Err, "");
    Row = R.Out;
    ASSERT_NE(Row.find("2026-12-17T00:00:00Z"), std::string::npos);
  }
  void TearDown() override {
    for (const std::string& Name : FilesIn(Folder)) {
      const std::string Path = Folder + "/" + Name;
      struct stat Seen;
      if (lstat(Path.c_str(), &Seen) == 0 && S_ISDIR(Seen.st_mode))
        for (const std::string& Inner : FilesIn(Path)) std::remove((Path + "/" + Inner).c_str());
      std::remove(Path.c_str());
    }
    rmdir(Folder.c_str());
  }
  std::string Folder, Row;
};

struct DescriptorCase {
  const char* label;
  const char* Script;    // leaves the bytes to check in "log"
  const char* Before;    // the bytes of log before the rows
  const char* After;     // and after them
  const char* Files;     // the names in the folder at the end, blank-separated
};

class WrittenInPlace : public OutputTarget, public testing::WithParamInterface<DescriptorCase> {};

// Each name for a descriptor of the process, reached directly or through
// links of files and of folders, gets the rows at the descriptor's own
// place: after what the file holds when it is open for appending, between
// the bytes written before and after on a shared descriptor.  No temporary
// file is left, and no file replaces the log.
TEST_P(WrittenInPlace, AtTheDescriptorsOwnPlace) {
  const DescriptorCase& C = GetParam();
  const RunResult R = Shell(Folder, C.Script);
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(R.Out, "");
  EXPECT_EQ(ReadFile(Folder + "/log"), C.Before + Row + C.After);
  std::vector<std::string> Files;
  std::string Names = C.Files;
  for (std::size_t At = 0; At < Names.size();) {
    const std::size_t End = std::min(Names.find(' ', At), Names.size());
    Files.push_back(Names.substr(At, End - At));
    At = End + 1;
  }
  EXPECT_EQ(FilesIn(Folder), Files);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptors, WrittenInPlace,
    testing::Values(
        DescriptorCase{"StdoutAppended", "echo keep > log; \"$0\" 2026-12-17 -o /dev/stdout >> log",
                       "keep\n", "", "log"},
        DescriptorCase{"StdoutBetweenOthers",
                       "{ echo h; \"$0\" 2026-12-17 -o /dev/stdout; echo f; } > log", "h\n", "f\n",
                       "log"},
        DescriptorCase{"DevFd", "{ echo h >&3; \"$0\" 2026-12-17 -o /dev/fd/3; echo f >&3; } 3> log", "h\n",
                       "f\n", "log"},
        DescriptorCase{"ProcSelfFd",
                       "echo keep > log; \"$0\" 2026-12-17 -o /proc/self/fd/5 5>> log", "keep\n", "",
                       "log"},
        DescriptorCase{"Stderr", "echo keep > log; \"$0\" 2026-12-17 -o /dev/stderr 2>> log",
                       "keep\n", "", "log"},
        DescriptorCase{"LinkToStdout",
                       "ln -s /dev/stdout out && echo keep > log && \"$0\" 2026-12-17 -o out >> log",
                       "keep\n", "", "log out"},
        DescriptorCase{"ChainOfLinks",
                       "ln -s /dev/fd/1 a && ln -s a b && echo keep > log && \"$0\" 2026-12-17 -o b >> log",
                       "keep\n", "", "a b log"},
        DescriptorCase{"LinkedFolder",
                       "ln -s /proc/self dev && echo keep > log && \"$0\" 2026-12-17 -o dev/fd/1 >> log",
                       "keep\n", "", "dev log"}),
    LabelOf<DescriptorCase>);

// Standard output a pipe, through /dev/stdout: the reader gets the rows;
// a reader that stops early ends the run as with "-", by SIGPIPE and with
// nothing on standard error.
TEST_F(OutputTarget, StdoutAsAPipe) {
  const RunResult Whole = Shell(Folder, "\"$0\" 2026-12-17 -o /dev/stdout | cat");
  EXPECT_EQ(Whole.ExitCode, 0);
  EXPECT_EQ(Whole.Out, Row);
  EXPECT_EQ(Whole.Err, "");
  // Some 4 MB of rows, far beyond what a pipe holds.
  const std::string Range = "\"$0\" --from 2026-01-01 --to 2026-02-01 --step 1m";
  const RunResult Dash = Shell(Folder, Range + " | head -c 10; echo \" ${PIPESTATUS[0]}\"");
  const RunResult Cut = Shell(Folder, Range + " -o /dev/stdout | head -c 10; echo \" ${PIPESTATUS[0]}\"");
  EXPECT_EQ(Cut.Out, Row.substr(0, 10) + " 141\n");
  EXPECT_EQ(Cut.Out, Dash.Out);
  EXPECT_EQ(Cut.Err, "");
  EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{});
}

// A descriptor that cannot take the rows is never replaced by a file: a
// closed standard output (reached through a link of the test's own, so
// that a faulty build cannot replace the system's /dev/stdout), a
// descriptor never opened, standard input open for reading only on a
// file, which keeps its bytes.
TEST_F(OutputTarget, DescriptorThatTakesNothing) {
  const std::string Link = Folder + "/out";
  ASSERT_EQ(symlink("/dev/stdout", Link.c_str()), 0);
  const RunResult Closed = Execute({"2026-12-17", "-o", Link}, OutputKind::Closed);
  EXPECT_EQ(Closed.Err, "sunpole-ephemeris: -o " + Link + ": cannot write: Bad file descriptor\n");
  EXPECT_EQ(Closed.ExitCode, 1);
  EXPECT_EQ(LinkText(Link), "/dev/stdout");

  const RunResult Unopened = Shell(Folder, "\"$0\" 2026-12-17 -o /dev/fd/7");
  EXPECT_EQ(Unopened.Err, "sunpole-ephemeris: -o /dev/fd/7: cannot write: Bad file descriptor\n");
  EXPECT_EQ(Unopened.ExitCode, 1);

  const RunResult Input = Shell(Folder, "echo '2019-02-03' > in; \"$0\" - -o /dev/stdin < in");
  EXPECT_EQ(Input.Err, "sunpole-ephemeris: -o /dev/stdin: cannot write: Bad file descriptor\n");
  EXPECT_EQ(Input.ExitCode, 1);
  EXPECT_EQ(ReadFile(Folder + "/in"), "2019-02-03\n");
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"in", "out"}));
}

// A link that leads nowhere: exit 1 with one line, the link as it was, no
// file made where it points nor beside it.
TEST_F(OutputTarget, LinkToNothingIsRefused) {
  const std::vector<std::vector<std::string>> Links = {
      {"/nonexistent/zz", "d.tsv"}, {"missing.tsv", "d.tsv"}, {"loop", "loop"}};
  const std::vector<std::string> Problems = {"symbolic link to a missing file",
                                             "symbolic link to a missing file",
                                             "Too many levels of symbolic links"};
  for (std::size_t K = 0; K < Links.size(); ++K) {
    SCOPED_TRACE(Links[K][0]);
    const std::string Link = Folder + "/" + Links[K][1];
    ASSERT_EQ(symlink(Links[K][0].c_str(), Link.c_str()), 0);
    const RunResult R = Shell(Folder, "\"$0\" 2026-12-17 -o " + Links[K][1]);
    EXPECT_EQ(R.Out, "");
    EXPECT_EQ(R.Err, "sunpole-ephemeris: -o " + Links[K][1] + ": cannot write: " + Problems[K] + "\n");
    EXPECT_EQ(R.ExitCode, 1);
    EXPECT_EQ(LinkText(Link), Links[K][0]);
    EXPECT_EQ(FilesIn(Folder), std::vector<std::string>{Links[K][1]});
    std::remove(Link.c_str());
  }
}

// A link to a regular file, written relative to its own folder and reached
// through a linked folder: the file it names is replaced with the rows, the
// link stays, and no temporary file is left in either folder.
TEST_F(OutputTarget, LinkToAFileReplacesTheFile) {
  const RunResult R = Shell(Folder,
                            "mkdir sub && echo old > sub/data.tsv && ln -s sub/data.tsv top && "
                            "ln -s . here && \"$0\" 2026-12-17 -o here/top");
  EXPECT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Err, "");
  EXPECT_EQ(ReadFile(Folder + "/sub/data.tsv"), Row);
  EXPECT_EQ(LinkText(Folder + "/top"), "sub/data.tsv");
  EXPECT_EQ(FilesIn(Folder), (std::vector<std::string>{"here", "sub", "top"}));
  EXPECT_EQ(FilesIn(Folder + "/sub"), std::vector<std::string>{"data.tsv"});
}

}  // namespace
