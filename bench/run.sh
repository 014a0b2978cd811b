#!/usr/bin/env bash
# Runs every benchmark of sunpole and prints each timing beside its floor.
#
#   bash bench/run.sh           full run (some ten minutes on two cores)
#   bash bench/run.sh --quick   fewer repetitions, for a first look
#
# Micro benchmarks (Google Benchmark, bench/*.cpp): PositionAngleAt and its
# stages, the floor of each (its elementary function calls alone), WriteFixed
# of a table angle and ParseClockTime.
#
# End to end (bench/repeat_runs.c: programs started without a shell, the
# programs of a comparison taking turns), each paired with its floor:
#   (a) one default session of 19 rows, against a minimal C program that
#       writes the same bytes;
#   (b) a table of a million rows (the time -1000000:00:00), against 10^6
#       PositionAngleAt calls (bench/million_angles.cpp, run in turn with
#       the table; also 10^6 times the micro benchmark's time) plus `cat` of
#       the same output;
#   (c) start-up to the first prompt and exit at the end of input, against a
#       minimal C program that writes the same bytes;
#   (d) sunpole-ephemeris over a range of a million rows (hour by hour from
#       2000-01-01, TSV), against 10^6 SolarOrientationAt and
#       CarringtonRotationOf calls (bench/million_orientations.cpp) plus `cat`
#       of the same output.
# Peak memory (the kernel's maximum resident set of each run) of (b) against
# (a), and of (d) against a range of 19 rows.
#
# Every figure is a median over repetitions, as wall-clock time and as CPU
# time: the machine may be shared, so single timings are noisy, and CPU time
# is the less disturbed by other work.  Results go to
# build/bench-run/results.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

# --- tools ------------------------------------------------------------------
bash tools/install-deps.sh
need=()
command -v python3 >/dev/null 2>&1 || need+=(python3)
command -v gcc >/dev/null 2>&1 || need+=(gcc)
[ -f /usr/lib/x86_64-linux-gnu/libc.a ] || need+=(libc6-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "${need[@]}"
fi

# --- build ------------------------------------------------------------------
cmake --preset default >/dev/null
cmake --build --preset default -j2 --target bench >/dev/null
bin=$PWD/build/sunpole
tool=$PWD/build/sunpole-ephemeris
micro=build/sunpole_bench
work=build/bench-run
mkdir -p "$work"

# The C compiler of the same GCC as the C++ compiler of the build.
cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/CMakeCache.txt)
cc=${cxx%g++*}gcc${cxx##*g++}
[ -x "$cc" ] || cc=gcc
if [ "$("$cc" -dumpfullversion)" != "$("$cxx" -dumpfullversion)" ]; then
  echo "warning: $cc and $cxx are different GCC versions" >&2
fi

# --- inputs and the outputs they give -----------------------------------------
# Day, month, year and time keep their defaults, then "n" ends the session.
printf '\n\n\n\nn\n' >"$work/session.in"
printf '\n\n\n-1000000:00:00\nn\n' >"$work/table.in"
: >"$work/startup.in"

for run in session table startup; do
  status=0
  timeout 600 "$bin" <"$work/$run.in" >"$work/$run.out" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "sunpole ended with exit code $status on $run.in" >&2
    exit 1
  fi
done
echo "million-row output: $(wc -l <"$work/table.out") lines," \
  "sha256 $(sha256sum <"$work/table.out" | cut -c1-16)..."

# sunpole-ephemeris: a million rows hour by hour from 2000-01-01 0 h (the
# last 999999 hours later), and 19 rows of the same start.  Each argument
# list is a file for repeat_runs: the program, then one argument a line.
printf '%s\n' "$tool" --from 2000-01-01 --to 2114-01-29T15:00 --step 1h >"$work/range.args"
printf '%s\n' "$tool" --from 2000-01-01 --to 2000-01-01T18:00 --step 1h >"$work/range_short.args"
for run in range range_short; do
  status=0
  mapfile -t command <"$work/$run.args"
  timeout 600 "${command[@]}" </dev/null >"$work/$run.out" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "sunpole-ephemeris ended with exit code $status on $run.args" >&2
    exit 1
  fi
done
range_lines=$(wc -l <"$work/range.out")
if [ "$range_lines" -ne 1000001 ]; then
  echo "the million-row range gave $range_lines lines, not a header and 10^6 rows" >&2
  exit 1
fi
echo "million-row range: $range_lines lines," \
  "sha256 $(sha256sum <"$work/range.out" | cut -c1-16)..."

# A C program that writes the given bytes to standard output and nothing else.
make_writer() {
  local bytes=$1 name=$2
  {
    echo '#include <unistd.h>'
    echo 'static const unsigned char Bytes[] = {'
    od -An -v -tu1 "$bytes" | tr -s ' \n' ',' | sed 's/^,//; s/,$//'
    echo '};'
    echo 'int main(void) {'
    echo '  const unsigned char* p = Bytes;'
    echo '  size_t n = sizeof Bytes;'
    echo '  while (n > 0) {'
    echo '    ssize_t w = write(1, p, n);'
    echo '    if (w <= 0) return 1;'
    echo '    p += w;'
    echo '    n -= (size_t)w;'
    echo '  }'
    echo '  return 0;'
    echo '}'
  } >"$work/$name.c"
  "$cc" -O2 -o "$work/$name" "$work/$name.c"
  cmp -s <("$work/$name") "$bytes" || { echo "$name does not reproduce $bytes" >&2; exit 1; }
}
make_writer "$work/session.out" session_writer
make_writer "$work/startup.out" startup_writer

# --- micro benchmarks ---------------------------------------------------------
if [ "$quick" -eq 1 ]; then reps=5; else reps=15; fi
echo "micro benchmarks: $reps repetitions each, interleaved at random"
"$micro" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/micro.json" --benchmark_out_format=json >/dev/null

# --- end to end ---------------------------------------------------------------
"$cc" -O2 -static -o "$work/repeat_runs" bench/repeat_runs.c
if [ "$quick" -eq 1 ]; then short_runs=30; table_runs=3; else short_runs=200; table_runs=7; fi
echo "end to end: sessions and start-up, $short_runs runs each"
"$work/repeat_runs" "$short_runs" 10 \
  session "$work/session.in" "$bin" \
  session_floor "$work/session.in" "$PWD/$work/session_writer" \
  startup "$work/startup.in" "$bin" \
  startup_floor "$work/startup.in" "$PWD/$work/startup_writer" \
  range_short "$work/startup.in" "@$work/range_short.args" >"$work/short.json"
echo "end to end: million-row table, $table_runs runs each"
"$work/repeat_runs" "$table_runs" 1 \
  table "$work/table.in" "$bin" \
  million_angles "$work/startup.in" "$PWD/build/sunpole_million_angles" \
  table_cat "$work/table.out" "$(command -v cat)" >"$work/table.json"
echo "end to end: million-row range of sunpole-ephemeris, $table_runs runs each"
"$work/repeat_runs" "$table_runs" 1 \
  range "$work/startup.in" "@$work/range.args" \
  million_orientations "$work/startup.in" "$PWD/build/sunpole_million_orientations" \
  range_cat "$work/range.out" "$(command -v cat)" >"$work/range.json"

# --- results ------------------------------------------------------------------
{
  echo "sunpole benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(uname -m)," \
    "$(nproc) cores, $("$cxx" --version | head -n 1)"
  python3 bench/ratios.py "$work" "$(wc -l <"$work/table.out")" \
    "$(wc -l <"$work/session.out")"
} | tee "$work/results.txt"
