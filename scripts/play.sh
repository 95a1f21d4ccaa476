#!/usr/bin/env bash
# Builds the show and its data pack (Release, in build/) and plays it; arguments go to the show.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-$(nproc)}"
bash scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target vexil data_pack -j"$JOBS"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display (DISPLAY and WAYLAND_DISPLAY are unset), so the show runs headless: no window, no sound" >&2
  exec build/vexil -data build/data -headless "$@"
fi
exec build/vexil -data build/data "$@"
