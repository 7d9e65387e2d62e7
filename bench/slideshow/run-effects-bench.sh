#!/usr/bin/env bash
# Times every transition effect under Wine (effects_bench: pixel handler per frame at
# r = 75, 50 and 25 beside memcpy; one screen step on a 1024 x 768 window) and, in the same
# minute and natively, ffmpeg's xfade filter on the same two pictures, in ms per frame.
# Needs a display (Xvfb at 24 bits).
# Usage: bench/slideshow/run-effects-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
pictures=$(mktemp -d)
trap 'rm -rf "$pictures"' EXIT
(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./effects_bench.exe \
  "Z:$(echo "$pictures" | tr '/' '\\')") | tr -d '\r'
[ -f "$pictures/new.bmp" ] || { echo "run-effects-bench: the pictures were not written" >&2; exit 1; }
# 100 frames at 50 per second, the transition over all of them; the same inputs without the
# filter give the reading cost, taken off.
frames=100
run() {
  local start end
  start=$(date +%s%N)
  ffmpeg -v error -loop 1 -framerate 50 -t 2 -i "$pictures/old.bmp" -loop 1 -framerate 50 -t 2 -i "$pictures/new.bmp" \
    -filter_complex "$1" -frames:v $frames -f null - </dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
base=$(run "[1]nullsink;[0]format=bgr24")
printf '%-12s %12s\n' xfade ms_per_frame
for t in wipeleft slideleft circleopen radial fadewhite dissolve pixelize; do
  total=$(run "[0][1]xfade=transition=$t:duration=2:offset=0,format=bgr24")
  awk -v t="$t" -v a="$total" -v b="$base" -v n=$frames \
    'BEGIN { d = (a - b) / n / 1e6; if (d < 0) d = 0; printf "%-12s %12.3f\n", t, d }'
done
awk -v b="$base" -v n=$frames 'BEGIN { printf "(reading both inputs alone: %.3f ms a frame, taken off)\n", b / n / 1e6 }'
