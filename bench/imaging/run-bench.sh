#!/usr/bin/env bash
# Times reading the 12-megapixel photo through the JPEG plug-in and through the album's own
# decoder (under Wine), and natively djpeg (a process: start-up and output included) and
# libjpeg-turbo's tjbench (decoding in memory, as the decoders under Wine are timed) on the
# same file in the same minute, and prints each as a ratio to both; last, the library the
# plug-in is built on decoding the photo from memory under Wine (as tjbench does natively)
# and the plug-in as a ratio to it, which tells the plug-in's and the host's share from
# the platform's; plugin_threads says on how many threads the plug-in decoded the photo (it
# tells that itself). Then the same photo as a PNG file through the PNG plug-in beside libvips
# decoding it natively with the same library, libpng ("vips copy photo.png x.v": a
# process, its output into memory), and their ratio (at most 1.3). Each table's runs are
# made in turn `rounds` times; each ratio is taken from one round.
# Usage: bench/imaging/run-bench.sh [build folder] [rounds (3)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
photo="$build/tests/TMP/bench-12mp.jpg"
bench() {
  (cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./imaging_bench.exe \
    --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null) |
    tr -d '\r' | awk -F, -v n="\"$1" 'index($1, n) == 1 { printf "%.1f", $3; if ($8 ~ /threads=/) { gsub(/[^0-9]/, "", $8); printf " %s", $8 } }'
}
# The photos are made by the benchmark program itself on its first run.
bench BM_AlbumDecoderFullSize >/dev/null
bench BM_PngPluginDecodeFullSize >/dev/null
png="$build/tests/TMP/bench-12mp.png"
for f in "$photo" "$png"; do
  [ -f "$f" ] || { echo "run-bench: $f was not made" >&2; exit 1; }
done
command -v vips >/dev/null || { echo "run-bench: vips is missing (libvips-tools, tools/setup.sh)" >&2; exit 1; }
# The mean time of a native command's runs over two seconds.
native_ms() {
  local n=0 start end
  start=$(date +%s%N)
  while :; do
    "$@" >/dev/null
    n=$((n + 1))
    end=$(date +%s%N)
    [ $((end - start)) -ge 2000000000 ] && break
  done
  awk -v t=$((end - start)) -v n=$n 'BEGIN { printf "%.1f", t / n / 1e6 }'
}
# Native djpeg, output discarded (the decoders under Wine keep their pictures in memory too,
# and write nothing).
djpeg_ms() { native_ms djpeg -outfile /dev/null "$photo"; }
# libvips decoding the PNG whole into its own format in memory (a shared-memory folder).
shm=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$shm"' EXIT
vips_ms() { native_ms vips copy "$png" "$shm/x.v"; }
# tjbench: decompression only, in memory, over two seconds; it reports megapixels a second.
tjbench_ms() {
  (cd "${TMPDIR:-/tmp}" && tjbench "$photo" -quiet -benchtime 2 -warmup 1 -nowrite) |
    awk '$1 == "BGR" { printf "%.1f", $5 * $6 / ($NF * 1e6) * 1000 }'
}
printf '%-6s %9s %10s %10s %9s %13s %12s %13s %12s %11s %11s %15s\n' round djpeg_ms tjbench_ms plugin_ms \
  album_ms plugin/djpeg album/djpeg plugin/tjb album/tjb library_ms plugin/lib plugin_threads
for r in $(seq 1 "$rounds"); do
  d=$(djpeg_ms)
  t=$(tjbench_ms)
  # The plug-in's time, and the threads its decode used (as it tells them).
  read -r p pt <<<"$(bench BM_PluginDecodeFullSize)"
  a=$(bench BM_AlbumDecoderFullSize)
  l=$(bench BM_LibraryDecodeInMemory)
  awk -v r="$r" -v d="$d" -v t="$t" -v p="$p" -v a="$a" -v l="$l" -v pt="${pt:-?}" \
    'BEGIN { printf "%-6s %9.1f %10.1f %10.1f %9.1f %13.2f %12.2f %13.2f %12.2f %11.1f %11.2f %15s\n", r, d, t, p, a, p / d, a / d, p / t, a / t, l, p / l, pt }'
done
printf '\n%-6s %9s %14s %13s\n' round vips_ms png_plugin_ms plugin/vips
for r in $(seq 1 "$rounds"); do
  v=$(vips_ms)
  p=$(bench BM_PngPluginDecodeFullSize)
  awk -v r="$r" -v v="$v" -v p="$p" 'BEGIN { printf "%-6s %9.1f %14.1f %13.2f\n", r, v, p, p / v }'
done
