#!/usr/bin/env bash
# Times reading the 12-megapixel photo through the JPEG plug-in and through the album's own
# decoder (under Wine), and natively djpeg (a process: start-up and output included) and
# libjpeg-turbo's tjbench (decoding in memory, as the decoders under Wine are timed) on the
# same file in the same minute, and prints each as a ratio to both. The three are run in turn `rounds` times; each ratio is taken
# from one round. Usage: bench/imaging/run-bench.sh [build folder] [rounds (3)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
photo="$build/tests/TMP/bench-12mp.jpg"
bench() {
  (cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./imaging_bench.exe \
    --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null) |
    tr -d '\r' | awk -F, -v n="\"$1" 'index($1, n) == 1 { printf "%.1f", $3 }'
}
# The photo is made by the benchmark program itself on its first run.
bench BM_AlbumDecoderFullSize >/dev/null
[ -f "$photo" ] || { echo "run-bench: $photo was not made" >&2; exit 1; }
# Native djpeg: the mean of runs over two seconds, output discarded (the decoders under Wine
# keep their pictures in memory too, and write nothing).
djpeg_ms() {
  local n=0 start end
  start=$(date +%s%N)
  while :; do
    djpeg -outfile /dev/null "$photo"
    n=$((n + 1))
    end=$(date +%s%N)
    [ $((end - start)) -ge 2000000000 ] && break
  done
  awk -v t=$((end - start)) -v n=$n 'BEGIN { printf "%.1f", t / n / 1e6 }'
}
# tjbench: decompression only, in memory, over two seconds; it reports megapixels a second.
tjbench_ms() {
  (cd "${TMPDIR:-/tmp}" && tjbench "$photo" -quiet -benchtime 2 -warmup 1 -nowrite) |
    awk '$1 == "BGR" { printf "%.1f", $5 * $6 / ($NF * 1e6) * 1000 }'
}
printf '%-6s %9s %10s %10s %9s %13s %12s %13s %12s\n' round djpeg_ms tjbench_ms plugin_ms album_ms \
  plugin/djpeg album/djpeg plugin/tjb album/tjb
for r in $(seq 1 "$rounds"); do
  d=$(djpeg_ms)
  t=$(tjbench_ms)
  p=$(bench BM_PluginDecodeFullSize)
  a=$(bench BM_AlbumDecoderFullSize)
  awk -v r="$r" -v d="$d" -v t="$t" -v p="$p" -v a="$a" \
    'BEGIN { printf "%-6s %9.1f %10.1f %10.1f %9.1f %13.2f %12.2f %13.2f %12.2f\n", r, d, t, p, a, p / d, a / d, p / t, a / t }'
done
