/* Runs programs again and again, in turn, and reports the time and peak
 * memory of every run: the end-to-end timing harness of bench/run.sh.
 *
 *   repeat_runs RUNS WARMUP NAME INPUT PROGRAM [NAME INPUT PROGRAM]...
 *
 * Each PROGRAM is started directly (no shell) with standard input read from
 * the file INPUT and standard output and error sent to /dev/null.  After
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

enum { MaxSubjects = 8, MaxRuns = 1000 };

struct Subject {
  const char* Name;
  const char* Input;
  const char* Program;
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
  char* Argv[] = {(char*)S->Program, NULL};

  const double Start = Now();
  pid_t Pid;
  const int Error = posix_spawn(&Pid, S->Program, &Files, NULL, Argv, environ);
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
    Subjects[i].Program = argv[5 + 3 * i];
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
