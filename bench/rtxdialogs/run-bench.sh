#!/usr/bin/env bash
# Makes a 4000 x 3000 photo (a horizon tilted by 1.5 degrees over textured ground and sky)
# and a 4000 x 3000 mask (an opaque ellipse), runs rtxdialogs_bench under Wine on them and
# times ImageMagick on the same files: `-deskew 40%` and `-statistic Mean 23x23`.
# Usage: bench/rtxdialogs/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
data=${RTX_BENCH_DATA:-/tmp/rtxdialogs-bench}
mkdir -p "$data"
if [ ! -f "$data/mask.pgm" ]; then
  python3 - "$data" <<'PY'
import math, random, sys
w, h = 4000, 3000
random.seed(7)
slope = math.tan(math.radians(1.5))
rows = bytearray()
for y in range(h):
    line = bytearray(w * 3)
    for x in range(w):
        horizon = 1400 + (x - 2000) * slope
        n = (x * 7 + y * 13) % 23
        v = 200 + n if y < horizon else 60 + ((x ^ y) & 31)
        line[x * 3] = line[x * 3 + 1] = min(v, 255)
        line[x * 3 + 2] = min(v + 10, 255)
    rows += line
open(sys.argv[1] + "/photo.ppm", "wb").write(b"P6 %d %d 255\n" % (w, h) + rows)
m = bytearray(w * h)
for y in range(h):
    dy = (y - 1500) / 1300.0
    for x in range(w):
        dx = (x - 2000) / 1800.0
        m[y * w + x] = 255 if dx * dx + dy * dy <= 1 else 0
open(sys.argv[1] + "/mask.pgm", "wb").write(b"P5 %d %d 255\n" % (w, h) + m)
PY
fi
winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }
results=$(mktemp)
# The benchmark opens windows: without a display, a virtual one.
. "$root/tools/virtual-display.sh"
trap 'WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null; suite_stop_virtual_display' EXIT
suite_virtual_display 391 420
RTXBENCH_PHOTO=$(winpath "$data/photo.ppm") RTXBENCH_MASK=$(winpath "$data/mask.pgm") \
  "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/rtxdialogs_bench.exe" \
  --benchmark_out="$(winpath "$results")" --benchmark_out_format=json
time_ms() { local s e; s=$(date +%s%N); "$@" >/dev/null; e=$(date +%s%N); echo $(( (e - s) / 1000000 )); }
deskew=$(time_ms convert "$data/photo.ppm" -deskew 40% -format '%[deskew:angle]' info:)
angle=$(convert "$data/photo.ppm" -deskew 40% -format '%[deskew:angle]' info:)
mean=$(time_ms convert "$data/mask.pgm" -statistic Mean 23x23 "$data/mean.pgm")
python3 - "$results" "$deskew" "$angle" "$mean" <<'PY'
import json, sys
runs = {b['name'].split('/')[0]: b for b in json.load(open(sys.argv[1]))['benchmarks']}
def ms(b): return b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]
t = runs['BM_TiltDetection']
print(f"tilt detection 4000x3000: {ms(t):.0f} ms, angle {t['angle_hundredths'] / 100:.2f} deg (0..360)")
print(f"ImageMagick -deskew 40%: {sys.argv[2]} ms, angle {sys.argv[3]} deg")
print(f"blur 23x23 mean 4000x3000 mask: {ms(runs['BM_BlurMean23']):.0f} ms")
print(f"ImageMagick -statistic Mean 23x23: {sys.argv[4]} ms")
PY
rm -f "$results"
