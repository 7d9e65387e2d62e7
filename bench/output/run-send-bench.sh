#!/usr/bin/env bash
# Runs the send benchmark under Wine over 100 of the benchmarks' camera-sized photos and
# times vipsthumbnail (natively) making the same 640 x 480 pictures in the same run, and
# prints the ratio.
# Usage: bench/output/run-send-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
photos=$("$root/bench/make-photos.sh")
winphotos="Z:$(echo "$photos" | tr '/' '\\')"
results=$(mktemp)
PHX_BENCH_PHOTOS="$winphotos" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/send_bench.exe" \
  --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" --benchmark_out_format=json "$@"
send_ms=$(python3 - "$results" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))['benchmarks'][0]
print(f"{b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]:.0f}")
PY
)
rm -f "$results"
out=$(mktemp -d)
start=$(date +%s.%N)
vipsthumbnail $(ls "$photos"/P00[0-9][0-9].JPG) --size 640x480 -o "$out/%s.jpg[Q=85]" >/dev/null
end=$(date +%s.%N)
vips_ms=$(echo "($end - $start) * 1000 / 1" | bc)
rm -rf "$out"
echo "Send as large pictures, 100 photos (4000 x 3000 JPEG to 640 x 480 JPEG): $send_ms ms"
echo "vipsthumbnail --size 640x480, the same 100: $vips_ms ms"
echo "ratio send / vipsthumbnail: $(echo "scale=2; $send_ms / $vips_ms" | bc)"
