#!/usr/bin/env bash
# Runs the raster benchmarks under Wine and prints each beside the memcpy of the same
# 36 MB plane, then the memory that layer undo steps hold (layer_undo_bench), then times
# ImageMagick's and libvips' resize of the same 4000 x 3000 picture (a PPM of random
# pixels) natively on this machine for the resampling figures.
# Usage: bench/raster/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
csv=$(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./raster_bench.exe \
  --benchmark_format=csv 2>"$work/stderr" | tr -d '\r')
echo "$csv" | awk -F, '
  /^"BM_/ { name = $1; gsub(/"|\/iterations:[0-9]+/, "", name); ms[name] = $3; order[++n] = name }
  END {
    for (i = 1; i <= n; ++i)
      printf "%-28s %9.1f ms  %6.1f x memcpy\n", order[i], ms[order[i]], ms[order[i]] / ms["BM_Memcpy"]
  }'
# the resamplings' untimed first calls (fresh work planes); Wine may hand the program's
# error stream to either side
{ echo "$csv"; tr -d '\r' < "$work/stderr"; } | grep '^first call' || true
# layer undo: what 20 steps of each kind hold beside the five-layer document's own size
(cd "$build/bin" && "$root/tools/wine-run.sh" "$build/wineprefix" ./layer_undo_bench.exe 2>/dev/null) |
  tr -d '\r' | grep '^BM_' || true
head -c $((4000 * 3000 * 3)) /dev/urandom > "$work/raw"
{ printf 'P6\n4000 3000\n255\n'; cat "$work/raw"; } > "$work/big.ppm"
convert-im6.q16 "$work/big.ppm" -resize 1000x750! "$work/small.ppm"
. "$root/bench/timed.sh"
echo "convert -resize 4000x3000 -> 1000x750 (triangle) $(timed convert-im6.q16 "$work/big.ppm" -filter Triangle -resize 1000x750! "$work/o.ppm") ms"
echo "convert -resize 4000x3000 -> 1000x750 (default)  $(timed convert-im6.q16 "$work/big.ppm" -resize 1000x750! "$work/o.ppm") ms"
echo "convert -resize 1000x750 -> 4000x3000 (catrom)   $(timed convert-im6.q16 "$work/small.ppm" -filter Catrom -resize 4000x3000! "$work/o.ppm") ms"
echo "vips resize 4000x3000 -> 1000x750 (linear)       $(timed vips resize "$work/big.ppm" "$work/o.v" 0.25 --kernel linear) ms"
echo "vips resize 4000x3000 -> 1000x750 (cubic)        $(timed vips resize "$work/big.ppm" "$work/o.v" 0.25 --kernel cubic) ms"
echo "vips resize 1000x750 -> 4000x3000 (cubic)        $(timed vips resize "$work/small.ppm" "$work/o.v" 4 --kernel cubic) ms"
