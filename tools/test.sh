#!/usr/bin/env bash
# Builds everything and runs every test: first the normal optimised build,
# then the same sources and tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, where any memory error or undefined operation
# fails the run, and last the fuzz harnesses built for libFuzzer with clang,
# each replaying its checked-in corpus (tools/fuzz.sh fuzzes for longer).
# The tests of the first two builds include the Debian packages, built and
# unpacked.  Then the Windows programs, cross-built, run the same transcripts
# under Wine (tools/test-windows.sh).  Last the page: the web build, its core
# against the native command in Node and the page in headless Chromium
# (tools/test-web.sh).
#
# The log shows each step with its time, the failing tests with their output
# and CTest's summary; the build output goes to build-logs/ and is shown only
# when a build fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/logged.sh
start=$SECONDS
bash tools/install-deps.sh
for preset in default sanitize fuzz; do
  step=$SECONDS
  echo "== $preset build (output in build-logs/$preset.log)"
  logged "$preset" cmake --preset "$preset"
  logged "$preset-build" cmake --build --preset "$preset" -j "$(nproc)"
  summarised_ctest --preset "$preset" -j "$(nproc)"
  echo "== $preset: $((SECONDS - step)) s"
done
# sunpole.exe, cross-built for Windows, against the same transcripts under
# Wine.
step=$SECONDS
bash tools/test-windows.sh
echo "== windows: $((SECONDS - step)) s"
step=$SECONDS
bash tools/test-web.sh
echo "== web: $((SECONDS - step)) s"
echo "== all tests passed in $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s"
