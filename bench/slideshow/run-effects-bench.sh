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
# 500 frames at 50 per second, the transition over all of them, each picture read once and
# repeated by the loop filter; the same graph without xfade gives the fixed cost, taken off.
frames=500
loops="[0]loop=loop=$frames:size=1,setpts=N/50/TB[a];[1]loop=loop=$frames:size=1,setpts=N/50/TB[b]"
run() {
  local start end
  start=$(date +%s%N)
  ffmpeg -v fatal -i "$pictures/old.bmp" -i "$pictures/new.bmp" -filter_complex "$loops;$1" \
    -frames:v $frames -fps_mode passthrough -f null - </dev/null
  end=$(date +%s%N)
  echo $((end - start))
}
base=$(run "[b]nullsink;[a]format=bgr24")
printf '%-12s %12s\n' xfade ms_per_frame
for t in wipeleft slideleft circleopen radial fadewhite dissolve pixelize; do
  total=$(run "[a][b]xfade=transition=$t:duration=10:offset=0,format=bgr24")
  awk -v t="$t" -v a="$total" -v b="$base" -v n=$frames \
    'BEGIN { d = (a - b) / n / 1e6; if (d < 0) d = 0; printf "%-12s %12.3f\n", t, d }'
done
awk -v b="$base" -v n=$frames 'BEGIN { printf "(the graph without xfade: %.3f ms a frame, taken off)\n", b / n / 1e6 }'
