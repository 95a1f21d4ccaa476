#!/usr/bin/env bash
# Long fuzz campaign: every reader's libFuzzer target in parallel for MINUTES each.
# Usage: scripts/fuzz_campaign.sh MINUTES [TARGET...]   (not part of CI)
#
# Seeds: fuzz/corpus/<reader>, the public GIFs beside the clone (gif), and the
# data pack's own files (tables, camera flights, meshes with their row byte).
# The corpus each target grows is kept from run to run in the campaign
# directory, outside the repository:
#   VEXIL_FUZZ_CAMPAIGN  campaign directory     (default build-fuzz-campaign)
#   VEXIL_FUZZ_BUILD     clang fuzz build tree  (default <campaign>/build)
#   VEXIL_PACK           data pack for seeds    (default build/data, if there)
#   VEXIL_TESTDATA       public test files      (default ../shared/testdata)
#   VEXIL_FUZZ_TIMEOUT   seconds one input may take (default 25)
# A crash does not end a target's time: the input is kept in
# <campaign>/artifacts/<target>/ and the target starts again from its corpus.
# The figures per target (executions, crashes, inputs over the time limit or
# the memory limit, corpus size) are printed at the end and kept in
# <campaign>/summary.txt. Exit status 1 when anything crashed or hung.
set -uo pipefail

minutes="${1:-}"
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: scripts/fuzz_campaign.sh MINUTES [TARGET...]" >&2
  exit 2
fi
shift

root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup_dev.sh"
campaign="${VEXIL_FUZZ_CAMPAIGN:-$root/build-fuzz-campaign}"
build="${VEXIL_FUZZ_BUILD:-$campaign/build}"
pack="${VEXIL_PACK:-$root/build/data}"
testdata="${VEXIL_TESTDATA:-$root/../shared/testdata}"
timeout="${VEXIL_FUZZ_TIMEOUT:-25}"
if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=(fuzz_gif fuzz_table fuzz_mesh fuzz_camera fuzz_mesh_render)
fi

mkdir -p "$campaign"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXIL_FUZZ=ON -DVEXIL_TESTS=OFF -DVEXIL_BENCHMARKS=OFF >"$campaign/configure.log" 2>&1 ||
  { echo "fuzz_campaign: configure failed, see $campaign/configure.log" >&2; exit 2; }
cmake --build "$build" --target "${targets[@]}" -j4 >"$campaign/build.log" 2>&1 ||
  { echo "fuzz_campaign: build failed, see $campaign/build.log" >&2; exit 2; }

# The row byte the mesh and camera targets read first, by the pack's file names.
mesh_rows=(vexil00 spike star prince brain starpth 3dball radio puzzle dual amorph house whirl)
camera_rows=(vexil00 prince radio house)

# seed_with_row DIR ROW FILE: FILE prefixed by the byte ROW.
seed_with_row() {
  local dir="$1" row="$2" file="$3"
  { printf "\\x$(printf %02x "$row")"; cat "$file"; } >"$dir/pack_$(basename "$file")"
}

# seed_rows DIR EXT NAME...: each pack file NAME.EXT (any case) behind its row byte.
seed_rows() {
  local dir="$1" ext="$2" i f base
  shift 2
  local rows=("$@")
  for i in "${!rows[@]}"; do
    for f in "$pack/meshes/"*; do
      [ -f "$f" ] || continue
      base="${f##*/}"
      [ "${base,,}" = "${rows[$i]}$ext" ] && seed_with_row "$dir" "$i" "$f"
    done
  done
  true
}

make_seeds() {
  local target="$1" dir="$2" reader
  reader="${target#fuzz_}"
  [ "$reader" = mesh_render ] && reader=mesh
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$root/fuzz/corpus/$reader/"* "$dir/" 2>/dev/null
  case "$reader" in
    gif)
      if [ -d "$testdata/gif" ]; then
        find "$testdata/gif" -type f -iname '*.gif' | while read -r f; do
          cp "$f" "$dir/public_$(echo "$f" | md5sum | cut -c1-8)_$(basename "$f")"
        done
      fi
      [ -d "$pack/images" ] && cp "$pack/images/"*.gif "$dir/" 2>/dev/null
      ;;
    table)
      [ -d "$pack/chunks" ] && cp "$pack/chunks/"*.tbl "$dir/" 2>/dev/null
      ;;
    mesh) seed_rows "$dir" .qvr "${mesh_rows[@]}" ;;
    camera) seed_rows "$dir" .vue "${camera_rows[@]}" ;;
  esac
  true
}

# run_target TARGET: fuzzes until its time is used, restarting after each crash.
run_target() {
  local target="$1"
  local corpus="$campaign/corpus/$target" seeds="$campaign/seeds/$target"
  local artifacts="$campaign/artifacts/$target" logs="$campaign/logs/$target"
  rm -rf "$logs"  # the logs of this run only; corpus and crash inputs are kept
  mkdir -p "$corpus" "$artifacts" "$logs"
  make_seeds "$target" "$seeds"
  local end=$(($(date +%s) + minutes * 60)) round=0 execs=0 crashes=0 slow=0
  while :; do
    local left=$((end - $(date +%s)))
    [ "$left" -ge 5 ] || break
    # An input that crashes at once would otherwise restart the target forever.
    [ "$round" -lt 50 ] || break
    round=$((round + 1))
    local log="$logs/round$round.log"
    # New inputs go to the first directory, the kept corpus; seeds are read only.
    "$build/fuzz/$target" -max_total_time="$left" -timeout="$timeout" -rss_limit_mb=2048 \
      -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus" "$seeds" >"$log" 2>&1
    local rc=$?
    local n
    n=$(grep -E '^stat::number_of_executed_units:' "$log" | tail -n 1 | awk '{print $2}')
    if [ -z "$n" ]; then
      n=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
    fi
    execs=$((execs + ${n:-0}))
    if [ "$rc" -ne 0 ]; then
      local kind=crash
      if grep -qE 'ERROR: libFuzzer: (timeout|out-of-memory)' "$log"; then
        kind=slow
        slow=$((slow + 1))
      else
        crashes=$((crashes + 1))
      fi
      echo "fuzz_campaign: $target $kind in round $round, log $log" >&2
      grep -m1 -E 'ERROR: |runtime error|deadly signal' "$log" >&2
      grep -m1 -E 'Test unit written' "$log" >&2
    fi
  done
  local files bytes
  files=$(find "$corpus" -type f | wc -l)
  bytes=$(du -sb "$corpus" | awk '{print $1}')
  printf '%-18s %4d min %14d execs %3d crashes %3d over limits %6d corpus files %10d corpus bytes\n' \
    "$target" "$minutes" "$execs" "$crashes" "$slow" "$files" "$bytes" >"$campaign/result_$target.txt"
}

echo "fuzz_campaign: ${targets[*]} for $minutes min each, in parallel; results in $campaign" >&2
pids=()
for target in "${targets[@]}"; do
  run_target "$target" &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid"; done

{
  echo "fuzz campaign $(date -u +%Y-%m-%dT%H:%MZ), $minutes min per target"
  for target in "${targets[@]}"; do cat "$campaign/result_$target.txt"; done
} | tee "$campaign/summary.txt"
if grep -qE ' [1-9][0-9]* (crashes|over limits)' "$campaign/summary.txt"; then exit 1; fi
exit 0
