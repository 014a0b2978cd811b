#!/usr/bin/env bash
# Builds sunpole and starts its dialogue in this terminal.
#
# It installs only the compiler, CMake and make where they are missing,
# and builds the release configuration (no tests, no benchmarks) in
# build-release/.  On a UTF-8 terminal the program itself writes the UTF-8
# degree sign.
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
exec ./build-release/sunpole
