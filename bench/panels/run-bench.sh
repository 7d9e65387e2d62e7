#!/usr/bin/env bash
# Times the quick viewer under Wine on a 4000 x 3000 JPEG (made here with ImageMagick),
# then vipsthumbnail --size 1024x768 natively on the same file, and prints both and the
# ratio.
# Usage: bench/panels/run-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
photo="$work/P0001.JPG"
convert -size 4000x3000 plasma:fractal -seed 7 -quality 92 -sampling-factor 2x2 "$photo"
results="$work/results.json"
# The benchmark opens windows: without a display, a virtual one.
. "$root/tools/virtual-display.sh"
trap 'rm -rf "$work"; WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null; suite_stop_virtual_display' EXIT
suite_virtual_display 331 360
PHX_BENCH_JPEG="Z:$(echo "$photo" | tr '/' '\\')" \
  "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/panels_bench.exe" \
  --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" --benchmark_out_format=json "$@"
python3 - "$results" "$photo" "$work" <<'PY'
import json, subprocess, sys, time
runs = {b['name'].split('/')[0]: b for b in json.load(open(sys.argv[1]))['benchmarks']}
b = runs['BM_QuickViewToFirstPaint']
ours = b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]
times = []
for i in range(10):
    start = time.perf_counter()
    subprocess.run(['vipsthumbnail', '--size', '1024x768', '-o', f"{sys.argv[3]}/t{i}.jpg", sys.argv[2]], check=True)
    times.append((time.perf_counter() - start) * 1000)
vips = sorted(times)[len(times) // 2]
print(f"4000x3000 JPEG: command 10042 to the first full-screen paint {ours:.0f} ms under Wine; "
      f"vipsthumbnail --size 1024x768 {vips:.0f} ms natively; ratio {ours / vips:.1f}")
PY
