#!/usr/bin/env bash
# The main job: builds what it runs and nothing else (target korva_main_job: the
# player, the tools it calls, the sample data and the game's data) in the
# optimised configuration, runs the headless player on the sample game loose
# and packed and on the game's title scene, and extracts the packed archive
# again. The title's run posts its cloud events to korva-loopback-server.
# Every check follows the sample's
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
# The game: its 58 scenes written from Content/Game by korva-levels scenes and
# built by korva-data with the Game program's metadata, which the shipped
# player links (both build steps of korva_main_job). The title scene runs with
# documents and preferences folders of its own; GameProgress keeps its root
# across loads, so that root leaves the scene's list.
game=$release/tools/LevelTool/game
game_description=$release/tools/LevelTool/game-scenes.txt
game_frames=600
# The whole listing first: cut short by head, the tool would get SIGPIPE.
game_scenes=$("$data" scenes "$game_description") || fail "korva-data scenes $game_description exited non-zero"
title_line=$(head -n 1 <<<"$game_scenes")
title=$(sed -n "s/^Scene 0 '\(.*\)' (level0): .*/\1/p" <<<"$title_line")
title_roots=$(sed -n 's/.*, \([0-9][0-9]*\) root game objects$/\1/p' <<<"$title_line")
[ -n "$title" ] && [ -n "$title_roots" ] || fail "korva-data scenes $game_description named no first scene (it printed '$title_line')"
title_roots=$((title_roots - 1))
game_folders=$release/main-job/game
rm -rf "$game_folders"
mkdir -p "$game_folders/documents" "$game_folders/preferences"
game_frame=$game_folders/frames/$(printf 'frame-%05d.png' "$game_frames")
# The title's cloud services talk to the loopback server, which records each
# request as a file; its configuration closes a session's container after a
# second, so the title's events are posted during the run. The game has no
# cloud project and a product identifier of zeros.
cloud_log=$game_folders/cloud-requests
mkdir -p "$cloud_log"
printf '%s\n' '{"connect":{"session":{"grouping":{"max_timeout_in_sec":1}}}}' >"$game_folders/cloud-config.json"
cloud_key=local.00000000000000000000000000000000
"$release/tools/LoopbackServer/korva-loopback-server" --key "$cloud_key" --config "$game_folders/cloud-config.json" \
  --log "$cloud_log" --seconds 600 >"$game_folders/cloud-server.out" 2>&1 &
cloud_server=$!
trap 'kill "$cloud_server" 2>/dev/null || true' EXIT
cloud_port=
for _ in $(seq 100); do
  cloud_port=$(sed -n 's/^Listening on 127[.]0[.]0[.]1:\([0-9][0-9]*\)$/\1/p' "$game_folders/cloud-server.out")
  [ -n "$cloud_port" ] && break
  sleep 0.1
done
[ -n "$cloud_port" ] || fail "korva-loopback-server did not start ($(cat "$game_folders/cloud-server.out"))"
echo "== korva-player --bundle $game --frames $game_frames --frames-out $game_folders/frames --frames-out-at $game_frames --cloud-url http://127.0.0.1:$cloud_port"
status=0
output=$(KORVA_DOCUMENTS_PATH="$game_folders/documents" KORVA_PREFERENCES_PATH="$game_folders/preferences" \
  "$player" --bundle "$game" --frames "$game_frames" --audio-out "$game_folders/title.wav" \
  --frames-out "$game_folders/frames" --frames-out-at "$game_frames" --cloud-url "http://127.0.0.1:$cloud_port" 2>&1) || status=$?
grep -v '^ GL_' <<<"$output" || true
[ "$status" = 0 ] || fail "korva-player on the game ($game) exited $status, not 0"
kill "$cloud_server" 2>/dev/null || true
wait "$cloud_server" 2>/dev/null || true
trap - EXIT
# One configuration GET, and events POSTs holding the start and the title's
# scene event.
gets=$(grep -lx "GET /$cloud_key.json" "$cloud_log"/*.txt 2>/dev/null | wc -l)
[ "$gets" = 1 ] || fail "the game's run made $gets configuration requests (GET /$cloud_key.json), not 1 (requests in $cloud_log)"
posts=$(grep -lx 'POST /v1/events' "$cloud_log"/*.txt 2>/dev/null || true)
[ -n "$posts" ] || fail "the game's run posted no events to /v1/events (requests in $cloud_log)"
grep -q '"type":"appStart"' $posts || fail "the game's events (in $cloud_log) hold no \"appStart\""
grep -q '"name":"korva.sceneLoad","custom_params":{"level_name":"Title"' $posts ||
  fail "the game's events (in $cloud_log) hold no \"korva.sceneLoad\" with \"level_name\" \"Title\""
ran="Ran $game_frames frames; active scene '$title' (build index 0), $title_roots root game objects"
grep -qxF "$ran" <<<"$output" || fail "korva-player on the game did not print \"$ran\" (its title scene)"
# The relative folders above are the working folder's, never the data's.
stray=$(find "$game/Data" -mindepth 1 -type d ! -path "$game/Data/Managed" ! -path "$game/Data/Managed/*" | head -n 1)
[ -z "$stray" ] || fail "the game's run left the folder $stray inside its data"
# The title's last frame shows the scene: more than the clear colour.
[ -s "$game_frame" ] || fail "the game's run wrote no last frame at $game_frame"
colours=$(python3 - "$game_frame" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
pos, chunks = 8, {}
width = height = 0
idat = b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
for y in range(height):
    kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        a = line[x - 4] if x >= 4 else 0
        b = previous[x]
        c = previous[x - 4] if x >= 4 else 0
        if kind == 1: line[x] = (line[x] + a) & 255
        elif kind == 2: line[x] = (line[x] + b) & 255
        elif kind == 3: line[x] = (line[x] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(bytes(line))
    previous = line
print(len({row[i:i + 4] for row in rows for i in range(0, stride, 4)}))
PY
) || fail "cannot read the game's last frame $game_frame"
[ "$colours" -gt 1 ] || fail "the game's last frame $game_frame holds only the clear colour"

# The title's intro plays its sounds: the WAV holds samples that are not zero.
[ -s "$game_folders/title.wav" ] || fail "the game's run wrote no WAV at $game_folders/title.wav"
sounding=$(tail -c +45 "$game_folders/title.wav" | tr -d '\000' | wc -c)
[ "$sounding" -gt 0 ] || fail "the game's title WAV ($game_folders/title.wav) holds only silence"

echo "Ran the sample game for $frames frames loose ($(pwd)/$loose) and packed (sample-packed) on the null graphics device, for $gles_frames frames on the OpenGL ES device (frames in $frames_out), and the game's title scene for $game_frames frames ($(pwd)/$game; its last frame in $game_frame)."
