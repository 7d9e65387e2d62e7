#!/usr/bin/env bash
# Runs the controls benchmark under Wine (100,000 progress steps with their message pump,
# the status bar shown) and, in the same minute, times the per-file cost of a native
# `find DIR -printf '%s\n'` over 10,000 files, and prints both per-item times.
# Usage: bench/controls/run-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
files=${PHX_BENCH_FILES:-/tmp/phxbench-10000files}
if [ ! -f "$files/f09999" ]; then
  mkdir -p "$files"
  (cd "$files" && seq -f 'f%05g' 0 9999 | xargs touch)
fi
results=$(mktemp)
# The benchmark opens windows: without a display, a virtual one.
. "$root/tools/virtual-display.sh"
trap 'WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null; suite_stop_virtual_display' EXIT
suite_virtual_display 301 330
"$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/controls_bench.exe" \
  --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" --benchmark_out_format=json "$@"
find "$files" -printf '%s\n' >/dev/null  # warm the cache
start=$(date +%s%N)
for i in 1 2 3 4 5; do find "$files" -printf '%s\n' >/dev/null; done
end=$(date +%s%N)
python3 - "$results" "$(( (end - start) / 5 ))" <<'PY'
import json, sys
runs = {b['name']: b for b in json.load(open(sys.argv[1]))['benchmarks']}
step = runs['BM_ProgressStep/iterations:3']
ms = step['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[step['time_unit']]
per_step_us = ms * 1000 / 100000
per_file_us = int(sys.argv[2]) / 1000 / 10000
print(f"Progress::Step with its pump: {per_step_us:.2f} us per step (100,000 steps, {ms:.0f} ms)")
print(f"find -printf over 10,000 files: {per_file_us:.2f} us per file")
print(f"ratio step / file: {per_step_us / per_file_us:.1f}")
PY
rm -f "$results"
