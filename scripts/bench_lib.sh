# What the benchmark scripts share; sourced, not run. Needs BUILD_DIR.
# Unless SKIP_BUILD=1, first the Release build of BUILD_TARGETS in BUILD_DIR (every target when it
# is empty), with JOBS jobs.
if [ "${SKIP_BUILD:-0}" != 1 ]; then
  bash scripts/setup.sh
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
  # shellcheck disable=SC2086  # the targets are words
  cmake --build "$BUILD_DIR" ${BUILD_TARGETS:+--target $BUILD_TARGETS} -j"${JOBS:-4}" >/dev/null
fi
vexil=("$BUILD_DIR/vexil" -data "$BUILD_DIR/data")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
calc() { awk "BEGIN { print $1 }"; }
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N); calc "$t1 - $t0"; }

# The show's length: one trace line per tick.
"${vexil[@]}" -headless -trace "$work/trace.jsonl" >/dev/null
ticks=$(wc -l <"$work/trace.jsonl")
show=$(calc "$ticks * 17045 / 1193182")
