#!/usr/bin/env bash
# Fails when a tracked source file of ours differs from what .clang-format makes
# of it. Fix with: git ls-files '*.cpp' '*.h' '*.inl' '*.c' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.inl' '*.hpp' '*.c' | xargs -0 clang-format --dry-run -Werror
echo "format: every tracked source matches .clang-format"
