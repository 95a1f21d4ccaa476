#!/usr/bin/env bash
# Speed of the whole show: headless on one core as a multiple of real time; -record to MP4 at the
# default settings as a multiple of real time; and -record against ffmpeg alone encoding the same
# frames from raw files with the same settings (bench_capture), as a ratio.
# Targets: headless at least 100x; the show adds at most 10 % to the encoder; -record at least 1x.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-4}"
CORE="${CORE:-0}"
bash scripts/setup_dev.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target vexil data_pack bench_capture -j"$JOBS" >/dev/null

SKIP_BUILD=1 BUILD_DIR="$BUILD_DIR" CORE="$CORE" bash scripts/bench_headless.sh

SKIP_BUILD=1  # built above, with the capture benchmark
source scripts/bench_lib.sh

record=$(seconds "${vexil[@]}" -record "$work/show.mp4")
alone=$("$BUILD_DIR/bench/bench_capture" "$BUILD_DIR/data" 2>&1 | awk '/^encoder-alone/ {print $3}')

printf -- '-record show.mp4 at 960x720: %.1f s, %.2f x real time (target 1 x)\n' "$record" "$(calc "$show / $record")"
printf 'ffmpeg alone on the same frames from raw files: %.1f s\n' "$alone"
printf -- '-record against ffmpeg alone: %.3f, the show adds %.1f %% (target 10 %%)\n' \
  "$(calc "$record / $alone")" "$(calc "($record / $alone - 1) * 100")"
