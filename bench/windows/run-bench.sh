#!/usr/bin/env bash
# Runs the album windows' benchmarks under Wine, then times Python's configparser writing
# the same "PHXTREE.INI" (its sections and keys as the program wrote them, code page 932)
# natively, and prints the ratio.
# Usage: bench/windows/run-bench.sh [build folder [benchmark options]]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
shift $(( $# > 0 ? 1 : 0 ))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
results="$work/results.json"
PHX_BENCH_TREE="Z:$(echo "$work/PHXTREE.INI" | tr '/' '\\')" \
  "$root/tools/wine-run.sh" "$build/wineprefix" "$build/bin/windows_bench.exe" \
  --benchmark_counters_tabular=true --benchmark_out="Z:$(echo "$results" | tr '/' '\\')" \
  --benchmark_out_format=json "$@"
python3 - "$results" "$work/PHXTREE.INI" "$work/py.ini" <<'PY'
import configparser, json, sys, time
runs = {b['name']: b for b in json.load(open(sys.argv[1]))['benchmarks']}
b = runs['BM_RebuildGroupTreeIndex1000Albums']
ours = b['real_time'] * {'ms': 1, 'us': 1e-3, 'ns': 1e-6, 's': 1e3}[b['time_unit']]
source = configparser.ConfigParser(interpolation=None, strict=False)
source.optionxform = str
source.read(sys.argv[2], encoding='cp932')
sections = [(s, list(source[s].items())) for s in source.sections()]
keys = sum(len(k) for _, k in sections)
times = []
for _ in range(20):
    start = time.perf_counter()
    out = configparser.ConfigParser(interpolation=None)
    out.optionxform = str
    for name, items in sections:
        out[name] = dict(items)
    with open(sys.argv[3], 'w', encoding='cp932') as f:
        out.write(f)
    times.append((time.perf_counter() - start) * 1000)
py = sorted(times)[len(times) // 2]
print(f"PHXTREE.INI of {len(sections)} sections, {keys} keys: rebuilt in {ours:.1f} ms under Wine; "
      f"configparser writes it in {py:.1f} ms; ratio {ours / py:.1f}")
PY
