#!/usr/bin/env bash
# Runs the catalog benchmarks under Wine and times vipsthumbnail (natively) making 144-pixel
# thumbnails of the same 200 photos, and prints the ratio of reading every entry of a large
# catalog to a plain read of the same files, and the memory the entries then hold beside the
# size of those files.
# Usage: bench/catalog/run-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
photos=$("$root/bench/make-photos.sh")
winphotos="Z:$(echo "$photos" | tr '/' '\\')"
results=$(mktemp)
PHX_BENCH_PHOTOS="$winphotos" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/catalog_bench.exe" \
  --benchmark_counters_tabular=true --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" \
  --benchmark_out_format=json --benchmark_enable_random_interleaving=true "$@"
# Reading every entry against a plain read of the same files, from the same run, round by
# round (with repetitions, run interleaved so that each round's two reads see the same
# load) and their medians; the registration of 200 photos is set beside vipsthumbnail
# making their thumbnails below.
python3 - "$results" >"$results.ms" <<'PY'
import json, sys
benchmarks = json.load(open(sys.argv[1]))['benchmarks']
runs = {b['name']: b for b in benchmarks}
def msOf(b):
    return b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]
def ms(name):
    b = next((b for n, b in runs.items() if n.startswith(name)), None)
    return b and msOf(b)
# Each repetition (round) of a benchmark, in the order run; aggregates left out.
def rounds(name):
    return [msOf(b) for b in benchmarks if b['name'].startswith(name) and b.get('run_type') != 'aggregate']
full, plain = rounds('BM_OpenCatalogAndReadAll100000Entries'), rounds('BM_PlainReadOfTheSameFiles')
for i, (f, p) in enumerate(zip(full, plain)):
    print(f"round {i + 1}: reading all 100,000 entries: {f:.0f} ms; plain read of the same files: {p:.0f} ms; ratio {f / p:.2f}", file=sys.stderr)
if full and plain:
    f, p = sorted(full)[len(full) // 2], sorted(plain)[len(plain) // 2]
    print(f"reading all 100,000 entries: {f:.0f} ms; plain read of the same files: {p:.0f} ms; ratio {f / p:.2f}" + (" (medians)" if len(full) > 1 else ""), file=sys.stderr)
memory = next((b for n, b in runs.items() if n.startswith('BM_MemoryAfterReadingAll100000Entries')), None)
if memory and memory.get('files_MB'):
    print(f"memory after reading all 100,000 entries: {memory['memory_MB']:.0f} MB; the files read: {memory['files_MB']:.0f} MB; ratio {memory['memory_MB'] / memory['files_MB']:.2f}", file=sys.stderr)
print(f"{ms('BM_RegisterFolderOf200Photos') or 0:.0f}")
PY
register_ms=$(cat "$results.ms")
rm -f "$results" "$results.ms"
if command -v vipsthumbnail >/dev/null; then
  out=$(mktemp -d)
  start=$(date +%s.%N)
  vipsthumbnail "$photos"/*.JPG --size 144 -o "$out/tn_%s.jpg"
  end=$(date +%s.%N)
  vips_ms=$(echo "($end - $start) * 1000 / 1" | bc)
  echo "vipsthumbnail, 200 photos, 144 px: $vips_ms ms"
  if [ "${register_ms:-0}" != 0 ]; then
    echo "registering 200 photos: $register_ms ms; vipsthumbnail: $vips_ms ms; ratio $(echo "scale=2; $register_ms / $vips_ms" | bc)"
  fi
  rm -rf "$out"
fi
