#!/usr/bin/env bash
# Times sunpole-ephemeris --locate against the million-row table and against
# SunPy's reduction of the same points.
#
#   bash bench/locate_run.sh           full run
#   bash bench/locate_run.sh --quick   fewer repetitions, for a first look
#
# End to end (bench/repeat_runs.c, the programs of a comparison taking
# turns):
#   range      the table hour by hour from 2000-01-01, 10^6 rows;
#   distinct   --locate - on 10^6 lines, each with an instant of its own (the
#              same instants as the range);
#   shared     --locate - on 10^6 lines at 1000 instants, 1000 consecutive
#              lines each: the model is evaluated once per instant;
#   short      --locate - on 1000 lines with instants of their own, for the
#              peak memory, which must not grow with the input.
# SunPy (Debian's python3-sunpy, installed here where it is missing, run as
# /usr/bin/python3; bench/sunpy_spots.py): the same points in one
# vectorised reduction; over distinct instants it takes some milliseconds a
# point, so it reduces the first SUNPY_DISTINCT (default 10000) lines and
# the time a point is scaled from them.  Results go to
# build/bench-run/locate.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
[ "${1:-}" = "--quick" ] && quick=1
sunpy_distinct=${SUNPY_DISTINCT:-10000}

# SunPy and the Python it runs on, from Debian: python3-sunpy brings
# /usr/bin/python3, which also runs the point generator and the summary.
if ! /usr/bin/python3 -c 'import sunpy.coordinates' >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null 2>&1 || {
      echo "locate_run.sh: SunPy is missing: as root, run apt-get install python3-sunpy" >&2
      exit 1
    }
    SUDO=sudo
  fi
  echo "installing: python3-sunpy"
  { $SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y python3-sunpy; } \
    >/dev/null || { echo "locate_run.sh: apt-get install python3-sunpy failed" >&2; exit 1; }
fi

cmake --preset default >/dev/null
cmake --build --preset default -j2 --target sunpole-ephemeris >/dev/null
tool=$PWD/build/sunpole-ephemeris
work=build/bench-run
mkdir -p "$work"
cc=${CC:-gcc}
"$cc" -O2 -static -o "$work/repeat_runs" bench/repeat_runs.c

/usr/bin/python3 bench/locate_points.py 1000000 1000000 >"$work/spots_distinct.in"
/usr/bin/python3 bench/locate_points.py 1000000 1000 >"$work/spots_shared.in"
/usr/bin/python3 bench/locate_points.py 1000 1000 >"$work/spots_short.in"
: >"$work/empty.in"
printf '%s\n' "$tool" --from 2000-01-01 --to 2114-01-29T15:00 --step 1h >"$work/range.args"
printf '%s\n' "$tool" --locate - >"$work/locate.args"

# Every run must succeed and write a header and one row per point.
for run in distinct shared short; do
  rows=$("$tool" --locate - <"$work/spots_$run.in" | wc -l)
  want=$(($(wc -l <"$work/spots_$run.in") + 1))
  [ "$rows" -eq "$want" ] || { echo "--locate gave $rows lines on $run, not $want" >&2; exit 1; }
done

if [ "$quick" -eq 1 ]; then runs=3; else runs=7; fi
echo "end to end: $runs runs each"
"$work/repeat_runs" "$runs" 1 \
  range "$work/empty.in" "@$work/range.args" \
  distinct "$work/spots_distinct.in" "@$work/locate.args" \
  shared "$work/spots_shared.in" "@$work/locate.args" \
  short "$work/spots_short.in" "@$work/locate.args" >"$work/locate.json"

echo "SunPy: $sunpy_distinct points over distinct instants, 10^6 points at 1000 instants"
/usr/bin/python3 bench/sunpy_spots.py "$work/spots_distinct.in" "$sunpy_distinct" >"$work/sunpy.txt"
/usr/bin/python3 bench/sunpy_spots.py "$work/spots_shared.in" >>"$work/sunpy.txt"

/usr/bin/python3 - "$work" <<'PYTHON' | tee "$work/locate.txt"
import json, statistics, sys
work = sys.argv[1]
runs = json.load(open(f"{work}/locate.json"))
med = {n: {k: statistics.median(v) for k, v in r.items()} for n, r in runs.items()}
print("sunpole-ephemeris --locate, medians (wall / cpu seconds, peak KiB)")
for name in ("range", "distinct", "shared", "short"):
    m = med[name]
    print(f"  {name:9s} {m['wall']:8.3f} {m['cpu']:8.3f} {m['peak_kib']:8.0f}")
for name in ("distinct", "shared"):
    print(f"  {name} / range: wall {med[name]['wall'] / med['range']['wall']:.3f},"
          f" cpu {med[name]['cpu'] / med['range']['cpu']:.3f} (bound 1.3)")
print(f"  peak memory, 10^6 lines / 1000 lines: {med['distinct']['peak_kib'] / med['short']['peak_kib']:.3f}")
for line in open(f"{work}/sunpy.txt"):
    points, instants, total, frames = line.split()
    points, instants = int(points), int(instants)
    ours = med["distinct" if points == instants else "shared"]["wall"] / 1e6
    per = float(total) / points
    print(f"  SunPy, {points} points at {instants} instants: {per * 1e6:.1f} us a point"
          f" ({float(frames) / points * 1e6:.1f} in the frame transformations),"
          f" sunpole-ephemeris {ours * 1e6:.2f} us a point, {per / ours:.0f} times faster")
PYTHON
