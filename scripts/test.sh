#!/usr/bin/env bash
# Builds everything and runs every test: first the Release build in build/
# ($BUILD_DIR), then the AddressSanitizer + UndefinedBehaviorSanitizer build
# in build-asan/ ($ASAN_BUILD_DIR), without the benchmarks (the Release
# build compiles them; under the sanitizers nothing runs them). Exits
# non-zero when anything fails. Builds and tests use as many jobs as there
# are cores this script may run on ($JOBS; `taskset -c 0,1` makes it 2).
# The damaged-data matrix runs every case in the Release build and one case
# per way through the code under the sanitizers (VEXIL_FAULTS_ALL=1: all).
set -uo pipefail
cd "$(dirname "$0")/.."

JOBS="${JOBS:-$(nproc)}"
bash scripts/setup_dev.sh || exit 1

status=0
run_suite() {
  local dir="$1"
  shift
  local start=$SECONDS
  echo "test: configuring and building $dir" >&2
  cmake -S . -B "$dir" "$@" >/dev/null || return 1
  cmake --build "$dir" -j"$JOBS" || return 1
  echo "test: $dir built in $((SECONDS - start)) s; running its tests" >&2
  start=$SECONDS
  (cd "$dir" && ctest --output-on-failure -j"$JOBS") || return 1
  echo "test: the tests of $dir took $((SECONDS - start)) s" >&2
}

run_suite "${BUILD_DIR:-build}" -DCMAKE_BUILD_TYPE=Release -DVEXIL_WERROR=ON || status=1
# The sanitizer build keeps the line tables its reports need (-g1), not the
# full debug information, and leaves out the header check the Release build
# has made.
run_suite "${ASAN_BUILD_DIR:-build-asan}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXIL_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
  -DVEXIL_WERROR=ON -DVEXIL_BENCHMARKS=OFF -DVEXIL_HEADER_CHECK=OFF || status=1

if [ "$status" -ne 0 ]; then
  echo "test: FAILED" >&2
else
  echo "test: all passed" >&2
fi
exit "$status"
