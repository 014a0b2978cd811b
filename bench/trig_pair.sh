#!/usr/bin/env bash
# Paired timing of PositionAngleAt with this tree's sine and cosine against
# those of another revision (main by default): two stage-dump programs,
# built alike from this tree's sources, one of them with the other
# revision's ephemeris/extended_trig.cpp, take turns at
# `sunpole_stage_dump angles N`.
#
#   bash bench/trig_pair.sh [REVISION [RUNS [N]]]    defaults: main 15 100000
#
# Prints each pair's CPU times per PositionAngleAt and the medians, and the
# ratio of this tree's median to the other's.  With SUNPOLE_PIN=CPU (as
# root) each run is pinned to that core at real-time priority, which keeps
# most of a loaded machine's noise out.
set -euo pipefail
cd "$(dirname "$0")/.."
revision=${1:-main}
runs=${2:-15}
count=${3:-100000}
work=build/trig-pair
mkdir -p "$work"
git show "$revision:ephemeris/extended_trig.cpp" >"$work/extended_trig_other.cpp"

flags=(-O2 -ffp-contract=off -I. -Iephemeris/include -Icommon/include)
objects=()
for source in ephemeris/*.cpp bench/stage_dump.cpp bench/sample_instants.cpp; do
  [ "$source" = ephemeris/extended_trig.cpp ] && continue
  object="$work/$(basename "$source" .cpp).o"
  g++ "${flags[@]}" -c "$source" -o "$object"
  objects+=("$object")
done
g++ "${flags[@]}" ephemeris/extended_trig.cpp "${objects[@]}" -o "$work/this"
g++ "${flags[@]}" -x c++ "$work/extended_trig_other.cpp" -x none "${objects[@]}" -o "$work/other"

pin=()
[ -n "${SUNPOLE_PIN:-}" ] && pin=(chrt -f 50 taskset -c "$SUNPOLE_PIN")
for run in $(seq "$runs"); do
  other=$("${pin[@]}" "$work/other" angles "$count" | cut -d' ' -f1)
  this=$("${pin[@]}" "$work/this" angles "$count" | cut -d' ' -f1)
  echo "$other $this"
done | python3 -c '
import statistics, sys
pairs = [tuple(map(float, line.split())) for line in sys.stdin]
for other, this in pairs:
    print(f"{other:9.1f} {this:9.1f}  ({this / other:.3f})")
other = statistics.median(p[0] for p in pairs)
this = statistics.median(p[1] for p in pairs)
ratios = statistics.median(p[1] / p[0] for p in pairs)
print(f"median ns CPU per PositionAngleAt: other {other:.1f}, this {this:.1f}; "
      f"ratio {this / other:.3f} (median of the pairs ratios {ratios:.3f})")
'
