#!/usr/bin/env bash
# Runs the fuzzy-search benchmark under Wine and, natively on the same texts (exported in
# UTF-8, one text per line), times grep -i -F -c and ugrep -i -F -c with the nearest plain
# words of the same expressions. Usage: bench/search/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
if ! command -v ugrep >/dev/null; then
  apt-get install -y --no-install-recommends ugrep >/dev/null
fi
work=$(mktemp -d)
export_file="$work/texts.txt"
PHX_BENCH_EXPORT="Z:$(echo "$export_file" | tr '/' '\\')" \
  "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/search_bench.exe" \
  --benchmark_counters_tabular=true
echo "texts exported: $(wc -l < "$export_file") lines"
# Plain-word forms: fixed strings only, so the wildcard becomes its first literal word.
run() {
  local tool=$1 label=$2
  shift 2
  local start end count
  start=$(date +%s.%N)
  for _ in 1 2 3; do count=$("$tool" -i -F -c "$@" "$export_file" || true); done
  end=$(date +%s.%N)
  printf '%-6s %-24s %8s lines  %8.1f ms\n' "$tool" "$label" "$count" \
    "$(echo "($end - $start) * 1000 / 3" | bc -l)"
}
for tool in grep ugrep; do
  run "$tool" "kana かめら" -e かめら
  run "$tool" "latin tokyo" -e tokyo
  run "$tool" "variant 國" -e 國
  run "$tool" "wildcard 京都" -e 京都
  run "$tool" "or 犬|ねこ" -e 犬 -e ねこ
done
rm -rf "$work"
