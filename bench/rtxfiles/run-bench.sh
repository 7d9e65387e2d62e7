#!/usr/bin/env bash
# Times saving and reading the layered file (4000 x 3000 full colour, three layers, two
# stored masks) and reading its preview under Wine, then ImageMagick natively writing and
# reading the same composite pixels as an LZW TIFF (best of three).
# Usage: bench/rtxfiles/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() { (cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./rtxfiles_bench.exe "$@"); }
run --benchmark_format=csv 2>"$work/stderr" | tr -d '\r' | awk -F, '
  /^"BM_/ { name = $1; gsub(/"|\/iterations:[0-9]+/, "", name); printf "%-24s %9.1f ms\n", name, $3 }'
run "--ppm=Z:$(echo "$work/big.ppm" | tr / '\\')" >/dev/null 2>&1
. "$root/bench/timed.sh"
io=$(timed convert "$work/big.ppm" "$work/o.ppm")
write=$(timed convert "$work/big.ppm" -compress lzw "$work/big.tif")
read=$(timed convert "$work/big.tif" "$work/o.ppm")
echo "ImageMagick PPM to PPM alone: $io ms"
echo "ImageMagick LZW TIFF write (composite only): $((write - io / 2)) ms (less reading the PPM)"
echo "ImageMagick LZW TIFF read (composite only):  $((read - io / 2)) ms (less writing the PPM)"
