#!/usr/bin/env bash
# Runs the HTML album and conversion benchmarks under Wine over the benchmarks' 200
# camera-sized photos and times vipsthumbnail (natively) making the same pictures (640 x 480)
# and thumbnails (96) in the same run, and prints the ratios.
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
times=$(python3 - "$results" <<'PY'
import json, sys
scale = {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}
found = {b['name'].split('/')[0]: b for b in json.load(open(sys.argv[1]))['benchmarks']}
print(' '.join(f"{found[n]['real_time'] * scale[found[n]['time_unit']]:.0f}"
               for n in ('BM_HtmlExportOf200Photos', 'BM_ConversionOf200Photos')))
PY
)
read -r html_ms convert_ms <<<"$times"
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
echo "conversion to JPEG, 200 photos (640 x 480 limit, no ticks): $convert_ms ms"
echo "ratio conversion / vipsthumbnail --size 640x480: $(echo "scale=2; $convert_ms / $big_ms" | bc)"
