#!/usr/bin/env bash
# Runs the similar-picture scoring benchmark under Wine, then natively on the same data:
# numpy computing the same weighted distances over the exported feature blocks, and
# ImageMagick making 64-colour histograms of the same pictures at 128 x 128 in one run.
# numpy comes from the system when it is there (Debian package python3-numpy), else from a
# venv under the build folder.
# Usage: [IM_PICTURES=n] bench/search/run-similar-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
python=python3
# The Debian package python3-numpy serves the system's interpreter, which another one
# earlier on PATH may hide.
if ! python3 -c "import numpy" 2>/dev/null && /usr/bin/python3 -c "import numpy" 2>/dev/null; then
  python=/usr/bin/python3
fi
if ! "$python" -c "import numpy" 2>/dev/null; then
  python=$build/bench-venv/bin/python
  if ! "$python" -c "import numpy" 2>/dev/null; then
    python3 -m venv "$build/bench-venv"
    "$build/bench-venv/bin/pip" install -q numpy || {
      echo "numpy is not to be had: install the Debian package python3-numpy" >&2
      exit 1
    }
  fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
PHX_BENCH_EXPORT="Z:$(echo "$work" | tr '/' '\\')" \
  "$root/tools/wine-run.sh" "$build/wineprefix" "$build/tests/similar_score_bench.exe"
echo "ranked by simseek.dll: $(sed -n '2p' "$work/ranked.txt") ... last $(tail -1 "$work/ranked.txt")"
"$python" "$root/bench/search/similar_scores.py" "$work"
# The packaged ImageMagick itself (a wrapper of another name may stand first on PATH).
convert=/usr/bin/convert
[ -x "$convert" ] || convert=$(command -v convert)
# IM_PICTURES limits ImageMagick to the first pictures (one run of all 10,000 holds them
# all in memory at once and takes many minutes).
cd "$work/work/photos"
files=(./*.BMP)
pictures=${#files[@]}
if [ -n "${IM_PICTURES:-}" ] && [ "$IM_PICTURES" -lt "$pictures" ]; then pictures=$IM_PICTURES; fi
start=$(date +%s.%N)
"$convert" "${files[@]:0:$pictures}" -resize '128x128!' -colors 64 -format '%c' histogram:info:- \
  | grep -c ':' > "$work/histogram-lines" || true
end=$(date +%s.%N)
cd "$root"
printf 'ImageMagick: %d pictures resized to 128x128 with 64-colour histograms in %.2f s = %.0f pictures/s (%s histogram lines)\n' \
  "$pictures" "$(echo "$end - $start" | bc -l)" "$(echo "$pictures / ($end - $start)" | bc -l)" "$(cat "$work/histogram-lines")"
