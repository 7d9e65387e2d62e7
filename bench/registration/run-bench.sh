#!/usr/bin/env bash
# Makes 10 folders of 50 camera-sized photos (as bench/catalog/run-bench.sh makes its
# photos), registers them under Wine through the registration dialog's road and directly,
# and times vipsthumbnail (natively) making thumbnails of the albums' size from the same
# 500 files.
# Usage: bench/registration/run-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
photos=${PHX_BENCH_DIR:-/tmp/phxbench-photos}
tree=${PHX_BENCH_TREE_DIR:-/tmp/phxbench-tree}
# The catalog benchmark's script makes P0000.JPG (4000 x 3000 with a camera's Exif segment).
if [ ! -f "$photos/P0000.JPG" ]; then
  "$root/bench/catalog/run-bench.sh" "$build" --benchmark_filter=NONE >/dev/null
fi
for f in $(seq -w 0 9); do
  mkdir -p "$tree/F$f"
  for i in $(seq -w 0 49); do
    [ -f "$tree/F$f/P$i.JPG" ] || cp "$photos/P0000.JPG" "$tree/F$f/P$i.JPG"
  done
done
# The registration dialog's road opens windows: without a display, a virtual one.
. "$root/tools/virtual-display.sh"
trap 'WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null; suite_stop_virtual_display' EXIT
if [ -z "${DISPLAY:-}" ]; then
  suite_virtual_display 270 300
  # A Wine session of this prefix still open on another display cannot draw on this one.
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
fi
wintree="Z:$(echo "$tree" | tr '/' '\\')"
results=$(mktemp)
PHX_BENCH_TREE="$wintree" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/registration_bench.exe" \
  --benchmark_counters_tabular=true --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" \
  --benchmark_out_format=json "$@"
direct_ms=$(python3 - "$results" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
b = next((b for b in runs if b['name'].startswith('BM_DirectRegistration')), None)
print(f"{b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]:.0f}" if b else 0)
PY
)
rm -f "$results"
if command -v vipsthumbnail >/dev/null; then
  out=$(mktemp -d)
  start=$(date +%s.%N)
  vipsthumbnail "$tree"/F*/*.JPG --size 96 -o "$out/tn_%s.jpg"
  end=$(date +%s.%N)
  vips_ms=$(echo "($end - $start) * 1000 / 1" | bc)
  echo "vipsthumbnail, 500 photos, 96 px: $vips_ms ms"
  [ "$direct_ms" != 0 ] &&
    echo "registering 500 photos directly: $direct_ms ms; vipsthumbnail: $vips_ms ms; ratio $(echo "scale=2; $direct_ms / $vips_ms" | bc)"
  rm -rf "$out"
fi
