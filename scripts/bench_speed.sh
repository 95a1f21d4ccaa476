#!/usr/bin/env bash
# The speed figures in one run:
#   - the whole show headless on one core, as a multiple of real time;
#   - the jump to each scene (-scene N, stopped once scene N-1 has run:
#     start-up and fast-forward), without saved scene states (a cache
#     emptied before each run) and with them (a cache a whole run warmed);
#   - the review run against the headless run (n/a without build/vexil-review);
#   - the suite's CPU-seconds (ctest of $BUILD_DIR, and of $ASAN_BUILD_DIR
#     when it is built), children included.
# Environment: BUILD_DIR (build), ASAN_BUILD_DIR (build-asan), CORE (0),
# RUNS (3, best of), TIMING (cpu, or wall), SUITE=0 to leave out the suite, SKIP_BUILD=1 when the
# build is already made. The suite runs on the cores this script may use
# (taskset -c 0,1 bash scripts/bench_speed.sh measures a two-core machine).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
ASAN_BUILD_DIR="${ASAN_BUILD_DIR:-build-asan}"
JOBS="${JOBS:-4}"
CORE="${CORE:-0}"
RUNS="${RUNS:-3}"
BUILD_TARGETS=""  # everything: the suite runs too

source scripts/bench_lib.sh

# Best of RUNS times of a command pinned to CORE: its CPU time (user and
# system), which a shared machine disturbs less than the wall clock; pinned
# to one core, that is its wall time on an idle one. TIMING=wall takes the
# wall clock instead.
run_time() {
  if [ "${TIMING:-cpu}" = wall ]; then
    seconds "$@"
  else
    /usr/bin/time -f "%U %S" -o "$work/run-time" "$@" >/dev/null 2>&1 || true
    awk 'END { print $1 + $2 }' "$work/run-time"
  fi
}
best_of() {
  local best="" t
  for _ in $(seq "$RUNS"); do
    # FRESH_CACHE: a cache directory emptied before every run, so that no
    # run finds what the one before it saved.
    if [ -n "${FRESH_CACHE:-}" ]; then rm -rf "$FRESH_CACHE" && mkdir -p "$FRESH_CACHE"; fi
    t=$(run_time taskset -c "$CORE" "$@")
    if [ -z "$best" ] || [ "$(calc "$t < $best")" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

# The user and system seconds of a command and of every child it waited for.
# GNU time puts a line before them when the command fails; the figures are the last line.
cpu_seconds() {
  /usr/bin/time -f "%U %S" -o "$work/time" "$@" >/dev/null 2>&1 || true
  awk 'END { print $1 + $2 }' "$work/time"
}

# The headless runs leave every scene's saved state in a cache of their own.
cache="$work/states"
mkdir -p "$cache"
headless=$(XDG_CACHE_HOME="$cache" best_of "${vexil[@]}" -headless)
printf 'show: %d ticks, %.1f s\n' "$ticks" "$show"
printf 'headless on core %s, best of %d: %.2f s, %.1f x real time\n' "$CORE" "$RUNS" "$headless" \
  "$(calc "$show / $headless")"

# Saved scene states live in the cache directory ($XDG_CACHE_HOME/vexil).
# The jumps without them use an empty cache of their own; the jumps with
# them use another, warmed first by one whole headless run (which leaves the
# states of every scene it passes, in a build that keeps them; until then
# both columns time the same fast-forward).
mkdir -p "$work/empty-cache" "$work/warm-cache"
XDG_CACHE_HOME="$work/warm-cache" "${vexil[@]}" -headless >/dev/null 2>&1 || true
states=$(find "$work/warm-cache" -type f | wc -l)
printf '\njump to scene N (start-up, then scenes 1 to N-1 unseen), best of %d on core %s;\n' "$RUNS" "$CORE"
printf 'the warming run left %d saved state file(s):\n' "$states"
printf '%6s %14s %14s\n' scene "without (s)" "with saved (s)"
for n in $(seq 1 14); do
  without=$(VEXIL_STATE_CACHE=off FRESH_CACHE="$work/empty-cache" XDG_CACHE_HOME="$work/empty-cache" best_of "${vexil[@]}" \
    -headless -scene "$n" -stop-after-scene "$((n - 1))")
  saved=$(XDG_CACHE_HOME="$work/warm-cache" best_of "${vexil[@]}" -headless -scene "$n" \
    -stop-after-scene "$((n - 1))")
  printf '%6d %14.3f %14.3f\n' "$n" "$without" "$saved"
done

printf '\n'
if [ -x "$BUILD_DIR/vexil-review" ]; then
  # The review writes its report and timeline where it runs: in $work.
  build_abs=$(realpath "$BUILD_DIR")
  review=$(cd "$work" && best_of "$build_abs/vexil-review" -data "$build_abs/data")
  printf 'review run: %.2f s, %.2f x the headless run\n' "$review" "$(calc "$review / $headless")"
else
  printf 'review run: n/a (no %s/vexil-review)\n' "$BUILD_DIR"
fi

if [ "${SUITE:-1}" != 0 ]; then
  jobs=$(nproc)
  for dir in "$BUILD_DIR" "$ASAN_BUILD_DIR"; do
    if [ ! -f "$dir/CTestTestfile.cmake" ]; then
      printf 'suite of %s: n/a (not built)\n' "$dir"
      continue
    fi
    t0=$(date +%s.%N)
    cpu=$(cd "$dir" && cpu_seconds ctest -j"$jobs")
    t1=$(date +%s.%N)
    printf 'suite of %s: %.0f CPU-seconds, %.0f s wall at ctest -j%s\n' "$dir" "$cpu" "$(calc "$t1 - $t0")" "$jobs"
  done
fi
