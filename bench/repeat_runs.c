/* Runs programs again and again, in turn, and reports the time and peak
 * memory of every run: the end-to-end timing harness of bench/run.sh.
 *
 *   repeat_runs RUNS WARMUP NAME INPUT PROGRAM [NAME INPUT PROGRAM]...
 *
 * Each PROGRAM is started directly (no shell) with standard input read from
 * the file INPUT and standard output and error sent to /dev/null.  A PROGRAM
 * written as @FILE is a program with arguments: FILE holds the program's
 * path on its first line and one argument on each further line (read once,
 * before the first run).  After
 * WARMUP unrecorded rounds, RUNS rounds follow; a round starts every program
 * once, in the order given, so that the programs compared meet the same load
 * on a shared machine.  A run is timed from before the process is created to
 * after it has been reaped.
 *
 * Prints one JSON object: for each NAME the wall-clock seconds, the CPU
 * seconds (user plus system, the kernel's accounting of the child) and the
 * peak resident set in KiB of every recorded run.  Exits with 1 if a program
 * cannot be started or ends with a status other than 0.
 *
 * Written in C and linked statically so that its own resident set stays far
 * below that of the programs measured: the kernel reports as a child's peak
 * the larger of the child's and that of the process it was started from. */

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { MaxSubjects = 8, MaxRuns = 1000, MaxArguments = 32, MaxArgumentText = 4096 };

struct Subject {
  const char* Name;
  const char* Input;
  const char* Program;
  char* Argv[MaxArguments + 2];
  char ArgumentText[MaxArgumentText];
  double Wall[MaxRuns];
  double Cpu[MaxRuns];
  long PeakKiB[MaxRuns];
};

static struct Subject Subjects[MaxSubjects];

static double Now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static double Seconds(struct timeval t) { return (double)t.tv_sec + (double)t.tv_usec * 1e-6; }

/* Runs S once and, when Slot >= 0, records the run there; 0 on failure. */
static int RunOnce(struct Subject* S, int Slot) {
  posix_spawn_file_actions_t Files;
  posix_spawn_file_actions_init(&Files);
  posix_spawn_file_actions_addopen(&Files, 0, S->Input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&Files, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Files, 2, "/dev/null", O_WRONLY, 0);
  const double Start = Now();
  pid_t Pid;
  const int Error = posix_spawn(&Pid, S->Program, &Files, NULL, S->Argv, environ);
  posix_spawn_file_actions_destroy(&Files);
  if (Error != 0) {
    fprintf(stderr, "cannot start %s\n", S->Program);
    return 0;
  }
  int Status = 0;
  struct rusage Usage;
  if (wait4(Pid, &Status, 0, &Usage) != Pid) return 0;
  const double End = Now();
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
    fprintf(stderr, "%s ended with status %d\n", S->Program, Status);
    return 0;
  }
  if (Slot >= 0) {
    S->Wall[Slot] = End - Start;
    S->Cpu[Slot] = Seconds(Usage.ru_utime) + Seconds(Usage.ru_stime);
    S->PeakKiB[Slot] = Usage.ru_maxrss;
  }
  return 1;
}

/* Sets up the program and its arguments of S from Operand, PROGRAM or
 * @FILE; 0 when FILE cannot be read or holds too much. */
static int SetProgram(struct Subject* S, char* Operand) {
  if (Operand[0] != '@') {
    S->Program = Operand;
    S->Argv[0] = Operand;
    S->Argv[1] = NULL;
    return 1;
  }
  FILE* File = fopen(Operand + 1, "r");
  if (File == NULL) {
    fprintf(stderr, "cannot read %s\n", Operand + 1);
    return 0;
  }
  const size_t Length = fread(S->ArgumentText, 1, MaxArgumentText - 1, File);
  const int Whole = feof(File) && !ferror(File);
  fclose(File);
  if (!Whole) {
    fprintf(stderr, "%s: unreadable or longer than %d bytes\n", Operand + 1, MaxArgumentText - 1);
    return 0;
  }
  S->ArgumentText[Length] = '\0';
  int Count = 0;
  char* Line = S->ArgumentText;
  while (*Line != '\0') {
    char* End = Line;
    while (*End != '\0' && *End != '\n') ++End;
    const int Last = *End == '\0';
    *End = '\0';
    if (Count == MaxArguments + 1) {
      fprintf(stderr, "%s: more than %d arguments\n", Operand + 1, MaxArguments);
      return 0;
    }
    S->Argv[Count++] = Line;
    if (Last) break;
    Line = End + 1;
  }
  if (Count == 0 || S->Argv[0][0] == '\0') {
    fprintf(stderr, "%s: no program on its first line\n", Operand + 1);
    return 0;
  }
  S->Argv[Count] = NULL;
  S->Program = S->Argv[0];
  return 1;
}

int main(int argc, char** argv) {
  if (argc < 6 || (argc - 3) % 3 != 0 || (argc - 3) / 3 > MaxSubjects) {
    fprintf(stderr, "usage: %s RUNS WARMUP NAME INPUT PROGRAM [NAME INPUT PROGRAM]...\n",
            argv[0]);
    return 2;
  }
  const int Runs = atoi(argv[1]);
  const int Warmup = atoi(argv[2]);
  if (Runs < 1 || Runs > MaxRuns || Warmup < 0) {
    fprintf(stderr, "RUNS must lie in 1..%d and WARMUP must not be negative\n", MaxRuns);
    return 2;
  }
  const int Count = (argc - 3) / 3;
  for (int i = 0; i < Count; ++i) {
    Subjects[i].Name = argv[3 + 3 * i];
    Subjects[i].Input = argv[4 + 3 * i];
    if (!SetProgram(&Subjects[i], argv[5 + 3 * i])) return 2;
  }

  for (int Round = 0; Round < Warmup + Runs; ++Round) {
    for (int i = 0; i < Count; ++i) {
      if (!RunOnce(&Subjects[i], Round - Warmup)) return 1;
    }
  }

  printf("{");
  for (int i = 0; i < Count; ++i) {
    const struct Subject* S = &Subjects[i];
    printf("%s\"%s\": {\"wall\": [", i > 0 ? ", " : "", S->Name);
    for (int r = 0; r < Runs; ++r) printf("%s%.9f", r > 0 ? ", " : "", S->Wall[r]);
    printf("], \"cpu\": [");
    for (int r = 0; r < Runs; ++r) printf("%s%.6f", r > 0 ? ", " : "", S->Cpu[r]);
    printf("], \"peak_kib\": [");
    for (int r = 0; r < Runs; ++r) printf("%s%ld", r > 0 ? ", " : "", S->PeakKiB[r]);
    printf("]}");
  }
  printf("}\n");
  return 0;
}
