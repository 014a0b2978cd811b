#!/usr/bin/env bash
# Cross-builds sunpole.exe for 64-bit Windows with mingw-w64 and runs the
# end-to-end transcript tests against it under Wine.  The same tests, built
# here for Linux, type their input into `wine64 sunpole.exe`, and also into
# the Linux program, whose output and exit code sunpole.exe must match byte
# for byte.  Likewise sunpole-ephemeris.exe against the end-to-end tests of
# the command and the Linux command.  Wine runs in a fresh prefix in a temporary folder, with one
# server kept for the whole run and removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/logged.sh
bash tools/install-deps.sh --windows
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

echo "== windows build (output in build-logs/windows.log)"
logged windows cmake --preset windows
logged windows-build cmake --build --preset windows -j "$(nproc)"
# The transcript tests themselves, built for Linux with the Linux program.
logged default cmake --preset default
logged default-build cmake --build --preset default -j "$(nproc)" --target transcript_tests sunpole \
  ephemeris_tool_tests sunpole-ephemeris

scratch=$(mktemp -d)
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

echo "== wine prefix"
# A server that stays for the whole run: the programs under test connect to it
# instead of each starting and stopping one of its own.
mkdir "$WINEPREFIX"
"$wineserver" -p </dev/null >/dev/null 2>&1
timeout 300 "$wine" wineboot --init </dev/null >"$scratch/wineboot.log" 2>&1 ||
  { cat "$scratch/wineboot.log"; exit 1; }
# The first start in a new prefix finishes its set-up; its output is not a
# test's.
timeout 120 "$wine" build-windows/sunpole.exe </dev/null >/dev/null 2>&1 || true

echo "== transcript tests of sunpole.exe under wine"
SUNPOLE_PROGRAM="$PWD/build-windows/sunpole.exe" SUNPOLE_LAUNCHER="$wine" \
  ./build/tests/transcript_tests --gtest_brief=1

echo "== end-to-end tests of sunpole-ephemeris.exe under wine"
SUNPOLE_EPHEMERIS_PROGRAM="$PWD/build-windows/sunpole-ephemeris.exe" SUNPOLE_LAUNCHER="$wine" \
  ./build/tests/ephemeris_tool_tests --gtest_brief=1

echo "== windows zip"
# The zip for Windows users: exactly the two programs, the page, README.txt
# and LICENSE.txt with CR LF line ends; the programs unpacked from it answer
# as the Linux ones, and the page is the one the build made.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
logged windows-zip cpack --config build-windows/CPackConfig.cmake -B "$scratch/zip"
zip="$scratch/zip/sunpole-$version-win64.zip"
mkdir "$scratch/unzipped"
(cd "$scratch/unzipped" && cmake -E tar xf "$zip")
listed=$(cd "$scratch/unzipped" && find . -type f | sort | tr '\n' ' ')
[ "$listed" = "./LICENSE.txt ./README.txt ./sunpole-ephemeris.exe ./sunpole.exe ./sunpole.html " ] ||
  { echo "FAIL: the zip holds: $listed"; exit 1; }
[ -s build-windows/page-web/sunpole.html ] || { echo "FAIL: the windows build made no page"; exit 1; }
cmp -s build-windows/page-web/sunpole.html "$scratch/unzipped/sunpole.html" ||
  { echo "FAIL: sunpole.html in the zip differs from build-windows/page-web/sunpole.html"; exit 1; }
grep -qE 'http-equiv="Content-Security-Policy" content="default-src .none.;' \
  "$scratch/unzipped/sunpole.html" || { echo "FAIL: sunpole.html in the zip has no Content-Security-Policy"; exit 1; }
for text in README.txt LICENSE.txt; do
  if grep -q $'[^\r]$\|^$' "$scratch/unzipped/$text" ||
     [ -n "$(tail -c 2 "$scratch/unzipped/$text" | tr -d '\r\n')" ]; then
    echo "FAIL: $text has a line without CR LF"; exit 1
  fi
done
grep -qF "MIT License" "$scratch/unzipped/LICENSE.txt" || { echo "FAIL: LICENSE.txt"; exit 1; }
readme="$scratch/unzipped/README.txt"
grep -qF "sunpole $version for 64-bit Windows" "$readme" || { echo "FAIL: README.txt title"; exit 1; }
printf '\n\n\n\nn\n' >"$scratch/default-session"
"$wine" "$scratch/unzipped/sunpole.exe" <"$scratch/default-session" >"$scratch/zip-out" 2>&1
./build/sunpole <"$scratch/default-session" >"$scratch/linux-out" 2>&1
cmp -s "$scratch/zip-out" "$scratch/linux-out" ||
  { echo "FAIL: sunpole.exe from the zip answers the default session differently"; exit 1; }
got=$("$wine" "$scratch/unzipped/sunpole-ephemeris.exe" --version)
[ "$got" = "sunpole-ephemeris $version" ] ||
  { echo "FAIL: sunpole-ephemeris.exe --version says '$got'"; exit 1; }
echo "ok: sunpole-$version-win64.zip"
