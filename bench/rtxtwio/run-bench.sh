#!/usr/bin/env bash
# Times RTXTWIO2.EXE taking an A4 600-dpi colour page (4960 x 7016, 24 bits, unpadded rows
# in 64 KB strips) from the stand-in TWAIN source through Wine's source manager to the set
# event, beside ImageMagick natively turning the same raw rows upside down and red-green-blue
# into blue-green-red (read and write included), best of three each; prints the ratio.
# Usage: bench/rtxtwio/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ours=$(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./rtxtwio_bench.exe 2>"$work/stderr" |
  tr -d '\r' | awk '/^rtxtwio/ { print $2 }')
if [ -z "$ours" ]; then
  cat "$work/stderr" >&2
  exit 1
fi
head -c $((4960 * 7016 * 3)) /dev/urandom > "$work/page.rgb"
best=0
for _ in 1 2 3; do
  start=$(date +%s%N)
  convert -size 4960x7016 -depth 8 "rgb:$work/page.rgb" -flip "bgr:$work/out.bgr"
  end=$(date +%s%N)
  t=$(((end - start) / 1000000))
  if [ "$best" = 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
printf 'RTXTWIO2.EXE, source to event:     %6d ms\n' "$ours"
printf 'ImageMagick flip and RGB to BGR:    %6d ms\n' "$best"
awk -v a="$ours" -v b="$best" 'BEGIN { printf "ratio (ours / ImageMagick): %.2f\n", a / b }'
