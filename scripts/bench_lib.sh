# What the benchmark scripts share; sourced, not run. Needs BUILD_DIR.
vexil=("$BUILD_DIR/vexil" -data "$BUILD_DIR/data")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
calc() { awk "BEGIN { print $1 }"; }
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N); calc "$t1 - $t0"; }

# The show's length: one trace line per tick.
"${vexil[@]}" -headless -trace "$work/trace.jsonl" >/dev/null
ticks=$(wc -l <"$work/trace.jsonl")
show=$(calc "$ticks * 17045 / 1193182")
