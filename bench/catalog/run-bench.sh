#!/usr/bin/env bash
# Runs the catalog benchmarks under Wine and times vipsthumbnail (natively) making 144-pixel
# thumbnails of the same 200 photos. Usage: bench/catalog/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
photos=${PHX_BENCH_DIR:-/tmp/phxbench-photos}
mkdir -p "$photos"
if [ ! -f "$photos/P0199.JPG" ]; then
  convert -size 4000x3000 gradient:navy-orange -attenuate 0.4 +noise Gaussian -quality 92 \
    -sampling-factor 2x2 "$photos/plain.jpg"
  # A camera's Exif segment (orientation, date, model and shooting data) after the start
  # marker, taken from the imaging fixtures.
  python3 - "$root/phx/imaging/testdata/camera6.jpg" "$photos/plain.jpg" "$photos/P0000.JPG" <<'PY'
import sys
camera, plain, out = (open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read(), sys.argv[3])
i = 2
while camera[i + 1] != 0xE1:
    i += 2 + (camera[i + 2] << 8 | camera[i + 3])
app1 = camera[i:i + 2 + (camera[i + 2] << 8 | camera[i + 3])]
open(out, 'wb').write(plain[:2] + app1 + plain[2:])
PY
  rm "$photos/plain.jpg"
  for i in $(seq 1 199); do cp "$photos/P0000.JPG" "$photos/$(printf 'P%04d.JPG' "$i")"; done
fi
winphotos="Z:$(echo "$photos" | tr '/' '\\')"
PHX_BENCH_PHOTOS="$winphotos" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/bin/catalog_bench.exe" \
  --benchmark_counters_tabular=true
if command -v vipsthumbnail >/dev/null; then
  out=$(mktemp -d)
  start=$(date +%s.%N)
  vipsthumbnail "$photos"/*.JPG --size 144 -o "$out/tn_%s.jpg"
  end=$(date +%s.%N)
  echo "vipsthumbnail, 200 photos, 144 px: $(echo "($end - $start) * 1000" | bc) ms"
  rm -rf "$out"
fi
