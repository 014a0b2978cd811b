// The dialogue sunpole on lines of every length: one longer than 1 MiB
// (an endless /dev/zero, a 50 MB line) ends it with exit 1 and one line
// on standard error, its memory bounded; a line of 1 MiB is still read and
// answered as any other.  The real program, every byte and the exit code,
// and its peak memory as the kernel counts it.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/process.h"

using namespace sunpole::tests;

namespace {

const ProgramUnderTest& Dialogue() {
  static const ProgramUnderTest P{{SUNPOLE_BINARY}, {}};
  return P;
}

const std::string LongLineReport =
    "sunpole: cannot read standard input: a line is longer than 1048576 bytes\r\n";

// How a run of the dialogue ended, with its peak resident memory.
struct MeasuredRun {
  std::string Err;
  int Status = -1;
  long PeakKilobytes = 0;
};

// Runs the dialogue with standard output on /dev/null and standard input
// from the file Input (when not empty) or else a pipe fed Bytes bytes of
// 'a' without a line end; killed after 60 s.
MeasuredRun Measure(const char* Input, std::size_t Bytes) {
  MeasuredRun R;
  int In[2], Err[2];
  if (pipe(In) != 0 || pipe(Err) != 0) {
    ADD_FAILURE() << "pipe";
    return R;
  }
  const pid_t Pid = fork();
  if (Pid == 0) {
    const int Source = Input[0] != '\0' ? open(Input, O_RDONLY) : In[0];
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Source, 0);
    dup2(Null, 1);
    dup2(Err[1], 2);
    close(In[0]), close(In[1]), close(Err[0]), close(Err[1]);
    signal(SIGPIPE, SIG_DFL);
    execl(SUNPOLE_BINARY, SUNPOLE_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(In[0]);
  close(Err[1]);
  signal(SIGPIPE, SIG_IGN);
  if (Input[0] == '\0') {
    const std::string Block(65536, 'a');
    for (std::size_t Sent = 0; Sent < Bytes;) {
      const ssize_t N = write(In[1], Block.data(), std::min(Block.size(), Bytes - Sent));
      if (N <= 0) break;  // the program has stopped reading
      Sent += static_cast<std::size_t>(N);
    }
  }
  close(In[1]);
  ReadUntil(Err[0], R.Err, 1u << 20);  // to the end of the stream
  close(Err[0]);
  rusage Usage{};
  int Status = 0;
  for (int Tries = 0; Tries < 600; ++Tries) {
    const pid_t Done = wait4(Pid, &Status, WNOHANG, &Usage);
    if (Done == Pid) break;
    if (Tries == 599) {
      ADD_FAILURE() << "the dialogue still runs after 60 s";
      kill(Pid, SIGKILL);
      wait4(Pid, &Status, 0, &Usage);
    }
    usleep(100000);
  }
  R.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -WTERMSIG(Status);
  R.PeakKilobytes = Usage.ru_maxrss;
  return R;
}

// An endless line and a 50 MB one: exit 1, the one line, and a peak of
// memory within 16 MB of a run that reads one short line (the lines the
// dialogue holds at once, the line and the default it replaces, and the
// prompt that shows it, are some 3 MB; a 50 MB line held whole is more
// than 50 MB).
TEST(LongLine, EndsTheDialogueInBoundedMemory) {
  const MeasuredRun Short = Measure("", 10);
  EXPECT_EQ(Short.Status, 0) << Short.Err;
  const MeasuredRun Zero = Measure("/dev/zero", 0);
  EXPECT_EQ(Zero.Err, LongLineReport);
  EXPECT_EQ(Zero.Status, 1);
  EXPECT_LT(Zero.PeakKilobytes, Short.PeakKilobytes + 16384);
  const MeasuredRun Fifty = Measure("", 50000000);
  EXPECT_EQ(Fifty.Err, LongLineReport);
  EXPECT_EQ(Fifty.Status, 1);
  EXPECT_LT(Fifty.PeakKilobytes, Short.PeakKilobytes + 16384);
}

// At the limit and one byte beyond, with and without a line end, as the
// answer to the first prompt (the day).  Within it the line is read as
// ever: far beyond a 32-bit whole number, so a bell and the prompt again
// with the line as its default, then the end of input ends the prompt's
// line.  Beyond
// it the prompt stands as written, and the report follows on standard
// error.
TEST(LongLine, LimitIsOneMebibyte) {
  const RunResult Silent = RunProgram(Dialogue(), "");
  ASSERT_EQ(Silent.ExitCode, 0);
  // The output up to the first prompt, "Day: (3) ", and its line end.
  const std::string Lead = Silent.Out.substr(0, Silent.Out.size() - 2);
  const std::size_t Open = Lead.rfind(" (");
  ASSERT_NE(Open, std::string::npos);
  const std::string Prompt = Lead.substr(Lead.rfind('\n') + 1, Open - Lead.rfind('\n') - 1);
  ASSERT_NE(Prompt.find("Day:"), std::string::npos) << Prompt;

  const std::string AtLimit(1048576, '7');
  for (const char* End : {"", "\n", "\r\n"}) {
    SCOPED_TRACE(std::string("line end of ") + std::to_string(std::string(End).size()));
    const RunResult Within = RunProgram(Dialogue(), AtLimit + End);
    EXPECT_EQ(Within.ExitCode, 0);
    EXPECT_EQ(Within.Err, "");
    EXPECT_TRUE(Within.Out == Lead + "\a" + Prompt + " (" + AtLimit + ") \r\n")
        << Within.Out.size() << " bytes";
    const RunResult Beyond = RunProgram(Dialogue(), AtLimit + "7" + End);
    EXPECT_EQ(Beyond.ExitCode, 1);
    EXPECT_EQ(Beyond.Err, LongLineReport);
    EXPECT_EQ(Beyond.Out, Lead);
  }
}

}  // namespace
