#!/usr/bin/env bash
# Runs the colour and tone filters' benchmarks under Wine beside the memcpy of the same
# 36 MB plane, then times ImageMagick natively on a 4000 x 3000 PPM of random pixels for
# the nearest operations, on one thread and with its default threads.
# Usage: bench/filters/run-second-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
csv=$(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./filter2_bench.exe \
  --benchmark_format=csv 2>"$work/stderr" | tr -d '\r')
echo "$csv" | awk -F, '
  /^"BM_/ { name = $1; gsub(/"|\/iterations:[0-9]+/, "", name); ms[name] = $3; order[++n] = name }
  END {
    for (i = 1; i <= n; ++i)
      printf "%-34s %9.1f ms  %6.2f x memcpy\n", order[i], ms[order[i]], ms[order[i]] / ms["BM_Memcpy"]
  }'
head -c $((4000 * 3000 * 3)) /dev/urandom > "$work/raw"
{ printf 'P6\n4000 3000\n255\n'; cat "$work/raw"; } > "$work/big.ppm"
timed() {  # best of 3, milliseconds
  local best=0 start end t
  for _ in 1 2 3; do
    start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N)
    t=$(((end - start) / 1000000))
    if [ "$best" = 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
io1=$(timed convert -limit thread 1 "$work/big.ppm" "$work/o.ppm")
io=$(timed convert "$work/big.ppm" "$work/o.ppm")
echo "convert read+write alone: $io1 ms (1 thread), $io ms (default); the figures below are less this"
run() {  # label, ImageMagick operation...
  local label=$1
  shift
  local one all
  one=$(timed convert -limit thread 1 "$work/big.ppm" "$@" "$work/o.ppm")
  all=$(timed convert "$work/big.ppm" "$@" "$work/o.ppm")
  printf "%-34s %6d ms (1 thread)  %6d ms (default)\n" "$label" $((one - io1)) $((all - io))
}
run "-channel G -evaluate set 0" -channel G -evaluate set 0
run "-colorspace HSL -separate" -colorspace HSL -separate +append
run "-brightness-contrast 10x20" -brightness-contrast 10x20
run "-modulate 100,80,117" -modulate 100,80,117
run "-auto-gamma" -auto-gamma
run "-color-matrix" -color-matrix "0.6 0 0 0 1.2 0 0 0 2.5"
run "-roll +100+50" -roll +100+50
run "-emboss 2" -emboss 2
# tone curve: a 256-entry inverted ramp as the lookup table
convert -size 256x1 gradient:white-black "$work/clut.png"
run "-clut (tone curve)" "$work/clut.png" -clut
run "-evaluate add 12% (variations)" -evaluate add 12%
run "-fuzz 30% -opaque (single colour)" -fuzz 30% -fill gray -opaque "rgb(200,100,100)"
run "-modulate 100,50 (similar colours)" -modulate 100,50
run "-ordered-dither o8x8 (woodcut)" -colorspace Gray -ordered-dither o8x8
run "-dither FloydSteinberg -monochrome" -dither FloydSteinberg -monochrome
run "-wave 30x62 (ripple)" -wave 30x62
run "-raise 40 (edge decoration)" -raise 40
