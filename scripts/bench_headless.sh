#!/usr/bin/env bash
# Speed of the whole show headless on one core, as a multiple of real time (target: at least 100x).
# Prints the show's length and the best of RUNS runs (default 5) pinned to core CORE (default 0).
# Set SKIP_BUILD=1 when the build is already made.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-4}"
CORE="${CORE:-0}"
RUNS="${RUNS:-5}"
BUILD_TARGETS="vexil data_pack"

source scripts/bench_lib.sh

best=""
for _ in $(seq "$RUNS"); do
  t=$(seconds taskset -c "$CORE" "${vexil[@]}" -headless)
  if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then best=$t; fi
done

printf 'show: %d ticks, %.1f s\n' "$ticks" "$show"
printf 'headless on core %s, best of %d: %.2f s, %.1f x real time (target 100 x)\n' \
  "$CORE" "$RUNS" "$best" "$(calc "$show / $best")"
