#!/usr/bin/env bash
# Runs the filter benchmarks under Wine and prints each beside the memcpy of the same
# 36 MB plane, then times ImageMagick natively on a 4000 x 3000 PPM of random pixels for
# the same operations, on one thread and with its default threads.
# Usage: bench/filters/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
csv=$(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./filter_bench.exe \
  --benchmark_format=csv 2>"$work/stderr" | tr -d '\r')
echo "$csv" | awk -F, '
  /^"BM_/ { name = $1; gsub(/"|\/iterations:[0-9]+/, "", name); ms[name] = $3; order[++n] = name }
  END {
    for (i = 1; i <= n; ++i)
      printf "%-24s %9.1f ms  %6.2f x memcpy\n", order[i], ms[order[i]], ms[order[i]] / ms["BM_Memcpy"]
  }'
head -c $((4000 * 3000 * 3)) /dev/urandom > "$work/raw"
{ printf 'P6\n4000 3000\n255\n'; cat "$work/raw"; } > "$work/big.ppm"
. "$root/bench/timed.sh"
# reading and writing the PPM alone, to take off the figures below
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
run "Convolve 3x3" -morphology Convolve "3x3: 1,1,1 1,1,1 1,1,1" 
run "Convolve 5x5" -morphology Convolve Square:2
# the large kernels take ImageMagick tens of seconds: one run each
timed_runs=1
run "Convolve 15x15" -morphology Convolve Square:7
run "Convolve 31x31" -morphology Convolve Square:15
timed_runs=3
run "-negate" -negate
run "-colorspace Gray" -colorspace Gray
run "-edge 1" -edge 1
run "-statistic Median 3x3" -statistic Median 3x3
run "-flop" -flop
run "-flip" -flip
# the tone, blur and cell filters
run "-gamma 1.3" -gamma 1.3
run "-level 60,180 (levels)" -level 23.5%,70.6%
run "-auto-level" -auto-level
run "-posterize 16" -posterize 16
run "-opaque (black and white)" -fill white -opaque black
run "-gaussian-blur 15x15 (Gaussian 40)" -morphology Convolve Gaussian:7
timed_runs=1
run "-gaussian-blur 31x31 (Gaussian 100)" -morphology Convolve Gaussian:15
timed_runs=3
run "-sharpen 0x1" -sharpen 0x1
run "-morphology Convolve 3x3 (detail)" -morphology Convolve "3x3: -1,-1,-1 -1,9,-1 -1,-1,-1"
run "-scale 10% -scale 1000% (mosaic)" -scale 10% -scale 1000%
run "-morphology Dilate Square:1" -morphology Dilate Square:1
run "-morphology Erode Square:1" -morphology Erode Square:1
timed_runs=1
run "-paint 4 (oil paint)" -paint 4
timed_runs=3
run "-emboss 1 (relief)" -emboss 1
