#!/usr/bin/env bash
# The main job: builds what it runs and nothing else (target korva_main_job: the
# player, the tools it calls and the sample data) in the optimised
# configuration, runs the headless player on the sample game loose and packed,
# and extracts the packed archive again. Every check follows the sample's
# description and, when it fails, says which and why before exiting 1.
# KORVA_JOBS sets the build's job count (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="${KORVA_JOBS:-$(nproc)}"
cmake --preset release
cmake --build --preset release --target korva_main_job -j "$jobs"

release=build/release
player=$release/Classes/Player/korva-player
data=$release/tools/DataTool/korva-data
archive=$release/tools/ArchiveTool/korva-archive
description=tools/DataTool/examples/sample-game.txt
loose=$release/tools/DataTool/sample
packed=$release/tools/DataTool/sample-packed
frames=120

fail() {
  echo "run.sh: check failed: $*" >&2
  exit 1
}

# The first scene as the data tool reads the description:
# "Scene 0 '<path>' (level0): <n> game objects, <r> root game objects".
first=$("$data" scenes "$description" | head -n 1) || fail "korva-data scenes $description exited non-zero"
scene=$(sed -n "s/^Scene 0 '\(.*\)' (level0): .*/\1/p" <<<"$first")
roots=$(sed -n 's/.*, \([0-9][0-9]*\) root game objects$/\1/p' <<<"$first")
[ -n "$scene" ] && [ -n "$roots" ] || fail "korva-data scenes $description named no first scene (it printed '$first')"

for sample in "$loose" "$packed"; do
  echo "== korva-player --bundle $sample --frames $frames"
  status=0
  output=$("$player" --bundle "$sample" --frames "$frames" 2>&1) || status=$?
  echo "$output"
  [ "$status" = 0 ] || fail "korva-player on $sample exited $status, not 0"
  starts=$(grep -c '^Initialize engine version: 5\.5\.1p1 (' <<<"$output" || true)
  [ "$starts" = 1 ] || fail "korva-player on $sample printed the engine version $starts times, not once"
  ran="Ran $frames frames; active scene '$scene' (build index 0), $roots root game objects"
  grep -qxF "$ran" <<<"$output" || fail "korva-player on $sample did not print \"$ran\" (the first scene of $description)"
  grep -qE "^Frame time: min [0-9.]+ ms, median [0-9.]+ ms, max [0-9.]+ ms over $frames frames$" <<<"$output" ||
    fail "korva-player on $sample printed no frame-time summary over $frames frames"
  presented="The null graphics device presented $frames frames"
  grep -qxF "$presented" <<<"$output" || fail "korva-player on $sample did not print \"$presented\""
  # The Player's Game.Greeter logs its greeting when it starts.
  greetings=$(grep -cxF "Hello from Player" <<<"$output" || true)
  [ "$greetings" = 1 ] || fail "korva-player on $sample printed \"Hello from Player\" $greetings times, not once"
done

# The packed archive holds the loose files byte for byte.
extracted=$release/main-job/extracted
rm -rf "$extracted"
echo "== korva-archive extract-all $packed/Data/data.korva3d $extracted"
"$archive" extract-all "$packed/Data/data.korva3d" "$extracted" || fail "korva-archive extract-all of the packed sample exited non-zero"
# The program's metadata stays a loose file beside the archive.
for file in "$loose/Data/"*; do
  [ -f "$file" ] || continue
  cmp -s "$file" "$extracted/$(basename "$file")" ||
    fail "the packed sample's $(basename "$file") differs from the loose one (or is missing from the archive)"
done
echo "Ran the sample game for $frames frames loose ($(pwd)/$loose) and packed (sample-packed) on the null graphics device."
