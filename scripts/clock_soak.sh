#!/usr/bin/env bash
# The real-time clock over minutes: builds bench_clock_soak and runs it.
# Usage: scripts/clock_soak.sh [MINUTES]   (5 by default; not part of CI)
# Prints tick_count against 1193182 / 17045 x elapsed seconds; exits 1 when
# the count strays more than one tick from it. The build tree is build/
# unless VEXIL_BUILD names another.
set -euo pipefail

minutes="${1:-5}"
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: scripts/clock_soak.sh [MINUTES]" >&2
  exit 2
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/setup_dev.sh"
build="${VEXIL_BUILD:-$root/build}"

cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target bench_clock_soak -j4 >/dev/null
out="$(VEXIL_SOAK_SECONDS=$((minutes * 60)) "$build/bench/bench_clock_soak" 2>&1)"
echo "$out"
grep -q "within 1 tick" <<<"$out"
