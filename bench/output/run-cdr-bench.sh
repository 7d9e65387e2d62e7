#!/usr/bin/env bash
# Runs the CD-R staging benchmark under Wine (a group of 10 albums of 50 camera-sized
# photos copied into a staging folder) and times `cp -r` of the same 10 folders natively in
# the same run, and prints the ratio.
# Usage: bench/output/run-cdr-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
photos=$("$root/bench/make-photos.sh")
winphotos="Z:$(echo "$photos" | tr '/' '\\')"
results=$(mktemp)
PHX_BENCH_PHOTOS="$winphotos" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/cdr_staging_bench.exe" \
  --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" --benchmark_out_format=json "$@"
stage_ms=$(python3 - "$results" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))['benchmarks'][0]
print(f"{b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]:.0f}")
PY
)
rm -f "$results"
work=$(mktemp -d)
for a in $(seq 0 9); do
  mkdir -p "$work/albums/album$a"
  for p in $(seq 0 49); do
    cp "$photos/$(printf 'P%04d.JPG' $(( (a * 50 + p) % 200 )))" "$work/albums/album$a/$(printf 'P%04d.JPG' $(( a * 50 + p )))"
  done
done
cp_ms=0
for run in 1 2 3; do
  mkdir -p "$work/stage"
  start=$(date +%s.%N)
  cp -r "$work/albums/"album* "$work/stage/"
  end=$(date +%s.%N)
  cp_ms=$(echo "$cp_ms + ($end - $start) * 1000 / 3" | bc)
  rm -rf "$work/stage"
done
rm -rf "$work"
cp_ms=${cp_ms%.*}
echo "CD-R staging, 10 albums of 50 photos: $stage_ms ms"
echo "cp -r of the same 10 folders: $cp_ms ms"
echo "ratio staging / cp -r: $(echo "scale=2; $stage_ms / ($cp_ms + 0.001)" | bc)"
