#!/usr/bin/env bash
# Builds and runs every test: the sanitizer build (ASan + UBSan) with all tests (the
# benchmarks are left to the release build), then a ThreadSanitizer build of the
# concurrency tests. The code format is checked first. Each phase's wall time is
# printed as it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

phase_start=$SECONDS
phase() {
  echo "test.sh: $1 took $((SECONDS - phase_start)) s"
  phase_start=$SECONDS
}

# The asan build compiles with clang.
bash scripts/setup.sh clang libclang-rt-14-dev
bash scripts/check-format.sh
phase "set-up and format check"

jobs=$(nproc)
# The compiler cache, where installed, is a speed-up only: its figures for this
# run's builds are printed before the last tests.
if command -v ccache >/dev/null; then ccache --zero-stats >/dev/null; fi

cmake --preset asan
bash scripts/check-includes.sh build/asan/IncludeMap.json
phase "asan configuration and include check"
cmake --build --preset asan -j "$jobs"
phase "asan build"
ctest --preset asan -j "$jobs"
phase "asan tests"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
phase "tsan configuration and build"
if command -v ccache >/dev/null; then ccache --show-stats; fi
# Last, so that CTest's summary closes the run (it prints the tests' own time).
ctest --preset tsan -j "$jobs"
