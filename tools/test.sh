#!/usr/bin/env bash
# Builds everything and runs every test: first the normal optimised build,
# then the same sources and tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any memory error or undefined operation
# fails the run, and last the fuzz harnesses built for libFuzzer with clang,
# each replaying its checked-in corpus (tools/fuzz.sh fuzzes for longer).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
for preset in default sanitize fuzz; do
  echo "== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$(nproc)"
  ctest --preset "$preset" -j "$(nproc)"
done
# sunpole.exe, cross-built for Windows, against the same transcripts under
# Wine.
bash tools/test-windows.sh
