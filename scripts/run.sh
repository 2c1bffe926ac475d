#!/usr/bin/env bash
# The main job: builds everything in the optimised configuration, makes the
# sample game's data (loose and packed) with korva-data, and runs the headless
# player on each for 120 frames.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"

player=build/release/Classes/Player/korva-player
for sample in build/release/tools/DataTool/sample build/release/tools/DataTool/sample-packed; do
  echo "== korva-player --bundle $sample --frames 120"
  output=$("$player" --bundle "$sample" --frames 120)
  echo "$output"
  # The run must have started once, run the first scene and presented every frame.
  [ "$(grep -c '^Initialize engine version: 5\.5\.1p1 (' <<<"$output")" = 1 ]
  grep -qxF "Ran 120 frames; active scene 'Assets/Scenes/Level0.korva' (build index 0), 3 root game objects" <<<"$output"
  grep -qxF "The null graphics device presented 120 frames" <<<"$output"
done
echo "Ran the sample game for 120 frames loose ($(pwd)/build/release/tools/DataTool/sample) and packed (sample-packed) on the null graphics device."
