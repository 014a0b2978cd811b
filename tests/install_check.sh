#!/usr/bin/env bash
# Checks of the installed layout, the manual pages and the packages, run by
# CTest.  One check per call:
#
#   install  BUILD_DIR PREFIX SOURCE_DIR CMAKE [PAGE]
#                                    fresh cmake --install into PREFIX; PAGE
#                                    is the built sunpole.html, installed as
#                                    share/sunpole/sunpole.html, or empty
#                                    where the build makes no page
#   program  PREFIX BUILD_SUNPOLE    the installed program's default session
#   ephemeris PREFIX BUILD_TOOL      the installed sunpole-ephemeris
#   consumer PREFIX SOURCE_DIR WORK_DIR CMAKE CXX GENERATOR
#                                    a program built against the installed package
#   docexample PREFIX SOURCE_DIR WORK_DIR CMAKE CXX GENERATOR
#                                    the library example of docs/packaging.md,
#                                    built against the installed package, prints
#                                    what the page shows
#   manpage  MAN_FILE                the page renders without a warning
#   package  BUILD_DIR WORK_DIR CPACK VERSION SOURCE_DIR [PAGE]
#                                    cpack builds the Debian packages, which
#                                    unpack with dpkg-deb -x into WORK_DIR/root;
#                                    the programs' package holds PAGE as
#                                    /usr/share/sunpole/sunpole.html (none
#                                    where PAGE is empty); lintian finds
#                                    nothing to report, where it is installed
#   packaged ROOT BUILD_SUNPOLE VERSION
#                                    the programs run from the unpacked package
#   version  VERSION SOURCE_DIR SUNPOLE_EPHEMERIS
#                                    every place that states the version agrees
#
# Every failure prints one line saying what was wrong and exits 1.
set -uo pipefail
export LC_ALL=C

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The installed include tree holds the library's public headers, each the
# same bytes as in the source tree, and nothing else: no internal header.
check_public_headers() {
  local include=$1 src=$2
  local want got
  want=$(cd "$src/ephemeris/include" && find . -type f | sort)
  got=$(cd "$include" && find . \( -type f -o -type l \) | sort)
  [ -n "$want" ] || fail "no public headers under $src/ephemeris/include"
  [ "$got" = "$want" ] ||
    fail "the installed headers are not the public ones: $(diff <(echo "$want") <(echo "$got") | grep '^[<>]' | tr '\n' ' ')"
  local f
  for f in $want; do
    cmp -s "$src/ephemeris/include/$f" "$include/$f" || fail "installed $f differs from the source"
  done
}

check_install() {
  local build=$1 prefix=$2 src=$3 cmake=$4 built_page=${5:-}
  rm -rf "$prefix"
  "$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
  local f
  for f in bin/sunpole share/man/man1/sunpole.1 bin/sunpole-ephemeris \
    share/man/man1/sunpole-ephemeris.1 include/sunpole/solar_axis.h \
    include/sunpole/julian_date.h lib/libsunpole.a lib/cmake/sunpole/sunpoleConfig.cmake \
    lib/cmake/sunpole/sunpoleConfigVersion.cmake lib/cmake/sunpole/sunpoleTargets.cmake; do
    [ -e "$prefix/$f" ] || fail "$f is missing under the install prefix"
  done
  check_public_headers "$prefix/include" "$src"
  [ -x "$prefix/bin/sunpole" ] || fail "bin/sunpole is not executable"
  [ -x "$prefix/bin/sunpole-ephemeris" ] || fail "bin/sunpole-ephemeris is not executable"
  cmp -s "$src/docs/sunpole.1" "$prefix/share/man/man1/sunpole.1" ||
    fail "the installed manual page differs from docs/sunpole.1"
  cmp -s "$src/docs/sunpole-ephemeris.1" "$prefix/share/man/man1/sunpole-ephemeris.1" ||
    fail "the installed manual page differs from docs/sunpole-ephemeris.1"
  # The documentation: the README and every Markdown page and image of docs/.
  local doc=$prefix/share/doc/sunpole
  cmp -s "$src/README.md" "$doc/README.md" || fail "the installed README differs from README.md"
  for f in "$src"/docs/*.md "$src"/docs/*.png; do
    cmp -s "$f" "$doc/docs/${f##*/}" || fail "docs/${f##*/} is not installed as it is"
  done
  check_page "$prefix/share" "$built_page" "the install prefix"
}

# The page under SHARE (the installed or unpacked share/ folder): where the
# build made one (PAGE), share/sunpole/sunpole.html holds the same bytes
# and nothing else is in share/sunpole; where it made none, there is no
# share/sunpole at all.
check_page() {
  local share=$1 page=$2 where=$3
  if [ -z "$page" ]; then
    [ ! -e "$share/sunpole" ] || fail "$where holds share/sunpole although the build made no page"
    return 0
  fi
  [ -s "$page" ] || fail "the built page $page is missing or empty"
  [ -f "$share/sunpole/sunpole.html" ] || fail "share/sunpole/sunpole.html is missing in $where"
  cmp -s "$page" "$share/sunpole/sunpole.html" ||
    fail "share/sunpole/sunpole.html in $where differs from the built $page"
  local listed
  listed=$(cd "$share/sunpole" && find . ! -name . | sort | tr '\n' ' ')
  [ "$listed" = "./sunpole.html " ] || fail "share/sunpole in $where holds: $listed"
  # One file that opens by itself: its policy forbids any request, and it
  # loads no script or style from elsewhere.
  grep -qE 'http-equiv="Content-Security-Policy" content="default-src .none.;' \
    "$share/sunpole/sunpole.html" || fail "the page in $where has no Content-Security-Policy of default-src 'none'"
  ! grep -qE '<script[^>]* src=|<link[^>]* href=' "$share/sunpole/sunpole.html" ||
    fail "the page in $where loads a file of its own"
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
  trap 'rm -rf "$work"; trap - RETURN' RETURN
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
  # The target's earlier name, sunpole::ephemeris, links the same library.
  local old
  old=$("$work/pole_angle_by_old_name") || fail "consumer by the old target name exited non-zero"
  [ "$old" = "$out" ] || fail "consumer by the old target name printed: $old"
}

# The block of docs/packaging.md right after the line
# "<!-- library example: NAME -->", without its fences.
library_example_block() {
  local page=$1 name=$2
  awk -v marker="<!-- library example: $name -->" '
    $0 == marker { found = 1; next }
    found == 1 && /^```/ { found = 2; next }
    found == 2 && /^```/ { exit }
    found == 2 { print }
    found == 1 { exit }' "$page"
}

# The library example of docs/packaging.md, its CMakeLists.txt and its
# program taken from the page as they stand, built against the installed
# package and run: it prints the lines the page shows, byte for byte.
check_doc_example() {
  local prefix=$1 src=$2 work=$3 cmake=$4 cxx=$5 generator=$6
  local page=$src/docs/packaging.md
  rm -rf "$work"
  mkdir -p "$work/src" || fail "mkdir $work/src"
  library_example_block "$page" CMakeLists.txt >"$work/src/CMakeLists.txt"
  library_example_block "$page" app.cpp >"$work/src/app.cpp"
  library_example_block "$page" output >"$work/want"
  local f
  for f in src/CMakeLists.txt src/app.cpp want; do
    [ -s "$work/$f" ] || fail "docs/packaging.md shows no library example's ${f#src/}"
  done
  "$cmake" -S "$work/src" -B "$work/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$work/build.log" 2>&1 ||
    fail "the library example does not configure: $(tail -n 5 "$work/build.log")"
  grep -qxF "sunpole_DIR:PATH=$prefix/lib/cmake/sunpole" "$work/build/CMakeCache.txt" ||
    fail "the library example did not take the package from $prefix"
  "$cmake" --build "$work/build" >>"$work/build.log" 2>&1 ||
    fail "the library example does not build: $(grep -m 3 -E 'error|Error' "$work/build.log")"
  "$work/build/app" >"$work/got" 2>&1 || fail "the library example exited non-zero: $(head -c 200 "$work/got")"
  cmp -s "$work/want" "$work/got" ||
    fail "the library example prints other lines than docs/packaging.md shows: $(diff "$work/want" "$work/got" | tr '\n' ' ')"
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

# A file compressed as Debian wants it: gzip -9n, that is no file name and
# no time stamp in the header (bytes 4 to 7 zero), maximum compression (byte
# 8 is 2).
check_debian_gzip() {
  local file=$1
  gzip -t "$file" 2>/dev/null || fail "${file##*/root/} is not a valid gzip file"
  local head
  head=$(head -c 10 "$file" | od -An -tx1 | tr -s ' \n' ' ')
  [ "$head" = " 1f 8b 08 00 00 00 00 00 02 03 " ] ||
    fail "${file##*/root/} is not compressed with gzip -9n (header:$head)"
}

check_package() {
  local build=$1 work=$2 cpack=$3 version=$4 src=$5 built_page=${6:-}
  rm -rf "$work"
  mkdir -p "$work" || fail "mkdir $work"
  "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    fail "cpack failed: $(tail -n 5 "$work/cpack.log")"
  local deb=$work/out/sunpole_${version}_amd64.deb dev=$work/out/sunpole-dev_${version}_amd64.deb
  [ -f "$deb" ] || fail "no ${deb##*/}: $(ls "$work/out")"
  [ -f "$dev" ] || fail "no ${dev##*/}: $(ls "$work/out")"
  local f field
  for f in "$deb" "$dev"; do
    field=$(dpkg-deb -f "$f" Version)
    [ "$field" = "$version" ] || fail "${f##*/} has the version '$field', want $version"
    dpkg-deb -x "$f" "$work/root" || fail "dpkg-deb -x ${f##*/} failed"
  done
  [ "$(dpkg-deb -f "$deb" Package)" = sunpole ] || fail "the programs' package is not named sunpole"
  [ "$(dpkg-deb -f "$dev" Package)" = sunpole-dev ] || fail "the library's package is not named sunpole-dev"
  dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "sunpole does not depend on the C library"

  local root=$work/root/usr
  for f in bin/sunpole bin/sunpole-ephemeris share/man/man1/sunpole.1.gz \
    share/man/man1/sunpole-ephemeris.1.gz share/doc/sunpole/README.md \
    share/doc/sunpole/docs/accuracy.png share/doc/sunpole/docs/accuracy.md \
    share/doc/sunpole/copyright \
    share/doc/sunpole/changelog.gz share/doc/sunpole-dev/copyright \
    share/doc/sunpole-dev/changelog.gz include/sunpole/solar_axis.h \
    lib/libsunpole.a lib/cmake/sunpole/sunpoleConfig.cmake; do
    [ -e "$root/$f" ] || fail "$f is missing in the packages"
  done
  check_public_headers "$root/include" "$src"
  # Nothing uncompressed where Debian wants it compressed.
  local stray
  stray=$(find "$root/share/man" "$root/share/doc" -type f \( -path '*/man/man*' -o -name changelog \) \
    ! -name '*.gz')
  [ -z "$stray" ] || fail "uncompressed in the package: ${stray//$root\//}"
  for f in "$root"/share/man/man1/*.gz "$root"/share/doc/*/changelog.gz; do
    check_debian_gzip "$f"
  done
  local page
  for page in sunpole sunpole-ephemeris; do
    gzip -dc "$root/share/man/man1/$page.1.gz" | cmp -s - "$src/docs/$page.1" ||
      fail "the packaged manual page $page.1 differs from docs/$page.1"
  done
  cmp -s "$src/README.md" "$root/share/doc/sunpole/README.md" ||
    fail "the packaged README differs from README.md"
  bash "$src/tests/doc_links.sh" "$root/share/doc/sunpole" >"$work/links.log" 2>&1 ||
    fail "broken links in the packaged documentation: $(head -n 3 "$work/links.log")"
  # Both copyright files are the machine-readable one, with the MIT licence.
  for f in "$root"/share/doc/sunpole{,-dev}/copyright; do
    cmp -s "$src/packaging/debian/copyright" "$f" || fail "${f##*/root/} differs from the source"
  done
  grep -qx 'License: MIT' "$root/share/doc/sunpole/copyright" || fail "the copyright names no MIT licence"
  # The library's package holds no program, the programs' package no header.
  dpkg-deb -c "$deb" >"$work/programs.list" && dpkg-deb -c "$dev" >"$work/dev.list" ||
    fail "dpkg-deb -c failed"
  ! grep -q '/include/' "$work/programs.list" || fail "sunpole holds headers"
  ! grep -q '/bin/' "$work/dev.list" || fail "sunpole-dev holds programs"
  # The page belongs to the programs' package.
  check_page "$root/share" "$built_page" "the packages"
  ! grep -q '/share/sunpole/' "$work/dev.list" || fail "sunpole-dev holds the page"
  if [ -n "$built_page" ]; then
    grep -qE '^-rw-r--r-- .* \./usr/share/sunpole/sunpole\.html$' "$work/programs.list" ||
      fail "sunpole does not hold /usr/share/sunpole/sunpole.html, readable by all: $(grep -F sunpole.html "$work/programs.list")"
  fi
  # Debian's own checks of the packages, where lintian is installed (it is
  # not among the tools that tools/install-deps.sh installs).
  if command -v lintian >/dev/null 2>&1; then
    # Its tags (errors and warnings) go to standard output; a note such as
    # the one on running as root to standard error.
    lintian --tag-display-limit 0 "$deb" "$dev" >"$work/lintian.log" 2>"$work/lintian.err" ||
      fail "lintian failed: $(head -n 5 "$work/lintian.log" "$work/lintian.err")"
    [ ! -s "$work/lintian.log" ] || fail "lintian reports: $(head -n 5 "$work/lintian.log")"
  fi
  return 0
}

# The programs as unpacked from the package: the dialogue's default session,
# byte for byte that of the built program, and the ephemeris command's
# version and one row.
check_packaged() {
  local root=$1 built=$2 version=$3
  check_program "$root/usr" "$built"
  check_ephemeris_version "$root/usr/bin/sunpole-ephemeris" "$version"
  local out
  out=$("$root/usr/bin/sunpole-ephemeris" --decimals 8 2019-02-03T00:00) ||
    fail "packaged sunpole-ephemeris exited non-zero"
  # The dialogue's row of that instant: -12.84184245.
  awk -F '\t' 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i }
               NR == 2 { ok = ($col["instant"] == "2019-02-03T00:00:00Z" && $col["P"] == "-12.84184245") }
               END { exit !(NR == 2 && ok) }' <<<"$out" ||
    fail "packaged sunpole-ephemeris row: $out"
}

check_ephemeris_version() {
  local program=$1 version=$2
  local out
  out=$("$program" --version) || fail "${program##*/} --version exited non-zero"
  [ "$out" = "sunpole-ephemeris $version" ] ||
    fail "${program##*/} --version says '$out', want 'sunpole-ephemeris $version'"
}

# The project's version (CMake) against the change logs, the manual page and
# the ephemeris command.
check_version() {
  local version=$1 src=$2 ephemeris=$3
  local got
  got=$(grep -m1 '^## ' "$src/CHANGELOG.md")
  [[ "$got" == "## $version "* ]] || fail "CHANGELOG.md starts with '$got', want version $version"
  got=$(head -n 1 "$src/packaging/debian/changelog")
  [[ "$got" == "sunpole ($version) "* ]] || fail "the Debian change log starts with '$got'"
  local page
  for page in sunpole.1 sunpole-ephemeris.1; do
    got=$(grep -m1 '^\.TH' "$src/docs/$page")
    [[ "$got" == *"\"sunpole $version\""* ]] || fail "docs/$page has '$got', want sunpole $version"
  done
  # The names of the packages and the zip, as the documentation gives them
  # to type.
  local name
  while IFS= read -r name; do
    [[ "$name" == *"_${version}_amd64.deb" || "$name" == *"-${version}-win64.zip" ]] ||
      fail "the documentation names '$name', want version $version"
  done < <(grep -ohE 'sunpole(-dev)?_[0-9.]+_amd64\.deb|sunpole-[0-9.]+-win64\.zip' \
             "$src/README.md" "$src"/docs/*.md "$src"/packaging/windows/README.txt 2>/dev/null)
  check_ephemeris_version "$ephemeris" "$version"
}

cmd=${1:-}
shift || true
case "$cmd" in
  install) check_install "$@" ;;
  program) check_program "$@" ;;
  ephemeris) check_ephemeris "$@" ;;
  consumer) check_consumer "$@" ;;
  docexample) check_doc_example "$@" ;;
  manpage) check_manpage "$@" ;;
  package) check_package "$@" ;;
  packaged) check_packaged "$@" ;;
  version) check_version "$@" ;;
  *) fail "unknown check '$cmd'" ;;
esac
echo "ok: $cmd"
