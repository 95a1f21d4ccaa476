#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each from its seed corpus.
# Usage: scripts/fuzz.sh SECONDS   (per target; fails on the first crash)
# The build directory is build-fuzz unless VEXIL_FUZZ_BUILD names another.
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

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVEXIL_FUZZ=ON -DVEXIL_TESTS=OFF -DVEXIL_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}" -j4

work="$(mktemp -d "${TMPDIR:-/tmp}/vexil-fuzz.XXXXXX")"
trap 'rm -rf "$work"' EXIT

status=0
for target in "${targets[@]}"; do
  reader="${target#fuzz_}"
  # The seeds are copied so that the run's new inputs stay out of the repository.
  mkdir -p "$work/$reader/corpus" "$work/$reader/artifacts"
  cp "$root/fuzz/corpus/$reader/"* "$work/$reader/corpus/"
  echo "fuzz: $target for ${seconds}s" >&2
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$work/$reader/artifacts/" -print_final_stats=1 \
      "$work/$reader/corpus" >"$work/$reader/log" 2>&1; then
    echo "fuzz: $target FAILED; last lines of its log:" >&2
    tail -n 40 "$work/$reader/log" >&2
    for crash in "$work/$reader/artifacts/"*; do
      [ -e "$crash" ] || continue
      mkdir -p "$build/fuzz-crashes"
      cp "$crash" "$build/fuzz-crashes/"
      echo "fuzz: input kept as $build/fuzz-crashes/$(basename "$crash")" >&2
    done
    status=1
  else
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$work/$reader/log" | tail -n 1 >&2 || true
  fi
done
exit $status
