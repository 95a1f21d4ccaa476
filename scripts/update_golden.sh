#!/usr/bin/env bash
# Regenerates tests/golden/ from the headless run of the data pack: show.txt (per scene: ticks, song,
# a digest of its trace lines; one chosen tick per scene), ticks.bin (every tick's 8-byte digest, so a
# failing run names its first changed tick) and a 320x200 PNG of each chosen tick.
# Run it on purpose only, when a change of the show is meant, and commit the result with the reason.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR="${BUILD_DIR:-build}"
JOBS="${JOBS:-4}"
bash scripts/setup_dev.sh
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target vexil data_pack test_golden_run -j"$JOBS"

VEXIL_UPDATE_GOLDEN=1 "$BUILD_DIR/tests/test_golden_run" --gtest_filter=ShowTrace.MatchesTheGoldenRun >/dev/null

# The chosen ticks as a person sees them: frame N of a recording is tick N of the trace.
frames="$(mktemp -d)"
trap 'rm -rf "$frames"' EXIT
"$BUILD_DIR/vexil" -data "$BUILD_DIR/data" -record "$frames/show/" -record-size 320x200 >/dev/null
rm -f tests/golden/*.png
grep '^tick ' tests/golden/show.txt | while read -r _ tick _ _ _ _ _ _ _ png; do
  cp "$frames/show/$(printf 'frame_%06d.png' "$tick")" "tests/golden/$png"
done
rev=$(git rev-parse --short HEAD 2>/dev/null || echo "an export")
dirty=$(git diff --quiet HEAD -- src tools 2>/dev/null || echo " with uncommitted changes")
echo "update_golden: tests/golden/ rewritten from $rev$dirty; look at the PNGs, then commit with the reason" >&2
