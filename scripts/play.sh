#!/usr/bin/env bash
# Builds the show and its data pack (Release, in build/ or $BUILD_DIR) and plays it; arguments go to the show.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-$(nproc)}"
BUILD_DIR="${BUILD_DIR:-build}"
bash scripts/setup.sh
# A dry run of the set-up lists what it would install, and stops here.
if [ "${VEXIL_SETUP_DRY_RUN:-0}" != 0 ]; then exit 0; fi
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target vexil data_pack -j"$JOBS"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if command -v ffmpeg >/dev/null 2>&1; then
    # A recording never replaces one: the first of vexil.mp4, vexil-2.mp4, ... not taken.
    out=vexil.mp4
    n=1
    while [ -e "$out" ] || [ -L "$out" ]; do
      n=$((n + 1))
      out="vexil-$n.mp4"
    done
    echo "play: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the show is recorded to $out instead (picture and sound)" >&2
    exec "$BUILD_DIR/vexil" -data "$BUILD_DIR/data" -record "$out" "$@"
  fi
  echo "play: no display and no ffmpeg, so the show runs headless: no window, no sound" >&2
  exec "$BUILD_DIR/vexil" -data "$BUILD_DIR/data" -headless "$@"
fi
exec "$BUILD_DIR/vexil" -data "$BUILD_DIR/data" "$@"
