#!/usr/bin/env bash
# The main job. The player does not exist yet: this builds every engine library,
# tool and benchmark in the optimised configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
