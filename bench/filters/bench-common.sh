# Shared part of the filter benchmarks: the suite's figures under Wine beside memcpy, a
# 4000 x 3000 PPM of random pixels, and run() timing ImageMagick natively on it on one
# thread and with its default threads. The caller sets root, build and bench_exe.
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
csv=$(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" "./$bench_exe" \
  --benchmark_format=csv 2>"$work/stderr" | tr -d '\r')
echo "$csv" | awk -F, '
  /^"BM_/ { name = $1; gsub(/"|\/iterations:[0-9]+/, "", name); ms[name] = $3; order[++n] = name }
  END {
    for (i = 1; i <= n; ++i)
      printf "%-34s %9.1f ms  %6.2f x memcpy\n", order[i], ms[order[i]], ms[order[i]] / ms["BM_Memcpy"]
  }'
head -c $((4000 * 3000 * 3)) /dev/urandom > "$work/raw"
{ printf 'P6\n4000 3000\n255\n'; cat "$work/raw"; } > "$work/big.ppm"
. "$root/bench/timed.sh"
io1=$(timed convert -limit thread 1 "$work/big.ppm" "$work/o.ppm")
io=$(timed convert "$work/big.ppm" "$work/o.ppm")
echo "convert read+write alone: $io1 ms (1 thread), $io ms (default); the figures below are less this"
run() {  # label, ImageMagick operation...
  local label=$1
  shift
  local one all
  one=$(timed convert -limit thread 1 "$work/big.ppm" "$@" "$work/o.ppm")
  all=$(timed convert "$work/big.ppm" "$@" "$work/o.ppm")
  printf "%-34s %6d ms (1 thread)  %6d ms (default)\n" "$label" $((one - io1)) $((all - io))
}
