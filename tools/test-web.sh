#!/usr/bin/env bash
# The page: builds build-web/sunpole.html with emscripten (the web preset)
# and the native command it is checked against, then runs the page's tests
# with Node's test runner: its WebAssembly core against sunpole-ephemeris
# (page/tests/core.test.mjs) and the page itself in headless Chromium,
# driven by puppeteer-core from the lock file (page/tests/browser.test.mjs,
# and page/tests/picture.test.mjs: synthetic photographs reduced through
# its clicks, its exports and the files it refuses).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/logged.sh
bash tools/install-deps.sh --web

echo "== web build (output in build-logs/web.log)"
logged web cmake --preset web
logged web-build cmake --build --preset web -j "$(nproc)"
logged default cmake --preset default
logged default-build cmake --build --preset default -j "$(nproc)" --target sunpole-ephemeris
# The report goes to build-logs/web-tests.log; its counts are shown, and the
# whole report when a test fails.
status=0
(cd page && node --test tests/core.test.mjs tests/browser.test.mjs tests/picture.test.mjs) >build-logs/web-tests.log 2>&1 ||
  status=$?
if [ "$status" -ne 0 ]; then
  echo "FAILED ($status): the page's tests (report in build-logs/web-tests.log, last lines below)"
  tail -n 200 build-logs/web-tests.log
  exit "$status"
fi
grep -E '^# (tests|pass|fail) ' build-logs/web-tests.log
