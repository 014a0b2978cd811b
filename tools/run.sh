#!/usr/bin/env bash
# Builds sunpole and starts its dialogue in this terminal.
#
# The table writes the degree sign as the byte 248 of the console code pages
# 437 and 850.  On a UTF-8 terminal the output passes through degree-filter,
# which forwards every byte as it arrives and turns 248 into the UTF-8 degree
# sign; the program's own bytes, its input and its exit code are unchanged.
#
# It installs only the compiler, CMake, make and CLI11 where they are missing,
# and builds the release configuration (no tests, no benchmarks) in
# build-release/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh --run
mkdir -p build-release
log=build-release/build.log
if ! { cmake --preset release && cmake --build --preset release -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
rm -f "$log"
if [ -t 1 ] && [ "$(locale charmap 2>/dev/null)" = "UTF-8" ]; then
  set +e
  if [ -t 2 ]; then
    # Error messages on the same terminal go the same way, so that they
    # follow the output that the program flushed before them.
    ./build-release/sunpole 2>&1 | ./build-release/degree-filter
  else
    ./build-release/sunpole | ./build-release/degree-filter
  fi
  status=("${PIPESTATUS[@]}")
  exit "${status[0]}"
fi
exec ./build-release/sunpole
