#!/usr/bin/env bash
# Checks of the installed layout, the manual page and the degree filter, run
# by CTest.  One check per call:
#
#   install  BUILD_DIR PREFIX SOURCE_DIR CMAKE
#                                    fresh cmake --install into PREFIX
#   program  PREFIX BUILD_SUNPOLE    the installed program's default session
#   ephemeris PREFIX BUILD_TOOL      the installed sunpole-ephemeris
#   consumer PREFIX SOURCE_DIR WORK_DIR CMAKE CXX GENERATOR
#                                    a program built against the installed package
#   manpage  MAN_FILE                the page renders without a warning
#   filter   DEGREE_FILTER           byte 248 becomes UTF-8, bytes pass at once
#
# Every failure prints one line saying what was wrong and exits 1.
set -uo pipefail
export LC_ALL=C

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

check_install() {
  local build=$1 prefix=$2 src=$3 cmake=$4
  rm -rf "$prefix"
  "$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
  local f
  for f in bin/sunpole share/man/man1/sunpole.1 bin/sunpole-ephemeris \
    share/man/man1/sunpole-ephemeris.1 include/ephemeris/solar_axis.h \
    include/ephemeris/julian_date.h include/ephemeris/nutation_table.h \
    include/ephemeris/sun_terms.h lib/cmake/sunpole/sunpoleConfig.cmake \
    lib/cmake/sunpole/sunpoleConfigVersion.cmake lib/cmake/sunpole/sunpoleTargets.cmake; do
    [ -e "$prefix/$f" ] || fail "$f is missing under the install prefix"
  done
  [ -x "$prefix/bin/sunpole" ] || fail "bin/sunpole is not executable"
  [ -x "$prefix/bin/sunpole-ephemeris" ] || fail "bin/sunpole-ephemeris is not executable"
  cmp -s "$src/doc/sunpole.1" "$prefix/share/man/man1/sunpole.1" ||
    fail "the installed manual page differs from doc/sunpole.1"
  cmp -s "$src/doc/sunpole-ephemeris.1" "$prefix/share/man/man1/sunpole-ephemeris.1" ||
    fail "the installed manual page differs from doc/sunpole-ephemeris.1"
}

# Runs the installed command, from the prefix, for 2019 February 3 at 0 h:
# P as the dialogue prints it, B0 and L0 as the model's worked values give
# them, and the same bytes as the command that was built.
check_ephemeris() {
  local prefix=$1 built=$2
  local out rc
  out=$(cd / && "$prefix/bin/sunpole-ephemeris" --decimals 8 2019-02-03 2>&1)
  rc=$?
  [ "$rc" -eq 0 ] || fail "installed sunpole-ephemeris exited $rc: $out"
  [ "$(head -n 1 <<<"$out")" = $'instant\tjd\tP\tB0\tL0\trotation' ] || fail "header: $out"
  awk -F '\t' 'NR == 2 {
         ok = $1 == "2019-02-03T00:00:00Z" && $2 == "2458517.500000" && $3 == "-12.84184245" &&
              ($4 + 6.1323 <= 0.00005 && $4 + 6.1323 >= -0.00005) &&
              ($5 - 133.9344 <= 0.00005 && $5 - 133.9344 >= -0.00005) && int($6) == 2213
         found = 1
       }
       END { exit !(found && ok && NR == 2) }' <<<"$out" || fail "row: $out"
  [ "$out" = "$("$built" --decimals 8 2019-02-03 2>&1)" ] ||
    fail "installed and built sunpole-ephemeris answer differently"
  local version
  version=$("$prefix/bin/sunpole-ephemeris" --version) || fail "--version exited non-zero"
  [[ $version =~ ^sunpole-ephemeris\ [0-9]+\.[0-9]+ ]] || fail "--version printed: $version"
}

# Runs the program with Enter at the four prompts of the first cycle and the
# answer n, and checks the table of 3 February 2019 from 0 h to 18 h UT.
check_program() {
  local prefix=$1 built=$2
  local work
  work=$(mktemp -d) || fail "mktemp"
  trap 'rm -rf "$work"' RETURN
  printf '\n\n\n\nn\n' >"$work/in"
  "$prefix/bin/sunpole" <"$work/in" >"$work/out" 2>"$work/err"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "installed sunpole exited $rc: $(head -c 200 "$work/err")"
  [ ! -s "$work/err" ] || fail "installed sunpole wrote to standard error: $(head -c 200 "$work/err")"

  # Rows: time field of six characters, ": ", angle field of twelve, the
  # byte 248, CR LF.  The three angles are the known values of that date.
  local row
  for row in '  0.00: -12.84184245' ' 10.00: -13.00803396' ' 18.00: -13.14039344'; do
    grep -qxF "$row"$'\370\r' "$work/out" || fail "row '$row' (degree byte, CR LF) not in the output"
  done
  local rows
  rows=$(grep -cE '^ *-?[0-9]+\.[0-9]{2}: ' "$work/out")
  [ "$rows" -eq 19 ] || fail "$rows table rows, want 19 (0 h to 18 h)"
  grep -qF 'Position angle of the solar north pole:' "$work/out" || fail "table heading missing"

  # The installed copy is the program that was built.
  "$built" <"$work/in" >"$work/built-out" 2>/dev/null
  cmp -s "$work/out" "$work/built-out" || fail "installed and built program answer differently"
}

check_consumer() {
  local prefix=$1 src=$2 work=$3 cmake=$4 cxx=$5 generator=$6
  rm -rf "$work"
  "$cmake" -S "$src" -B "$work" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work.log" 2>&1 ||
    fail "consumer configure failed: $(tail -n 5 "$work.log")"
  grep -qF "sunpole package found in $prefix/" "$work.log" ||
    fail "the consumer did not take the package from the install prefix"
  "$cmake" --build "$work" >>"$work.log" 2>&1 || fail "consumer build failed: $(tail -n 5 "$work.log")"
  local out
  out=$("$work/pole_angle") || fail "consumer exited non-zero"
  # JD and P of 2019 February 3, 00:00 UT: P about -0.224132 rad, printed
  # by the table as -12.84184245 degrees.
  grep -qxF 'JD 2458517.500000' <<<"$out" || fail "consumer JD line: $out"
  grep -qxF 'P -0.224132 rad -12.84184245 deg' <<<"$out" || fail "consumer P line: $out"
  # B0 and L0 are known to four decimals (about -6.1323 and 133.9344
  # degrees), so they are compared within one unit of the fourth.
  # The rotation: (360 - 133.9344) / 360 = 0.62796 into rotation 2213.
  grep -qxF 'rotation 2213.6280' <<<"$out" || fail "consumer rotation line: $out"
  awk '$1 == "P" && $3 == "B0" {
         ok = ($2 == "-12.84184245") && ($4 + 6.1323 <= 0.0001 && $4 + 6.1323 >= -0.0001) &&
              ($6 - 133.9344 <= 0.0001 && $6 - 133.9344 >= -0.0001)
         found = 1
       }
       END { exit !(found && ok) }' <<<"$out" || fail "consumer orientation line: $out"
}

check_manpage() {
  local page=$1
  command -v groff >/dev/null 2>&1 || fail "groff is not installed (tools/install-deps.sh installs groff-base)"
  local err
  err=$( (groff -man -ww -z "$page" && groff -man -Tutf8 -ww -z "$page") 2>&1)
  local rc=$?
  [ "$rc" -eq 0 ] || fail "groff exited $rc: $err"
  [ -z "$err" ] || fail "groff warns: $err"
}

check_filter() {
  local filter=$1
  local got
  got=$(printf 'a\370b\r\n\370\370' | "$filter" | od -An -tx1 | tr -s ' \n' ' ')
  [ "$got" = " 61 c2 b0 62 0d 0a c2 b0 c2 b0 " ] || fail "filtered bytes:$got"

  # A prompt without a line end must come out while the input stays open.
  local prompt="     Day:  (3) "
  coproc FILTER { "$filter"; }
  local pid=$FILTER_PID in=${FILTER[1]} out=${FILTER[0]}
  printf '%s' "$prompt" >&"$in"
  local seen=""
  IFS= read -r -t 5 -N ${#prompt} seen <&"$out"
  eval "exec $in>&-"
  wait "$pid"
  local rc=$?
  [ "$seen" = "$prompt" ] || fail "the filter held back a prompt: got '$seen'"
  [ "$rc" -eq 0 ] || fail "the filter exited $rc at the end of input"
}

cmd=${1:-}
shift || true
case "$cmd" in
  install) check_install "$@" ;;
  program) check_program "$@" ;;
  ephemeris) check_ephemeris "$@" ;;
  consumer) check_consumer "$@" ;;
  manpage) check_manpage "$@" ;;
  filter) check_filter "$@" ;;
  *) fail "unknown check '$cmd'" ;;
esac
echo "ok: $cmd"
