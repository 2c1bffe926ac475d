#!/usr/bin/env bash
# Fails when a source or header of ours includes a header of a library that its
# target does not link, or one in another module's Internal/ folder, naming both
# sides. Reads the target graph that configuring the preset wrote
# (build/<preset>/IncludeMap.json); the rules are in scripts/check-includes.py.
set -euo pipefail
cd "$(dirname "$0")/.."
map="${1:-build/asan/IncludeMap.json}"
[ -f "$map" ] || { echo "no $map: configure that preset first" >&2; exit 1; }
exec python3 scripts/check-includes.py "$map"
