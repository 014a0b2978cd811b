#!/usr/bin/env bash
# Installs the build and test tools that are missing on this machine (Debian).
# With --windows also the mingw-w64 cross compiler and Wine, for sunpole.exe.
set -euo pipefail
need=()
if [ "${1:-}" = "--windows" ]; then
  command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64-posix)
  [ -x /usr/lib/wine/wine64 ] || need+=(wine64)
fi
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
# CLI11 reads the options of sunpole-ephemeris (header-only).
[ -f /usr/include/CLI/CLI.hpp ] || need+=(libcli11-dev)
# groff checks the manual page in the tests.
command -v groff >/dev/null 2>&1 || need+=(groff-base)
# The fuzz harnesses: clang with libFuzzer and its sanitizer runtimes.
command -v clang++ >/dev/null 2>&1 || need+=(clang)
compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
  need+=(libclang-rt-dev)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi
