#!/usr/bin/env bash
# Checks the formatting, builds Vantorix with warnings as errors (the build itself refuses an
# include that goes up a floor of the core) and runs every test suite, builds the fuzz targets,
# then runs the core suites again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# then the Windows stage: the cross build, its core and view tests and its packaged program
# under Wine (scripts/windows.sh; VANTORIX_SKIP_WINDOWS=1 leaves it out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

scripts/check-format.sh

jobs=$(nproc)
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTORIX_WERROR=ON >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs"

# The fuzz targets are built, not run, so that their build cannot break unseen: libFuzzer needs
# clang, so they have a build of their own, and only they are built there.
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTORIX_WERROR=ON -DVANTORIX_FUZZ=ON -DVANTORIX_TESTS=OFF -DVANTORIX_BENCHMARKS=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target bitmap_fuzzer bitmap_fuzz_seeds

if [ "${VANTORIX_SKIP_SANITIZERS:-0}" != 1 ]; then
  cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVANTORIX_WERROR=ON \
    -DVANTORIX_SANITIZE=ON -DVANTORIX_BENCHMARKS=OFF >/dev/null
  cmake --build build/sanitize -j "$jobs" --target core_tests
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs" -L core
fi

if [ "${VANTORIX_SKIP_WINDOWS:-0}" != 1 ]; then
  # Qt and libarchive for Windows are built once into the user's cache (scripts/windows.sh).
  VANTORIX_WINDOWS_JOBS=$jobs scripts/windows.sh build
  VANTORIX_WINDOWS_JOBS=$jobs scripts/windows.sh package
  VANTORIX_WINDOWS_JOBS=$jobs scripts/windows.sh test
fi
