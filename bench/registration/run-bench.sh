#!/usr/bin/env bash
# Makes 10 folders of 50 camera-sized photos (as bench/catalog/run-bench.sh makes its
# photos), registers them under Wine through the registration dialog's road and directly,
# and times vipsthumbnail (natively) making thumbnails of the albums' size from the same
# 500 files.
# Usage: bench/registration/run-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
photos=${PHX_BENCH_DIR:-/tmp/phxbench-photos}
tree=${PHX_BENCH_TREE_DIR:-/tmp/phxbench-tree}
# The catalog benchmark's script makes P0000.JPG (4000 x 3000 with a camera's Exif segment).
if [ ! -f "$photos/P0000.JPG" ]; then
  "$root/bench/catalog/run-bench.sh" "$build" --benchmark_filter=NONE >/dev/null
fi
for f in $(seq -w 0 9); do
  mkdir -p "$tree/F$f"
  for i in $(seq -w 0 49); do
    [ -f "$tree/F$f/P$i.JPG" ] || cp "$photos/P0000.JPG" "$tree/F$f/P$i.JPG"
  done
done
# The registration dialog's road opens windows: without a display, a virtual one.
. "$root/tools/virtual-display.sh"
trap 'WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null; suite_stop_virtual_display' EXIT
suite_virtual_display 270 300
wintree="Z:$(echo "$tree" | tr '/' '\\')"
PHX_BENCH_TREE="$wintree" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/registration_bench.exe" \
  --benchmark_counters_tabular=true "$@"
if command -v vipsthumbnail >/dev/null; then
  out=$(mktemp -d)
  start=$(date +%s.%N)
  vipsthumbnail "$tree"/F*/*.JPG --size 96 -o "$out/tn_%s.jpg"
  end=$(date +%s.%N)
  echo "vipsthumbnail, 500 photos, 96 px: $(echo "($end - $start) * 1000" | bc) ms"
  rm -rf "$out"
fi
