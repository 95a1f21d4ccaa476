#!/usr/bin/env bash
# The trace and the review by scenes in parallel against one process, wall time on the cores this
# script may use (run it under taskset to choose them). Prints the median of RUNS (default 5) of
# each way with a warm cache of saved states, and their ratios; the parallel ways' output is
# checked against the sequential one's. JOBS (default: the cores) processes at a time. A cache of
# its own in a temporary folder, filled by the first (cold) pass, which is timed once. Set
# SKIP_BUILD=1 when the build is already made.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-$(nproc)}"
RUNS="${RUNS:-5}"
BUILD_TARGETS="vexil vexil-review data_pack"

source scripts/bench_lib.sh
export XDG_CACHE_HOME="$work/xdg"
export VEXIL_STATE_CACHE=on
mkdir -p "$work/seq" "$work/par"

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

trace_seq=("${vexil[@]}" -headless -trace "$work/seq.jsonl")
trace_par=(bash scripts/trace_parallel.sh -j "$JOBS" -data "$BUILD_DIR/data" -program "$BUILD_DIR/vexil" "$work/par.jsonl")
review_seq=("$BUILD_DIR/vexil-review" -data "$BUILD_DIR/data" -csv -out "$work/seq")
review_par=("$BUILD_DIR/vexil-review" -data "$BUILD_DIR/data" -csv -out "$work/par" -jobs "$JOBS")

# Cold: no states yet, so the parallel ways run once in one process, saving them.
cold_trace=$(seconds "${trace_par[@]}")
cold_review=$(seconds "${review_par[@]}")

: >"$work/t"
for _ in $(seq "$RUNS"); do
  # The ways take turns, so a swing of the machine's speed falls on all of them.
  printf '%s %s %s %s\n' "$(seconds "${trace_seq[@]}")" "$(seconds "${trace_par[@]}")" \
    "$(seconds "${review_seq[@]}")" "$(seconds "${review_par[@]}")" >>"$work/t"
done
col() { awk -v c="$1" '{ print $c }' "$work/t" | median; }
ts=$(col 1) tp=$(col 2) rs=$(col 3) rp=$(col 4)

printf 'show: %d ticks, %.1f s; %s processes at a time, median of %d runs\n' "$ticks" "$show" "$JOBS" "$RUNS"
printf 'trace, one run:            %.2f s\n' "$ts"
printf 'trace, by scenes (warm):   %.2f s  (%.2f x faster; cold first pass %.2f s)\n' "$tp" "$(calc "$ts / $tp")" "$cold_trace"
printf 'review, one process:       %.2f s\n' "$rs"
printf 'review, by scenes (warm):  %.2f s  (%.2f x faster; cold first pass %.2f s)\n' "$rp" "$(calc "$rs / $rp")" "$cold_review"
same=yes
cmp -s "$work/seq.jsonl" "$work/par.jsonl" || same=no
for f in report.md ticks.csv timeline.png; do cmp -s "$work/seq/$f" "$work/par/$f" || same=no; done
echo "outputs by scenes byte-identical to one process's: $same"
[ "$same" = yes ]
