#!/usr/bin/env bash
# Builds the show as a web page into build-web/ (or $WEB_BUILD_DIR): the data pack and the show's
# native trace come from the native build in build/ (or $BUILD_DIR), the page from emscripten.
#   bash scripts/web.sh          build, and list the page's files and their total size
#   bash scripts/web.sh test     build, then run the browser test (headless chromium)
#   bash scripts/web.sh serve    build, then serve the page on http://127.0.0.1:8000/
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-6}"
BUILD_DIR="${BUILD_DIR:-build}"
WEB_BUILD_DIR="${WEB_BUILD_DIR:-build-web}"
bash scripts/setup.sh
bash scripts/web_setup.sh

cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD_DIR" --target vexil data_pack -j"$JOBS"

# Debian's emscripten runs its JavaScript optimizer with Debian's acorn.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
emcmake cmake -S web -B "$WEB_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
  -DVEXIL_DATA_DIR="$PWD/$BUILD_DIR/data" >/dev/null
cmake --build "$WEB_BUILD_DIR" -j"$JOBS"

page_files=(index.html vexil-page.js vexil-page.css vexil.js vexil.wasm vexil.data
            chiptune3/chiptune3.js chiptune3/chiptune3.worklet.js chiptune3/libopenmpt.worklet.js chiptune3/LICENSE)
total=0
for f in "${page_files[@]}"; do
  size=$(stat -c %s "$WEB_BUILD_DIR/$f")
  total=$((total + size))
  printf 'web: %9d  %s\n' "$size" "$WEB_BUILD_DIR/$f"
done
printf 'web: %9d  in all (%s files)\n' "$total" "${#page_files[@]}"

case "${1:-}" in
  test)
    # The native trace the page's test mode must match, tick for tick.
    "$BUILD_DIR/vexil" -headless -data "$BUILD_DIR/data" -trace "$WEB_BUILD_DIR/native_trace.jsonl" >/dev/null
    timeout 300 node web/test/browser_test.mjs "$WEB_BUILD_DIR" "$WEB_BUILD_DIR/native_trace.jsonl"
    ;;
  serve)
    echo "web: serving $WEB_BUILD_DIR on http://127.0.0.1:8000/ (Ctrl+C ends it)"
    exec node web/test/serve.mjs "$WEB_BUILD_DIR" 8000
    ;;
esac
