#!/usr/bin/env bash
# Builds every fuzz entry with clang and libFuzzer over instrumented engine
# libraries (preset "fuzz"), writes each entry's seed corpus, then runs each entry
# for the given number of seconds (default 300) on its corpus, KORVA_FUZZ_JOBS
# entries at once (default 1), each pinned to one processor of those the script
# may use (`taskset -c 8-13` before it picks them). Not part of CI, which replays
# the corpora under g++.
#
#   bash scripts/fuzz.sh [seconds] [entry-name ...]
#
# Per entry, build/fuzz/fuzz-runs/<entry>/ keeps the grown corpus, the log and any
# crash, timeout or leak input; the closing table gives executions, executions per second,
# coverage and the entry's instrumented edges. The exit status is non-zero when
# an entry found a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh clang

seconds=${1:-300}
shift || true
jobs=${KORVA_FUZZ_JOBS:-1}
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "fuzz.sh: KORVA_FUZZ_JOBS must be a positive number, not '$jobs'" >&2
  exit 2
fi
build=build/fuzz
runs=$build/fuzz-runs

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${KORVA_FUZZ_BUILD_JOBS:-$jobs}" --target korva_fuzzers

mapfile -t manifests < <(ls "$build"/fuzzers/*.txt)
selected=()
for manifest in "${manifests[@]}"; do
  name=$(sed -n 's/^name=//p' "$manifest")
  if [[ $# -eq 0 ]] || [[ " $* " == *" $name "* ]]; then
    selected+=("$manifest")
  fi
done
if [[ ${#selected[@]} -eq 0 ]]; then
  echo "no fuzz entries selected" >&2
  exit 1
fi

# The text readers' inputs are bounded: past a few KiB a text finds no new
# paths, only slower runs (the largest text seed is under 5 KiB; a longer one
# is cut to the bound).
text_bound() {
  case $1 in
    CoreLibraryTextFuzzer | CultureNameFuzzer | DataDescriptionFuzzer | GLSLSourceFuzzer | GlesCapsFuzzer | JsonReadFuzzer | \
      JsonScriptFieldsFuzzer | KeywordStringFuzzer | LevelGridFuzzer | MethodNameFuzzer | PlayerArgumentsFuzzer | RegexFuzzer | \
      RemoteConfigFuzzer | RemotePayloadFuzzer | StringsFileFuzzer | SymbolMapFuzzer | TarvicTextFuzzer | TextValuesFuzzer | TouchScriptFuzzer | \
      TvplayOptionsFuzzer | TypeNameFuzzer | UnicodeDataFuzzer | UnicodeFuzzer | UriFuzzer | UserDefaultsFuzzer | WrittenFilesListFuzzer)
      echo "-max_len=8192" ;;
  esac
}

# Seconds before a run counts as a hang. Starting the player on a whole data
# folder takes about half a second by itself, more on a loaded machine.
entry_timeout() {
  case $1 in
    PlayerStartFuzzer) echo 10 ;;
    # A dynamic font's atlas rebuild for a long text, or a sound played to its
    # end through the kit's mixer thread, takes over half a second alone under
    # the sanitizers, more on a loaded machine; so does a picture of some
    # hundred pixels a side decoded, converted and mipmapped.
    FontAssetFuzzer | SoundDecodeFuzzer | ImageFileFuzzer) echo 3 ;;
    *) echo 1 ;;
  esac
}

run_entry() {
  local manifest=$1 cpu=$2
  local name entry writer arguments seeds folder
  name=$(sed -n 's/^name=//p' "$manifest")
  entry=$(sed -n 's/^entry=//p' "$manifest")
  writer=$(sed -n 's/^seed_writer=//p' "$manifest")
  arguments=$(sed -n 's/^seed_arguments=//p' "$manifest")
  seeds=$(sed -n 's/^seeds=//p' "$manifest")
  folder=$runs/$name
  mkdir -p "$folder/corpus" "$folder/artifacts" "$seeds"
  # shellcheck disable=SC2086 # the arguments are words of our own manifest
  ASAN_OPTIONS=detect_leaks=0 "$writer" $arguments "$seeds" >"$folder/seeds.log" 2>&1
  # A crash, a timeout (over a second for most entries) or a leak ends the run with the input kept.
  set +e
  # shellcheck disable=SC2046 # the bound is one option or none
  ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    taskset -c "$cpu" "$entry" -max_total_time="$seconds" -timeout="$(entry_timeout "$name")" -rss_limit_mb=2048 -print_final_stats=1 $(text_bound "$name") \
    -artifact_prefix="$folder/artifacts/" "$folder/corpus" "$seeds" >"$folder/fuzz.log" 2>&1
  echo $? >"$folder/status"
  set -e
}

# The processors this script may run on; worker w takes every jobs-th entry
# from the w-th on, one after another, on processor w (modulo their count).
mapfile -t cpus < <(python3 -c 'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
echo "fuzzing ${#selected[@]} entries for ${seconds} s each, ${jobs} at once on processors ${cpus[*]}"
worker() {
  local w=$1 i
  for ((i = w; i < ${#selected[@]}; i += jobs)); do
    run_entry "${selected[$i]}" "${cpus[$((w % ${#cpus[@]}))]}"
  done
}
for ((w = 0; w < jobs; ++w)); do
  worker "$w" &
done
wait || true

failed=0
printf '%-28s %10s %10s %8s %8s %8s  %s\n' entry execs execs/s cov ft edges result
for manifest in "${selected[@]}"; do
  name=$(sed -n 's/^name=//p' "$manifest")
  folder=$runs/$name
  log=$folder/fuzz.log
  status=$(cat "$folder/status" 2>/dev/null || echo 1)
  edges=$(sed -n 's/^INFO: Loaded 1 modules *(\([0-9]*\) inline 8-bit counters.*/\1/p' "$log" | head -n 1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -n 1 || true)
  cov=$(sed -n 's/.*cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.*ft: \([0-9]*\).*/\1/p' <<<"$last")
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
  units=$(sed -n "s/^stat::number_of_executed_units: *//p" "$log")
  result=ok
  if [[ $status != 0 ]]; then
    result="FAULT (status $status, see $folder)"
    failed=1
  fi
  printf '%-28s %10s %10s %8s %8s %8s  %s\n' "$name" "${units:--}" "${execs:--}" "${cov:--}" "${ft:--}" "${edges:--}" "$result"
done
exit $failed
