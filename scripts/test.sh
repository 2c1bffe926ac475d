#!/usr/bin/env bash
# Builds and runs every test: the sanitizer build (ASan + UBSan) with all tests (the
# benchmarks are left to the release build), then a ThreadSanitizer build of the
# concurrency tests. The code format is checked first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/check-format.sh

jobs=$(nproc)

cmake --preset asan
bash scripts/check-includes.sh build/asan/IncludeMap.json
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"
