#!/usr/bin/env bash
# Times a transition step on a 1024 x 768 window (per step) beside a memcpy of the same
# bytes, and the preparation of one slide from a 4000 x 3000 JPEG beside native djpeg
# decoding the same file in the same minute. Needs a display (Xvfb at 24 bits).
# Usage: bench/slideshow/run-bench.sh [build folder] [rounds (3)]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-3}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
photo="$build/tests/TMP/bench-slide-12mp.jpg"
bench() {
  (cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./slideshow_bench.exe \
    --benchmark_filter="$1" --benchmark_format=csv 2>/dev/null) | tr -d '\r' | grep "^\"$1"
}
bench BM_PrepareSlide >/dev/null
[ -f "$photo" ] || { echo "run-bench: $photo was not made" >&2; exit 1; }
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
printf '%-6s %10s %10s %11s %9s %13s\n' round step_ms memcpy_ms slide_ms djpeg_ms slide/djpeg
for r in $(seq 1 "$rounds"); do
  # real time per iteration (ms) over 99 steps
  s=$(bench BM_TransitionStep | awk -F, '{ printf "%.3f", $3 / 99 }')
  m=$(bench BM_MemcpyOfAStep | awk -F, '{ printf "%.3f", $3 }')
  p=$(bench BM_PrepareSlide | awk -F, '{ printf "%.1f", $3 }')
  d=$(djpeg_ms)
  awk -v r="$r" -v s="$s" -v m="$m" -v p="$p" -v d="$d" \
    'BEGIN { printf "%-6s %10.3f %10.3f %11.1f %9.1f %13.2f\n", r, s, m, p, d, p / d }'
done
