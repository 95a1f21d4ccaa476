#!/usr/bin/env bash
# Builds everything and runs every test: first the Release build in build/
# ($BUILD_DIR), then the AddressSanitizer + UndefinedBehaviorSanitizer build
# in build-asan/ ($ASAN_BUILD_DIR). Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-$(nproc)}"
bash scripts/setup_dev.sh || exit 1

status=0
run_suite() {
  local dir="$1"
  shift
  echo "test: configuring and building $dir" >&2
  cmake -S . -B "$dir" "$@" >/dev/null || return 1
  cmake --build "$dir" -j"$JOBS" || return 1
  echo "test: running the tests of $dir" >&2
  (cd "$dir" && ctest --output-on-failure -j8) || return 1
}

run_suite "${BUILD_DIR:-build}" -DCMAKE_BUILD_TYPE=Release || status=1
run_suite "${ASAN_BUILD_DIR:-build-asan}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXIL_SANITIZE=ON || status=1

if [ "$status" -ne 0 ]; then
  echo "test: FAILED" >&2
else
  echo "test: all passed" >&2
fi
exit "$status"
