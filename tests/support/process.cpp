#include "tests/support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

namespace sunpole::tests {

namespace {

void CloseFd(int& Fd) {
  if (Fd >= 0) close(Fd);
  Fd = -1;
}

// A pseudo-terminal, both ends closed on exec; in raw mode where Raw is
// set, else with the default modes.  False, and a test failure, when none
// can be opened.
bool OpenTerminal(bool Raw, int& Master, int& Slave) {
  termios Modes{};
  cfmakeraw(&Modes);
  if (openpty(&Master, &Slave, nullptr, Raw ? &Modes : nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    Master = Slave = -1;
    return false;
  }
  fcntl(Master, F_SETFD, FD_CLOEXEC);
  fcntl(Slave, F_SETFD, FD_CLOEXEC);
  return true;
}

// Closes the pipe Ends and opens a pseudo-terminal in its place: Ends[0]
// the master, Ends[1] the slave.  False, with both ends -1, when none can
// be opened.
bool ReplaceByTerminal(bool Raw, int (&Ends)[2]) {
  CloseFd(Ends[0]);
  CloseFd(Ends[1]);
  return OpenTerminal(Raw, Ends[0], Ends[1]);
}

// Input bytes that may be typed once Read bytes of output have been read.
std::size_t TypeableBytes(std::string_view Input, const OutputPlan& Plan, std::size_t Read,
                          bool OutputClosed) {
  if (Plan.Kind != OutputKind::ClosedAfter || OutputClosed) return Input.size();
  std::size_t End = 0;
  for (std::size_t K = 0; K < Plan.TypeAt.size() && Plan.TypeAt[K] <= Read; ++K) {
    const std::size_t LineEnd = Input.find('\n', End);
    End = LineEnd == std::string_view::npos ? Input.size() : LineEnd + 1;
  }
  return End;
}

// Reads what is there on Fd, at most Most bytes, into To; false at the end
// (or an error: EIO once the last user of a terminal is gone).
bool ReadSome(int Fd, std::string& To, std::size_t Most = 65536) {
  char Buffer[65536];
  const ssize_t Got = read(Fd, Buffer, std::min(Most, sizeof Buffer));
  if (Got > 0) To.append(Buffer, static_cast<std::size_t>(Got));
  return Got > 0;
}

}  // namespace

BuildsUnderTest FindBuilds(const char* Path, const char* Variable) {
  BuildsUnderTest B;
  B.ThisBuild = {{Path}, {}};
  const char* Other = std::getenv(Variable);
  const char* Launcher = std::getenv("SUNPOLE_LAUNCHER");
  if (Other == nullptr || *Other == '\0') {
    B.UnderTest = B.ThisBuild;
    return B;
  }
  if (Launcher != nullptr && *Launcher != '\0') {
    B.UnderTest.Command.push_back(Launcher);
    for (char** Entry = environ; *Entry != nullptr; ++Entry) {
      const std::string_view E = *Entry;
      if (E.substr(0, 4) == "WINE" || E.substr(0, 5) == "HOME=")
        B.UnderTest.Environment.emplace_back(E);
    }
  }
  B.UnderTest.Command.push_back(Other);
  B.Another = B.UnderTest.Command != B.ThisBuild.Command;
  B.Launched = B.UnderTest.Command.size() > 1;
  return B;
}

ProgramUnderTest WithArguments(ProgramUnderTest Program, const std::vector<std::string>& Arguments) {
  Program.Command.insert(Program.Command.end(), Arguments.begin(), Arguments.end());
  return Program;
}

StartedProgram StartProgram(const ProgramUnderTest& Program, InputKind In, const OutputPlan& Plan) {
  signal(SIGPIPE, SIG_IGN);  // this process writes to the program's input
  StartedProgram S;
  S.Plan = Plan;
  int InPipe[2], OutPipe[2], ErrPipe[2];
  if (pipe2(InPipe, O_CLOEXEC) != 0 || pipe2(OutPipe, O_CLOEXEC) != 0 ||
      pipe2(ErrPipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return S;
  }
  // A terminal replaces the pipe of its stream: the program writes to the
  // slave, this process reads the master.
  if ((Plan.Kind == OutputKind::Terminal && !ReplaceByTerminal(true, OutPipe)) ||
      (Plan.ErrorOnTerminal && !ReplaceByTerminal(false, ErrPipe))) {
    for (int* Pipe : {InPipe, OutPipe, ErrPipe}) CloseFd(Pipe[0]), CloseFd(Pipe[1]);
    return S;
  }
  // A pipe without a reader: every write to it fails with EPIPE.
  const bool NoReader = Plan.Kind == OutputKind::ClosedPipe ||
                        (Plan.Kind == OutputKind::ClosedAfter && Plan.CloseAfter == 0);
  if (NoReader) CloseFd(OutPipe[0]);

  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_adddup2(&Actions, InPipe[0], 0);
  if (In == InputKind::Closed) posix_spawn_file_actions_addclose(&Actions, 0);
  if (In == InputKind::Directory) posix_spawn_file_actions_addopen(&Actions, 0, "/", O_RDONLY, 0);
  if (Plan.Kind == OutputKind::DevFull)
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/full", O_WRONLY, 0);
  else if (Plan.Kind == OutputKind::Closed)
    posix_spawn_file_actions_addclose(&Actions, 1);
  else
    posix_spawn_file_actions_adddup2(&Actions, OutPipe[1], 1);
  posix_spawn_file_actions_adddup2(&Actions, ErrPipe[1], 2);
  posix_spawnattr_t Attr;
  posix_spawnattr_init(&Attr);
  sigset_t Defaults, Empty;
  sigemptyset(&Defaults);
  sigaddset(&Defaults, SIGPIPE);
  sigemptyset(&Empty);
  posix_spawnattr_setsigdefault(&Attr, &Defaults);
  posix_spawnattr_setsigmask(&Attr, &Empty);
  posix_spawnattr_setflags(&Attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  std::vector<std::string> Words = Program.Command;
  std::vector<char*> Argv;
  for (std::string& W : Words) Argv.push_back(W.data());
  Argv.push_back(nullptr);
  std::vector<std::string> EnvWords = Program.Environment;
  std::vector<char*> Envp;
  for (std::string& E : EnvWords) Envp.push_back(E.data());
  Envp.push_back(nullptr);
  const int SpawnError = posix_spawn(&S.Pid, Argv[0], &Actions, &Attr, Argv.data(), Envp.data());
  posix_spawn_file_actions_destroy(&Actions);
  posix_spawnattr_destroy(&Attr);
  close(InPipe[0]);
  close(OutPipe[1]);
  close(ErrPipe[1]);
  // A blocking write of a long input could wait for the program while it
  // waits for its output to be read.
  fcntl(InPipe[1], F_SETFL, O_NONBLOCK);
  S.In = InPipe[1];
  S.Out = OutPipe[0];
  S.Err = ErrPipe[0];
  if (SpawnError != 0) {
    ADD_FAILURE() << "posix_spawn " << Argv[0] << ": " << std::strerror(SpawnError);
    CloseFd(S.In), CloseFd(S.Out), CloseFd(S.Err);
    S.Pid = -1;
    return S;
  }
  if (In != InputKind::Typed) CloseFd(S.In);
  return S;
}

RunResult FinishProgram(StartedProgram& S, std::string_view Input) {
  RunResult R;
  if (S.Pid < 0) return R;
  const OutputPlan& Plan = S.Plan;
  const bool Cuts = Plan.Kind == OutputKind::ClosedAfter;
  std::size_t Typed = 0;
  bool OutputClosed = Cuts && S.Out < 0;  // ClosedAfter: once CloseAfter bytes are read
  while (S.Out >= 0 || S.Err >= 0) {
    pollfd Fds[3];
    nfds_t N = 0;
    const std::size_t Typeable = TypeableBytes(Input, Plan, R.Out.size(), OutputClosed);
    if (S.In >= 0 && Typed == Input.size()) CloseFd(S.In);
    if (S.In >= 0 && Typed < Typeable) Fds[N++] = {S.In, POLLOUT, 0};
    if (S.Out >= 0) Fds[N++] = {S.Out, POLLIN, 0};
    if (S.Err >= 0) Fds[N++] = {S.Err, POLLIN, 0};
    if (poll(Fds, N, Plan.QuietSeconds * 1000) <= 0) {
      ADD_FAILURE() << "the program hangs or poll failed";
      kill(S.Pid, SIGKILL);
      break;
    }
    for (nfds_t I = 0; I < N; ++I) {
      if (Fds[I].revents == 0) continue;
      if (Fds[I].fd == S.In) {
        const ssize_t W = write(S.In, Input.data() + Typed, Typeable - Typed);
        if (W > 0) Typed += static_cast<std::size_t>(W);
        else if (!(W < 0 && errno == EAGAIN)) CloseFd(S.In);  // the program has closed its input
      } else if (Fds[I].fd == S.Out) {
        const std::size_t Most = Cuts ? Plan.CloseAfter - R.Out.size() : 65536;
        if (!ReadSome(S.Out, R.Out, Most) || (Cuts && R.Out.size() == Plan.CloseAfter)) {
          CloseFd(S.Out);
          OutputClosed = true;
        }
      } else if (!ReadSome(S.Err, R.Err)) {
        CloseFd(S.Err);
      }
    }
  }
  CloseFd(S.In), CloseFd(S.Out), CloseFd(S.Err);
  int Status = 0;
  waitpid(S.Pid, &Status, 0);
  S.Pid = -1;
  R.Exited = WIFEXITED(Status);
  R.ExitCode = R.Exited ? WEXITSTATUS(Status) : -WTERMSIG(Status);
  return R;
}

RunResult RunProgram(const ProgramUnderTest& Program, std::string_view Input, InputKind In,
                     const OutputPlan& Plan) {
  StartedProgram S = StartProgram(Program, In, Plan);
  return FinishProgram(S, Input);
}

bool ReadUntil(int Fd, std::string& Text, std::size_t Want) {
  while (Text.size() < Want) {
    pollfd P{Fd, POLLIN, 0};
    if (poll(&P, 1, 20000) <= 0 || !ReadSome(Fd, Text)) return false;
  }
  return true;
}

std::size_t FirstDifference(std::string_view A, std::string_view B) {
  return static_cast<std::size_t>(std::mismatch(A.begin(), A.begin() + std::min(A.size(), B.size()),
                                                B.begin()).first - A.begin());
}

void ExpectSameRun(const RunResult& There, const RunResult& Here) {
  EXPECT_EQ(There.ExitCode, Here.ExitCode);
  EXPECT_EQ(There.Err, Here.Err);
  EXPECT_EQ(There.Out.size(), Here.Out.size());
  EXPECT_TRUE(There.Out == Here.Out) << "the output differs from this build's from byte "
                                     << FirstDifference(There.Out, Here.Out);
}

}  // namespace sunpole::tests
