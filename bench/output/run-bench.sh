#!/usr/bin/env bash
# Runs the HTML album benchmark under Wine over the benchmarks' 200 camera-sized photos and
# times vipsthumbnail (natively) making the same pictures (640 x 480) and thumbnails (96)
# in the same run, and prints the ratios.
# Usage: bench/output/run-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
photos=$("$root/bench/make-photos.sh")
winphotos="Z:$(echo "$photos" | tr '/' '\\')"
results=$(mktemp)
PHX_BENCH_PHOTOS="$winphotos" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/output_bench.exe" \
  --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" --benchmark_out_format=json "$@"
html_ms=$(python3 - "$results" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))['benchmarks'][0]
print(f"{b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]:.0f}")
PY
)
rm -f "$results"
out=$(mktemp -d)
time_ms() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  echo "($end - $start) * 1000 / 1" | bc
}
big_ms=$(time_ms vipsthumbnail "$photos"/*.JPG --size 640x480 -o "$out/img_%s.jpg[Q=85]")
small_ms=$(time_ms vipsthumbnail "$photos"/*.JPG --size 96 -o "$out/tn_%s.jpg[Q=85]")
rm -rf "$out"
vips_ms=$((big_ms + small_ms))
echo "HTML export, 200 photos (JPEG, 640 x 480 limit, thumbnails): $html_ms ms"
echo "vipsthumbnail --size 640x480: $big_ms ms; --size 96: $small_ms ms; together $vips_ms ms"
echo "ratio HTML export / vipsthumbnail: $(echo "scale=2; $html_ms / $vips_ms" | bc)"
