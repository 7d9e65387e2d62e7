#!/usr/bin/env bash
# Times photo printing under Wine (24 camera-sized photos, six A4 sheets of four L-size
# prints at 300 dpi, to a PostScript file printer) beside ImageMagick's montage making the
# same six 2 x 2 A4 pages at 300 dpi natively from the same photos (as PNG pages: the system's ImageMagick policy refuses PostScript).
# Usage: bench/printing/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
photos=${PHX_BENCH_DIR:-/tmp/phxbench-photos}
if [ ! -f "$photos/P0023.JPG" ]; then
  mkdir -p "$photos"
  convert -size 4000x3000 gradient:navy-orange -attenuate 0.4 +noise Gaussian -quality 92 \
    -sampling-factor 2x2 "$photos/P0000.JPG"
  for i in $(seq 1 23); do cp "$photos/P0000.JPG" "$photos/$(printf 'P%04d.JPG' "$i")"; done
fi
winphotos="Z:$(echo "$photos" | tr '/' '\\')"
PHX_BENCH_PHOTOS="$winphotos" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/printing_bench.exe" \
  --benchmark_counters_tabular=true
out=$(mktemp -d)
# The system's ImageMagick policy refuses 12-megapixel photos by the page: a resource
# policy of our own for this run. It refuses PostScript output whatever a user policy
# says, so the sheets are written as PNG pages (the same composing, another encoder).
cat >"$out/policy.xml" <<'XML'
<policymap>
  <policy domain="resource" name="memory" value="2GiB"/>
  <policy domain="resource" name="map" value="4GiB"/>
  <policy domain="resource" name="area" value="1GB"/>
  <policy domain="resource" name="disk" value="8GiB"/>
</policymap>
XML
export MAGICK_CONFIGURE_PATH="$out"
start=$(date +%s.%N)
# 89 x 127 mm cells at 300 dpi, two by two on A4 (2480 x 3508 dots), as PostScript.
montage $(for i in $(seq 0 23); do printf '%s/P%04d.JPG ' "$photos" "$i"; done) \
  -resize 1500x1051^ -gravity center -extent 1500x1051 -rotate 90 -tile 2x2 -geometry +190+300 \
  -density 300 -units PixelsPerInch "$out/sheet-%d.png"
end=$(date +%s.%N)
pages=$(ls "$out"/sheet-*.png 2>/dev/null | wc -l)
echo "montage: $pages pages in $(python3 -c "print(round(($end - $start) * 1000))") ms"
rm -rf "$out"
