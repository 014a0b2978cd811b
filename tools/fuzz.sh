#!/usr/bin/env bash
# Fuzzes the harnesses of tests/fuzz/:  tools/fuzz.sh SECONDS [HARNESS...]
#
# Configures and builds the fuzz preset (clang, libFuzzer, address and
# undefined-behaviour sanitizers) in build-fuzz/, then runs each harness -
# all of them, or those named (parse_integer, parse_real, parse_clock_time,
# julian_date, write_fixed, dialogue, parse_instant, parse_measurement,
# marks, coordinate_pair, options, dialogue_arguments, line_source, fits, exif, limb_fit) -
# for SECONDS seconds, one after the other, one process at a time.  Each harness works on
# build-fuzz/fuzz-corpus/<harness>/, which starts as a copy of the
# checked-in tests/fuzz/corpus/<harness>/ and keeps from run to run the new
# inputs found; an input that fails a check, crashes or hangs is written to
# build-fuzz/fuzz-artifacts/<harness>/, the log to build-fuzz/fuzz-logs/.
# Prints per harness the inputs executed and the coverage reached, and exits
# with 1 when any harness found a failure.
#
# The checked-in corpus changes only by hand.  To add from the scratch
# corpus the inputs that reach code, or reach it a number of times, that the
# checked-in one does not (a minimised merge; the hand-made seeds stay as
# they are):
#   h=write_fixed
#   build-fuzz/tests/fuzz/${h}_fuzz -merge=1 tests/fuzz/corpus/$h build-fuzz/fuzz-corpus/$h
# For the dialogue add -use_counters=0, so that only new code counts: every
# table length runs its loops a different number of times, and the merge
# would keep hundreds of sessions.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]]; then
  echo "usage: $0 SECONDS [HARNESS...]" >&2
  exit 2
fi
seconds=$1
shift
all=(parse_integer parse_real parse_clock_time julian_date write_fixed dialogue parse_instant
  parse_measurement marks coordinate_pair options dialogue_arguments line_source fits exif limb_fit)
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")
for h in "${harnesses[@]}"; do
  if [ ! -d "tests/fuzz/corpus/$h" ]; then
    echo "unknown harness: $h (one of: ${all[*]})" >&2
    exit 2
  fi
done

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j2

# Long digit strings (past the extended range) need more than the default,
# and a FITS file is two blocks of 2880 bytes at the least with data.
max_len_of() {
  case $1 in
    parse_real) echo 8192 ;;
    fits) echo 12000 ;;
    *) echo 4096 ;;
  esac
}

export UBSAN_OPTIONS=print_stacktrace=1
failed=()
for h in "${harnesses[@]}"; do
  corpus=build-fuzz/fuzz-corpus/$h
  artifacts=build-fuzz/fuzz-artifacts/$h
  log=build-fuzz/fuzz-logs/$h.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  for f in "tests/fuzz/corpus/$h"/*; do
    [ -e "$corpus/${f##*/}" ] || cp "$f" "$corpus"/
  done
  echo "== $h: $seconds s"
  status=0
  "build-fuzz/tests/fuzz/${h}_fuzz" "$corpus" \
    -max_total_time="$seconds" -max_len="$(max_len_of "$h")" -timeout=30 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?
  executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
  coverage=$(grep -E '^#[0-9]+' "$log" | tail -n 1 |
    grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [0-9]+/[0-9a-zA-Z]+' || true)
  echo "   executed ${executed:-?} inputs (${rate:-?}/s); ${coverage:-no coverage line}"
  if [ "$status" -ne 0 ]; then
    echo "   FAILED (exit $status): see $log and $artifacts/"
    grep -m 3 -E 'check failed|ERROR: |runtime error' "$log" | sed 's/^/   /' || true
    failed+=("$h")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "failures in: ${failed[*]}"
  exit 1
fi
echo "no failures"
