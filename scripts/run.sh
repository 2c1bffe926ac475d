#!/usr/bin/env bash
# The main job. The player does not exist yet: this builds every engine library,
# tool, test and benchmark in the optimised configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
echo "Built every engine library, tool, test and benchmark in build/release (there is no player to run yet); next: bash scripts/test.sh runs all tests, and benchmarks run by hand, e.g. build/release/Runtime/Allocator/AllocatorBenchmarks."
