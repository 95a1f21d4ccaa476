#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each from its seed corpus.
# Usage: scripts/fuzz.sh SECONDS   (per target; fails when any target crashes)
# The build directory is build-fuzz unless VEXIL_FUZZ_BUILD names another.
# The targets run $JOBS at a time (the cores this script may run on, at
# most one per target; `taskset -c 0,1` makes it two), each for the full
# SECONDS on a core of its own, so more cores shorten the stage, not the runs.
set -euo pipefail

seconds="${1:-}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh SECONDS" >&2
  exit 2
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup_dev.sh"
build="${VEXIL_FUZZ_BUILD:-$root/build-fuzz}"
targets=(fuzz_gif fuzz_table fuzz_mesh fuzz_camera)
JOBS="${JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXIL_FUZZ=ON -DVEXIL_TESTS=OFF -DVEXIL_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j"$JOBS"

work="$(mktemp -d "${TMPDIR:-/tmp}/vexil-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One target's run; its verdict goes to $work/READER/status, its report to
# $work/READER/report, printed in the targets' order once all have run.
fuzz_one() {
  local target="$1" reader="${1#fuzz_}"
  local report="$work/$reader/report"
  # The seeds are copied so that the run's new inputs stay out of the repository.
  mkdir -p "$work/$reader/corpus" "$work/$reader/artifacts"
  cp "$root/fuzz/corpus/$reader/"* "$work/$reader/corpus/"
  echo "fuzz: $target for ${seconds}s" >"$report"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$reader/artifacts/" -print_final_stats=1 \
      "$work/$reader/corpus" >"$work/$reader/log" 2>&1; then
    {
      echo "fuzz: $target FAILED; last lines of its log:"
      tail -n 40 "$work/$reader/log"
      for crash in "$work/$reader/artifacts/"*; do
        [ -e "$crash" ] || continue
        mkdir -p "$build/fuzz-crashes"
        cp "$crash" "$build/fuzz-crashes/"
        echo "fuzz: input kept as $build/fuzz-crashes/$(basename "$crash")"
      done
    } >>"$report"
    echo 1 >"$work/$reader/status"
  else
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$work/$reader/log" | tail -n 1 >>"$report" || true
    echo 0 >"$work/$reader/status"
  fi
}

running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$JOBS" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$target" &
  running=$((running + 1))
done
wait

status=0
for target in "${targets[@]}"; do
  reader="${target#fuzz_}"
  cat "$work/$reader/report" >&2
  [ "$(cat "$work/$reader/status" 2>/dev/null)" = 0 ] || status=1
done
exit $status
