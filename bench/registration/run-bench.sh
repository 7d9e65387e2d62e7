#!/usr/bin/env bash
# Makes 10 folders of 50 camera-sized photos (as bench/catalog/run-bench.sh makes its
# photos), registers them under Wine through the registration dialog's road and directly,
# and times vipsthumbnail (natively) making thumbnails of the albums' size from the same
# 500 files. Then the photos a second through both roads with the registration pinned to 1,
# 2 and 8 cores (taskset, the first of the cores this script may use, with as many threads),
# and a year of photos: 10,000 in 200 folders (hard links onto the 200 distinct photos)
# through the dialog's road on 8 cores. PHX_BENCH_LARGE=0 leaves the 10,000 out.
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
if [ -z "${DISPLAY:-}" ]; then
  suite_virtual_display 270 300
  # A Wine session of this prefix still open on another display cannot draw on this one.
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
fi
winpath() { echo "Z:$(echo "$1" | tr '/' '\\')"; }
wintree=$(winpath "$tree")
results=$(mktemp)
PHX_BENCH_TREE="$wintree" "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/registration_bench.exe" \
  --benchmark_counters_tabular=true --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" \
  --benchmark_out_format=json "$@"
direct_ms=$(python3 - "$results" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))['benchmarks']
b = next((b for b in runs if b['name'].startswith('BM_DirectRegistration')), None)
print(f"{b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]:.0f}" if b else 0)
PY
)
rm -f "$results"
if command -v vipsthumbnail >/dev/null; then
  out=$(mktemp -d)
  start=$(date +%s.%N)
  vipsthumbnail "$tree"/F*/*.JPG --size 96 -o "$out/tn_%s.jpg"
  end=$(date +%s.%N)
  vips_ms=$(echo "($end - $start) * 1000 / 1" | bc)
  echo "vipsthumbnail, 500 photos, 96 px: $vips_ms ms"
  [ "$direct_ms" != 0 ] &&
    echo "registering 500 photos directly: $direct_ms ms; vipsthumbnail: $vips_ms ms; ratio $(echo "scale=2; $direct_ms / $vips_ms" | bc)"
  rm -rf "$out"
fi

# The first N of the cores this script may use, as taskset's list.
first_cores() { python3 -c "import os, sys; print(','.join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))" "$1"; }
# Photos a second of the benchmarks matching $2 over the tree $1, pinned to $3 cores with as
# many threads (the wineserver is started again so that it runs on the same cores).
rates() {
  local json; json=$(mktemp)
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
  PHX_BENCH_TREE=$(winpath "$1") PHX_BENCH_THREADS=$3 taskset -c "$(first_cores "$3")" \
    "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/registration_bench.exe" \
    --benchmark_filter="$2" --benchmark_out="$(winpath "$json")" --benchmark_out_format=json >/dev/null
  python3 - "$json" <<'PY'
import json, sys
for b in json.load(open(sys.argv[1]))['benchmarks']:
    road = 'dialog' if 'Dialog' in b['name'] else 'direct'
    print(f"{road} {b.get('photos', 0):.0f} {b.get('photos_per_s', 0):.0f}")
PY
  rm -f "$json"
}
available=$(python3 -c "import os; print(len(os.sched_getaffinity(0)))")
# The floor of a photo's time: libjpeg-turbo's tjbench decoding the photo natively at an
# eighth of its size, on one of the cores, as the thumbnail's preview is decoded (every
# coefficient read, the pixels of the eighth made).
if command -v tjbench >/dev/null; then
  eighth_ms=$(cd "${TMPDIR:-/tmp}" && taskset -c "$(first_cores 1)" tjbench "$photos/P0000.JPG" -scale 1/8 -quiet \
    -benchtime 2 -warmup 1 -nowrite | awk '$1 == "BGR" { printf "%.1f", $5 * $6 / ($NF * 1e6) * 1000 }')
  [ -n "$eighth_ms" ] && echo "tjbench, the photo decoded at 1/8 on one core: $eighth_ms ms;" \
    "8 such cores decode at most $(echo "8000 / $eighth_ms" | bc) photos/s"
fi
echo "photos a second (load average $(cut -d' ' -f1-3 /proc/loadavg), $available cores to use):"
for cores in 1 2 4 8; do
  [ "$cores" -le "$available" ] || { echo "  $cores cores: not run ($available to use)"; continue; }
  rates "$tree" 'BM_(Direct|Dialog)Registration' "$cores" |
    while read -r road n rate; do echo "  $cores cores, $n photos, $road road: $rate photos/s"; done
done
if [ "${PHX_BENCH_LARGE:-1}" != 0 ] && [ "$available" -ge 8 ]; then
  large=${PHX_BENCH_LARGE_TREE_DIR:-/tmp/phxbench-tree10000}
  "$root/bench/make-photos.sh" >/dev/null
  for f in $(seq -w 0 199); do
    mkdir -p "$large/F$f"
    for i in $(seq -w 0 49); do
      [ -f "$large/F$f/P$i.JPG" ] ||
        ln "$photos/$(printf 'P%04d.JPG' $(( (10#$f * 50 + 10#$i) % 200 )))" "$large/F$f/P$i.JPG"
    done
  done
  rates "$large" 'BM_DialogRegistration' 8 |
    while read -r road n rate; do
      echo "  8 cores, $n photos (a year), $road road: $rate photos/s ($(echo "scale=1; $n / $rate" | bc) s)"
    done
fi
