#!/usr/bin/env bash
# The whole show's -trace made by scenes in parallel from the saved scene
# states, byte for byte the trace of one headless run.
#
#   bash scripts/trace_parallel.sh [-j N] [-data DIR] [-program BIN] OUT
#
# Each scene K runs as `BIN -headless -data DIR -scene K -stop-after-scene K
# -trace PART`, N at a time (default: the cores this process may use), and
# the parts are joined in order into OUT. A restored run's lines carry the
# full run's tick numbers, so the join needs no renumbering. When the cache
# does not hold every scene's state for this build and pack yet, one
# sequential run makes the trace instead, and saves the states for the next.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
data="$root/build/data"
program="$root/build/vexil"
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    -j) jobs="$2"; shift 2 ;;
    -data) data="$2"; shift 2 ;;
    -program) program="$2"; shift 2 ;;
    -*) echo "trace_parallel: unknown option $1" >&2; exit 2 ;;
    *) out="$1"; shift ;;
  esac
done
if [ -z "$out" ] || ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: bash scripts/trace_parallel.sh [-j N] [-data DIR] [-program BIN] OUT" >&2
  exit 2
fi

sequential() {
  "$program" -headless -data "$data" -trace "$out" >/dev/null
}

# "scene K saved" or "scene K none", one line a scene. The first scene
# needs none: it starts where the start-up leaves every run.
listing="$("$program" -saved-states -data "$data")"
scenes="$(printf '%s\n' "$listing" | awk '$1 == "scene" { n = $2 } END { print n + 0 }')"
missing="$(printf '%s\n' "$listing" | awk '$1 == "scene" && $2 > 1 && $3 != "saved" { printf " %s", $2 }')"
if [ "$scenes" -lt 1 ]; then
  echo "trace_parallel: $program -saved-states listed no scenes" >&2
  exit 1
fi
if [ -n "$missing" ]; then
  echo "trace_parallel: this build and pack have no saved state yet of scenes$missing:" \
       "one sequential run makes the trace and saves them" >&2
  sequential
  exit
fi

parts="$(mktemp -d "${TMPDIR:-/tmp}/vexil-trace.XXXXXX")"
trap 'rm -rf "$parts"' EXIT
export program data parts
if ! seq 1 "$scenes" | xargs -P "$jobs" -I{} sh -c \
    'exec "$program" -headless -data "$data" -scene {} -stop-after-scene {} -trace "$parts/part-{}" >/dev/null'; then
  echo "trace_parallel: a scene's run failed: one sequential run makes the trace" >&2
  sequential
  exit
fi
for k in $(seq 1 "$scenes"); do cat "$parts/part-$k"; done >"$out"
echo "trace_parallel: scenes 1 to $scenes traced from their saved states, $jobs at a time" >&2
