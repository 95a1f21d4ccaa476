#!/usr/bin/env bash
# The review of the whole show against the headless run alone, on one core (target: at most 2 x).
# Prints both times (best of RUNS, default 3, pinned to core CORE, default 0) and their ratio; then
# checks that -safe leaves the trace byte for byte as it is, and that the review of what -safe presents
# passes every second. Set SKIP_BUILD=1 when the build is already made.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-4}"
CORE="${CORE:-0}"
RUNS="${RUNS:-3}"
BUILD_TARGETS="vexil vexil-review data_pack"

source scripts/bench_lib.sh

review=("$BUILD_DIR/vexil-review" -data "$BUILD_DIR/data" -out "$work")
best_headless=""
best_review=""
# The two runs take turns, so a swing of the machine's speed falls on both.
for _ in $(seq "$RUNS"); do
  t=$(seconds taskset -c "$CORE" "${vexil[@]}" -headless)
  if [ -z "$best_headless" ] || [ "$(calc "$t < $best_headless")" = 1 ]; then best_headless=$t; fi
  t=$(seconds taskset -c "$CORE" "${review[@]}")
  if [ -z "$best_review" ] || [ "$(calc "$t < $best_review")" = 1 ]; then best_review=$t; fi
done

printf 'show: %d ticks, %.1f s\n' "$ticks" "$show"
printf 'headless on core %s, best of %d: %.2f s\n' "$CORE" "$RUNS" "$best_headless"
printf 'review on core %s, best of %d: %.2f s\n' "$CORE" "$RUNS" "$best_review"
printf 'review / headless: %.2f (target at most 2)\n' "$(calc "$best_review / $best_headless")"

"${vexil[@]}" -headless -safe -trace "$work/trace-safe.jsonl" >/dev/null
if cmp -s "$work/trace.jsonl" "$work/trace-safe.jsonl"; then
  echo "trace under -safe: byte-identical to the trace without it"
else
  echo "trace under -safe: DIFFERS from the trace without it"
fi
if "${review[@]}" -safe -max-flashes 3 -max-red-flashes 3 >/dev/null 2>&1; then
  echo "review of what -safe presents: every second within 3 general and 3 red flashes"
else
  echo "review of what -safe presents: some second over 3 flashes (see $work/report.md)"
fi
