#!/usr/bin/env bash
# Installs what is missing on this machine (Debian), with apt-get:
#
#   install-deps.sh            the build and test tools: the compiler, CMake,
#                              make, GoogleTest, Google Benchmark, MPFR and
#                              pkg-config (for the test of the sine and cosine),
#                              groff, rsvg-convert, clang with libFuzzer,
#                              dpkg-dev and file for the Debian packages, and
#                              emscripten and Node.js for the page they hold
#   install-deps.sh --run      only what building and running the programs
#                              needs: the compiler, CMake and make
#   install-deps.sh --package  what --run installs, dpkg-dev and file, which
#                              cpack needs for the Debian packages, and
#                              emscripten and Node.js, which build the page
#                              sunpole.html that the package holds
#   install-deps.sh --windows  the build and test tools, and the mingw-w64
#                              cross compiler and Wine, for the .exe files
#   install-deps.sh --web      the build and test tools, and what the page's
#                              tests need: Chromium, and npm where no node
#                              is installed; then the browser tests' npm
#                              packages (page/, npm ci from the lock file)
#
# Run it as root, or as a user with sudo.
set -euo pipefail
mode=${1:-}
case "$mode" in
  "" | --run | --package | --windows | --web) ;;
  *) echo "install-deps.sh: $mode: unknown mode (--run, --package, --windows, --web or none)" >&2; exit 2 ;;
esac
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
if [ "$mode" != "--run" ] && [ "$mode" != "--package" ]; then
  if [ "$mode" = "--windows" ]; then
    command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64-posix)
    [ -x /usr/lib/wine/wine64 ] || need+=(wine64)
  fi
  if [ "$mode" = "--web" ]; then
    command -v chromium >/dev/null 2>&1 || need+=(chromium)
    # A node installed otherwise (as from nodesource) brings its own npm,
    # which Debian's npm conflicts with.
    command -v node >/dev/null 2>&1 || need+=(nodejs npm)
  fi
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  # MPFR's correctly rounded sine and cosine check the program's own; only
  # that test links it.
  [ -f /usr/include/mpfr.h ] || need+=(libmpfr-dev)
  command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
  # groff checks the manual page in the tests.
  command -v groff >/dev/null 2>&1 || need+=(groff-base)
  # rsvg-convert renders the printable disc in the tests.
  command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
  # The fuzz harnesses: clang with libFuzzer and its sanitizer runtimes.
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
    need+=(libclang-rt-dev)
fi
if [ "$mode" != "--run" ]; then
  # cpack finds the programs' library dependencies with dpkg-shlibdeps, and
  # the programs among the packaged files with file.
  command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
  command -v file >/dev/null 2>&1 || need+=(file)
  # The page that the packages hold, sunpole.html, is compiled with
  # emscripten, and node puts it together into one file.
  command -v emcc >/dev/null 2>&1 || need+=(emscripten)
  command -v node >/dev/null 2>&1 || need+=(nodejs)
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "install-deps.sh: not root and no sudo: as root, run apt-get install ${need[*]}" >&2
      exit 1
    fi
    SUDO=sudo
  fi
  # apt's own output goes to a log, shown when it fails; its summary line
  # ("N newly installed, ...") is kept.
  log=$(mktemp)
  trap 'rm -f "$log"' EXIT
  if ! { $SUDO apt-get update &&
         DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
       } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
  fi
  grep -E 'newly installed' "$log" || true
fi
# The browser tests' packages, exactly as the lock file pins them.
if [ "$mode" = "--web" ]; then
  cd "$(dirname "$0")/../page"
  if ! npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null; then
    echo "install-deps.sh: npm ci in page/ failed" >&2
    exit 1
  fi
fi
