#!/usr/bin/env bash
# Builds and runs every test: the sanitizer build (ASan + UBSan) with all tests (the
# benchmarks are left to the release build), then a ThreadSanitizer build of the
# concurrency tests. The code format is checked first.
set -euo pipefail
cd "$(dirname "$0")/.."
# The sanitizer builds compile with clang.
bash scripts/setup.sh clang libclang-rt-14-dev
bash scripts/check-format.sh

jobs=$(nproc)
# The compiler cache, where installed, is a speed-up only: its figures for this
# run's builds are printed before the last tests.
if command -v ccache >/dev/null; then ccache --zero-stats >/dev/null; fi

cmake --preset asan
bash scripts/check-includes.sh build/asan/IncludeMap.json
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
if command -v ccache >/dev/null; then ccache --show-stats; fi
ctest --preset tsan -j "$jobs"
