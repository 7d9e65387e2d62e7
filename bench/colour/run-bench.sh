#!/usr/bin/env bash
# Runs the colour-depth conversions' benchmarks under Wine on a 4000 x 3000 photo-like
# picture (a gradient with noise, as bench/make-photos.sh makes its photos), then times
# ImageMagick natively on the same picture for the nearest operations, in the same minute.
# Usage: bench/colour/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 4000x3000 gradient:navy-orange -attenuate 0.4 +noise Gaussian "$work/photo.ppm"
csv=$(cd "$build/tests" && COLOUR_BENCH_PPM="Z:$work/photo.ppm" "$root/tools/wine-run.sh" "$build/wineprefix" \
  ./colour_bench.exe --benchmark_format=csv 2>"$work/stderr" | tr -d '\r')
echo "$csv" | awk -F, '
  /^"BM_/ { name = $1; gsub(/"|\/iterations:[0-9]+/, "", name); ms[name] = $3; order[++n] = name }
  END {
    for (i = 1; i <= n; ++i)
      printf "%-28s %9.1f ms  %6.2f x memcpy\n", order[i], ms[order[i]], ms[order[i]] / ms["BM_Memcpy"]
  }'
. "$root/bench/timed.sh"
io=$(timed convert -limit thread 1 "$work/photo.ppm" "$work/o.ppm")
echo "convert read+write alone: $io ms (1 thread); the figures below are less this"
run() {  # label, ImageMagick operation...
  local label=$1
  shift
  local one
  one=$(timed convert -limit thread 1 "$work/photo.ppm" "$@" "$work/o.ppm")
  printf "%-40s %6d ms (1 thread)\n" "$label" $((one - io))
}
run "-dither FloydSteinberg -colors 256" -dither FloydSteinberg -colors 256
run "-dither FloydSteinberg -remap netscape:" -dither FloydSteinberg -remap netscape:
run "-dither FloydSteinberg -monochrome" -dither FloydSteinberg -monochrome
run "-colorspace Gray -lat 40x40" -colorspace Gray -lat 40x40
run "-colorspace Gray" -colorspace Gray
