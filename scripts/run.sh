#!/usr/bin/env bash
# The main job: builds what it runs and nothing else (target korva_main_job: the
# player, the tools it calls, the sample data and the game's data and touches)
# in the optimised configuration, runs the headless player on the sample game
# loose and packed, extracts the packed archive again, and plays the whole game
# from the title through level 56 on its scripted touches with every part real:
# frames on the OpenGL ES device (some written as PNG), the sound mixed to WAV,
# the cloud events posted to korva-loopback-server. With KORVA_CHECK_REPEAT=1
# it plays the game a second time and compares every output byte for byte.
# Every check, when it fails, says which and why before exiting 1.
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
  echo "== korva-player --bundle $sample --frames $frames --gfx none"
  status=0
  output=$("$player" --bundle "$sample" --frames "$frames" --gfx none 2>&1) || status=$?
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

# Ten frames on the OpenGL ES device (Mesa, no display), each written as PNG.
gles_frames=10
frames_out=$release/main-job/frames
rm -rf "$frames_out"
echo "== korva-player --bundle $loose --frames $gles_frames --gfx gles --frames-out $frames_out"
status=0
output=$("$player" --bundle "$loose" --frames "$gles_frames" --gfx gles --frames-out "$frames_out" 2>&1) || status=$?
grep -v '^ GL_' <<<"$output" || true
[ "$status" = 0 ] || fail "korva-player --gfx gles exited $status, not 0"
for line in "GLES:     2" "Ran $gles_frames frames; active scene '$scene' (build index 0), $roots root game objects" \
  "The OpenGL ES graphics device presented $gles_frames frames"; do
  grep -qxF "$line" <<<"$output" || fail "korva-player --gfx gles did not print \"$line\""
done
grep -q '^OPENGL LOG: Creating OpenGL ES 3\.2 graphics device ; Context level  <OpenGL ES 3\.0> ; Context handle ' <<<"$output" ||
  fail "korva-player --gfx gles printed no device start-up line"
written=$(find "$frames_out" -name 'frame-*.png' | wc -l)
[ "$written" = "$gles_frames" ] || fail "korva-player --gfx gles wrote $written frames into $frames_out, not $gles_frames"
for i in $(seq 1 "$gles_frames"); do
  file=$(printf '%s/frame-%05d.png' "$frames_out" "$i")
  # The PNG header's width and height (bytes 17 to 24) are 1024 and 768.
  size=$(od -An -tx1 -j16 -N8 "$file" | tr -d ' \n')
  [ "$size" = "0000040000000300" ] || fail "$file is not 1024 x 768"
  [ "$(grep -c -a 'GL_RENDERER' "$file")" -ge 1 ] && [ "$(grep -c -a 'GL_VERSION' "$file")" -ge 1 ] ||
    fail "$file does not name GL_RENDERER and GL_VERSION"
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
# The whole game: its 58 scenes written from Content/Game by korva-levels
# scenes and built by korva-data with the Game program's metadata, which the
# shipped player links, played on the touches korva-levels touches wrote (they
# quit 200 frames after level 56 completes). Every frame renders on the OpenGL
# ES device; the first frame of each scene and every 300th frame are written.
# The cloud services post to korva-loopback-server, which records each request
# as a file.
game=$release/tools/LevelTool/game
game_touches=$release/tools/LevelTool/game-touches.txt
game_description=$release/tools/LevelTool/game-scenes.txt
# The whole listing first: cut short by head, the tool would get SIGPIPE.
game_scenes=$("$data" scenes "$game_description") || fail "korva-data scenes $game_description exited non-zero"
mapfile -t scene_names < <(sed -n "s/^Scene [0-9]* '\(.*\/\)\{0,1\}\([^/]*\)[.]korva' (level[0-9]*): .*/\2/p" <<<"$game_scenes")
[ "${#scene_names[@]}" = 58 ] || fail "korva-data scenes $game_description listed ${#scene_names[@]} scenes, not 58"
last_scene=${scene_names[57]}
frames_at=$(printf '%s+1,' "${scene_names[@]}")$(seq -s, 300 300 99900)
frame_checker=$release/tools/FrameCheck/korva-frame-check
cloud_key=local.00000000000000000000000000000000

# One run into the folder given, with documents, preferences and a recorder of
# its own. The preferences start with the two identifiers a run's requests
# carry, the cloud user id and the vendor identifier, fixed so that a second
# run repeats them; the cloud clock starts at a fixed time for the same reason.
play_game() {
  local folder=$1 port= server status
  rm -rf "$folder"
  mkdir -p "$folder/documents" "$folder/preferences" "$folder/requests"
  printf 'KorvaUserDefaults 2\n* korva.cloud_userid\t5e1f0c2a9b7d4e3f8a6c1b2d3e4f5a6b\n' >"$folder/preferences/UserDefaults.prefs"
  printf '2B3C4D5E-6F70-4812-9A3B-4C5D6E7F8091\n' >"$folder/preferences/VendorIdentifier"
  # A session's container closes after a second, so the events post during the run.
  printf '%s\n' '{"connect":{"session":{"grouping":{"max_timeout_in_sec":1}}}}' >"$folder/cloud-config.json"
  "$release/tools/LoopbackServer/korva-loopback-server" --key "$cloud_key" --config "$folder/cloud-config.json" \
    --log "$folder/requests" --seconds 1800 >"$folder/cloud-server.out" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null || true' EXIT
  for _ in $(seq 100); do
    port=$(sed -n 's/^Listening on 127[.]0[.]0[.]1:\([0-9][0-9]*\)$/\1/p' "$folder/cloud-server.out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail "korva-loopback-server did not start ($(cat "$folder/cloud-server.out"))"
  echo "== korva-player --bundle $game --screen 640x1136 --dt 0.02 --touches $game_touches --frames-out $folder/frames" \
    "--frames-out-at <each scene's first frame and every 300th> --audio-out $folder/game.wav --cloud-url http://127.0.0.1:$port"
  status=0
  local started=$SECONDS
  KORVA_DOCUMENTS_PATH="$folder/documents" KORVA_PREFERENCES_PATH="$folder/preferences" \
    "$player" --bundle "$game" --screen 640x1136 --dt 0.02 --touches "$game_touches" --frames-out "$folder/frames" \
    --frames-out-at "$frames_at" --audio-out "$folder/game.wav" --cloud-url "http://127.0.0.1:$port" --wall-clock 1700000000000 \
    >"$folder/player.out" 2>&1 || status=$?
  game_seconds=$((SECONDS - started))
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  trap - EXIT
  [ "$status" = 0 ] || fail "korva-player on the game ($game) exited $status, not 0 (its output in $folder/player.out)"
}

# The checks of one run's folder.
check_game() {
  local folder=$1 out=$1/player.out
  local ran frames_run previous previous_scene scene frame file
  ran=$(grep -E "^Ran [0-9]+ frames; active scene " "$out") || fail "korva-player on the game printed no summary (see $out)"
  frames_run=$(sed -n 's/^Ran \([0-9][0-9]*\) frames;.*/\1/p' <<<"$ran")
  grep -qE "^Ran [0-9]+ frames; active scene 'Assets/Scenes/$last_scene[.]korva' " <<<"$ran" ||
    fail "the game's run ended in another scene than $last_scene: \"$ran\""
  # The save's last record is SaveData's two 32-bit members, languageIndex and
  # highestLevel (little-endian), before the stream's end byte 11.
  local save=$folder/documents/progress.dat
  [ -s "$save" ] || fail "the game's run left no save file at $save"
  [ "$(tail -c 5 "$save" | od -An -tu1 | tr -s ' ' | sed 's/^ //')" = "56 0 0 0 11" ] ||
    fail "the save file $save does not hold highest level 56"
  # The requests: one configuration GET, the 56 completions in order, no failure.
  local gets completions expected
  gets=$(grep -lx "GET /$cloud_key.json" "$folder/requests"/*.txt 2>/dev/null | wc -l)
  [ "$gets" = 1 ] || fail "the game's run made $gets configuration requests (GET /$cloud_key.json), not 1 (requests in $folder/requests)"
  completions=$(cat "$folder/requests"/*.txt | grep -ao '"name":"Level[0-9]*_\(complete\|fail\)"' | sed 's/^"name":"\(.*\)"$/\1/' | tr '\n' ' ')
  expected=$(for i in $(seq 1 56); do printf 'Level%d_complete ' "$i"; done)
  [ "$completions" = "$expected" ] ||
    fail "the recorded events (in $folder/requests) are not the 56 completions in order without a failure: $completions"
  # The sound: as long as the run (within one 1,024-frame mixing buffer), not silent.
  local wav=$folder/game.wav rate channels data_bytes want
  [ -s "$wav" ] || fail "the game's run wrote no WAV at $wav"
  channels=$(od -An -tu2 -j22 -N2 "$wav" | tr -d ' ')
  rate=$(od -An -tu4 -j24 -N4 "$wav" | tr -d ' ')
  data_bytes=$(od -An -tu4 -j40 -N4 "$wav" | tr -d ' ')
  want=$((frames_run * rate / 50))
  [ $((data_bytes / (2 * channels) - want)) -le 1024 ] && [ $((want - data_bytes / (2 * channels))) -le 1024 ] ||
    fail "$wav holds $((data_bytes / (2 * channels))) sample frames, not the run's $want ($frames_run frames of 0.02 s at $rate Hz)"
  [ "$(tail -c +45 "$wav" | tr -d '\000' | head -c 1 | wc -c)" = 1 ] || fail "the game's WAV ($wav) holds only silence"
  # The frames: each shows more than its clear, and each scene's first frame
  # differs from the one before.
  [ -n "$(find "$folder/frames" -name 'frame-*.png' | head -n 1)" ] || fail "the game's run wrote no frames into $folder/frames"
  "$frame_checker" "$folder/frames"/frame-*.png >&2 || fail "a frame in $folder/frames shows only one colour (named above)"
  previous=
  for scene in "${scene_names[@]}"; do
    frame=$(sed -n "s/^Frames out: $scene+1 is frame \([0-9][0-9]*\)$/\1/p" "$out")
    [ -n "$frame" ] || fail "the game's run never loaded $scene (no \"Frames out: $scene+1\" in $out)"
    file=$(printf '%s/frames/frame-%05d.png' "$folder" "$frame")
    [ -s "$file" ] || fail "the first frame of $scene ($file) was not written"
    if [ -n "$previous" ] && cmp -s "$previous" "$file"; then
      fail "the first frame of $scene ($file) equals the first frame of $previous_scene ($previous)"
    fi
    previous=$file
    previous_scene=$scene
  done
  # The relative folders are the working folder's, never the data's.
  local stray
  stray=$(find "$game/Data" -mindepth 1 -type d ! -path "$game/Data/Managed" ! -path "$game/Data/Managed/*" | head -n 1)
  [ -z "$stray" ] || fail "the game's run left the folder $stray inside its data"
}

# The recorded requests' bodies, per path in arrival order: "<path> <sha256>".
request_bodies() {
  local file
  for file in "$1"/requests/*.txt; do
    printf '%s %s\n' "$(head -n 1 "$file" | cut -d' ' -f2)" "$(sed '1,/^$/d' "$file" | sha256sum | cut -d' ' -f1)"
  done | sort -s -k1,1
}

game_folder=$release/main-job/game
play_game "$game_folder"
check_game "$game_folder"
first_seconds=$game_seconds
repeat_note=
if [ "${KORVA_CHECK_REPEAT:-0}" = 1 ]; then
  again=$release/main-job/game-again
  play_game "$again"
  check_game "$again"
  (cd "$game_folder/frames" && ls) >"$release/main-job/frames-1.txt"
  (cd "$again/frames" && ls) >"$release/main-job/frames-2.txt"
  cmp -s "$release/main-job/frames-1.txt" "$release/main-job/frames-2.txt" || fail "the second run wrote other frames than the first"
  for file in "$game_folder/frames"/*.png; do
    cmp -s "$file" "$again/frames/$(basename "$file")" || fail "the second run's $(basename "$file") differs from the first's"
  done
  cmp -s "$game_folder/game.wav" "$again/game.wav" || fail "the second run's sound differs from the first's"
  cmp -s "$game_folder/documents/progress.dat" "$again/documents/progress.dat" || fail "the second run's save file differs from the first's"
  [ "$(request_bodies "$game_folder")" = "$(request_bodies "$again")" ] ||
    fail "the second run's recorded request bodies differ from the first's ($game_folder/requests, $again/requests)"
  repeat_note=" A second run ($again) gave the same frames, sound, save file and request bodies."
fi

grep -E "^(Ran [0-9]+ frames|Frame time:|The OpenGL ES graphics device presented)" "$game_folder/player.out"
echo "Ran the sample game for $frames frames loose ($(pwd)/$loose) and packed (sample-packed) on the null graphics device and for $gles_frames frames on the OpenGL ES device (frames in $frames_out)."
echo "Played the whole game from the title to $last_scene in $first_seconds s: frames in $(pwd)/$game_folder/frames, the sound in $(pwd)/$game_folder/game.wav, the save in $(pwd)/$game_folder/documents/progress.dat, the recorded requests in $(pwd)/$game_folder/requests.$repeat_note"
