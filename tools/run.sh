#!/usr/bin/env bash
# Builds sunpole and starts its dialogue in this terminal.
#
# The table writes the degree sign as the byte 248 of the console code pages
# 437 and 850.  On a UTF-8 terminal the output passes through degree-filter,
# which forwards every byte as it arrives and turns 248 into the UTF-8 degree
# sign; the program's own bytes, its input and its exit code are unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target sunpole degree-filter >/dev/null
if [ -t 1 ] && [ "$(locale charmap 2>/dev/null)" = "UTF-8" ]; then
  set +e
  if [ -t 2 ]; then
    # Error messages on the same terminal go the same way, so that they
    # follow the output that the program flushed before them.
    ./build/sunpole 2>&1 | ./build/degree-filter
  else
    ./build/sunpole | ./build/degree-filter
  fi
  status=("${PIPESTATUS[@]}")
  exit "${status[0]}"
fi
exec ./build/sunpole
