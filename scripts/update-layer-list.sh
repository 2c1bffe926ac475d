#!/usr/bin/env bash
# Writes the layer list that configuration generated (build/<preset>/LayerList.md)
# between the README's layer markers. Run after adding or moving a module.
set -euo pipefail
cd "$(dirname "$0")/.."
list="build/${1:-asan}/LayerList.md"
[ -f "$list" ] || { echo "no $list: configure that preset first" >&2; exit 1; }
python3 - "$list" <<'PY'
import re, sys
readme = open("README.md").read()
body = open(sys.argv[1]).read().rstrip("\n")
start = "<!-- layers: made from the korva_add_module calls, checked at configuration -->"
end = "<!-- end of layers -->"
new, n = re.subn(re.escape(start) + r".*?" + re.escape(end), lambda m: start + "\n" + body + "\n" + end, readme, flags=re.S)
if n != 1:
    sys.exit("README.md has no layer markers")
open("README.md", "w").write(new)
print("README.md layer list updated from " + sys.argv[1])
PY
