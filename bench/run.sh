#!/usr/bin/env bash
# Runs every benchmark of sunpole and prints each timing beside its floor.
#
#   bash bench/run.sh           full run (some ten minutes on two cores)
#   bash bench/run.sh --quick   fewer repetitions, for a first look
#
# Micro benchmarks (Google Benchmark, bench/*.cpp): PositionAngleAt and its
# stages, the floor of PositionAngleAt (its elementary function calls alone),
# WriteFixed of a table angle and ParseClockTime.
#
# End to end (hyperfine), each paired with its floor in the same run:
#   (a) one default session of 19 rows, against a minimal C program that
#       writes the same bytes;
#   (b) a table of a million rows (the time -1000000:00:00), against 10^6
#       PositionAngleAt timings plus `cat` of the same output;
#   (c) start-up to the first prompt and exit at the end of input, against a
#       minimal C program that writes the same bytes.
# Peak memory (max RSS by /usr/bin/time) of (b) against (a).
#
# Every time is a median over repetitions: the machine may be shared, so
# single timings are noisy.  Results go to build/bench-run/results.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1

# --- tools ------------------------------------------------------------------
bash tools/install-deps.sh
need=()
command -v hyperfine >/dev/null 2>&1 || need+=(hyperfine)
[ -x /usr/bin/time ] || need+=(time)
command -v python3 >/dev/null 2>&1 || need+=(python3)
command -v gcc >/dev/null 2>&1 || need+=(gcc)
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
bin=build/sunpole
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
echo "micro benchmarks, $reps repetitions each, interleaved at random"
"$micro" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
  --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true \
  --benchmark_out="$work/micro.json" --benchmark_out_format=json >/dev/null

# --- end to end ---------------------------------------------------------------
if [ "$quick" -eq 1 ]; then short_runs=20; table_runs=3; else short_runs=100; table_runs=7; fi
echo "end to end: sessions and start-up ($short_runs runs each)"
# hyperfine runs each command through sh and subtracts the time of sh itself.
hyperfine --style basic --warmup 5 --runs "$short_runs" --export-json "$work/short.json" \
  -n session "$bin <$work/session.in >/dev/null" \
  -n session_floor "$work/session_writer >/dev/null" \
  -n startup "$bin <$work/startup.in >/dev/null" \
  -n startup_floor "$work/startup_writer >/dev/null" >/dev/null
echo "end to end: million-row table ($table_runs runs each)"
hyperfine --style basic --warmup 1 --runs "$table_runs" --export-json "$work/table.json" \
  -n table "$bin <$work/table.in >/dev/null" \
  -n table_cat "cat $work/table.out >/dev/null" >/dev/null

# --- peak memory --------------------------------------------------------------
rss() { /usr/bin/time -f '%M' "$bin" <"$1" 2>&1 >/dev/null | tail -n 1; }
rss_session=$(rss "$work/session.in")
rss_table=$(rss "$work/table.in")

# --- ratios -------------------------------------------------------------------
python3 - "$work" "$rss_session" "$rss_table" "$(wc -l <"$work/table.out")" \
  "$(wc -l <"$work/session.out")" <<'EOF' | tee "$work/results.txt"
import json, statistics, sys
work, rss_session, rss_table = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
table_lines, session_lines = int(sys.argv[4]), int(sys.argv[5])

micro = {}
for b in json.load(open(f"{work}/micro.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
        micro[b["run_name"]] = (b["real_time"] * unit, b["cpu_time"] * unit)

def medians(path):
    return {r["command"]: statistics.median(r["times"]) for r in json.load(open(path))["results"]}
e2e = medians(f"{work}/short.json") | medians(f"{work}/table.json")

pa, pa_cpu = micro["BM_PositionAngleAt"]
floor, floor_cpu = micro["BM_PositionAngleFloor"]
rows = table_lines - session_lines  # the two runs differ by these rows alone
row = (e2e["table"] - e2e["session"]) / rows
table_floor = 1e6 * pa + e2e["table_cat"]

def ms(t): return f"{t * 1e3:10.3f} ms"
def us(t): return f"{t * 1e6:10.3f} us"
print("Micro benchmarks, median of the repetitions (wall clock; CPU time in brackets)")
for name, (real, cpu) in micro.items():
    print(f"  {name[3:]:26s}{us(real)}   [{us(cpu)}]")
print("End to end, median wall clock of the runs")
for name, t in e2e.items():
    print(f"  {name:26s}{ms(t)}")
print(f"  one table row             {us(row)}   (table - session) / {rows}")
print(f"Peak memory: session {rss_session} KiB, million-row table {rss_table} KiB")
print()
print("Ratios (target in brackets)")
def ratio(name, value, target, cmp="<="):
    ok = value <= target if cmp == "<=" else abs(value - target) < 1e-9
    print(f"  {name:52s}{value:7.3f}  ({cmp} {target:g})  {'met' if ok else 'MISSED'}")
ratio("PositionAngleAt / its floor", pa / floor, 1.25)
ratio("PositionAngleAt / its floor, CPU time", pa_cpu / floor_cpu, 1.25)
ratio("one table row / one PositionAngleAt", row / pa, 1.5)
ratio("start-up / minimal C program", e2e["startup"] / e2e["startup_floor"], 2.0)
print(f"  {'default session / minimal C program':52s}"
      f"{e2e['session'] / e2e['session_floor']:7.3f}")
print(f"  {'million-row table / (10^6 PositionAngleAt + cat)':52s}"
      f"{e2e['table'] / table_floor:7.3f}")
ratio("peak memory, million-row table / default session", rss_table / rss_session, 1.0, "==")
EOF
