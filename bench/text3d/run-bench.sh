#!/usr/bin/env bash
# Times the text tools composing a line of 149 characters (size 72, antialias factor 5,
# shadow and border) and the 3-D text filter's apply on a 4000 x 3000 picture under Wine,
# then natively ImageMagick drawing the same line in the same IPA face (plain, and with a
# shadow) and POV-Ray rendering "abcde" extruded in that face at 4000 x 3000 (best of three).
# Usage: bench/text3d/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./text3d_bench.exe --benchmark_format=csv) \
  2>"$work/stderr" | tr -d '\r' | awk -F, '
  /^"BM_/ { name = $1; gsub(/"|\/iterations:[0-9]+/, "", name); printf "%-28s %9.1f ms\n", name, $3 }'
. "$root/bench/timed.sh"
line='Composing a full line of text: 149 characters in the IPA Gothic face at size 72, antialiased, with shadow and border. テキストの合成と影と縁取り。日本語の文字を一行に並べて測る。!'
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
plain=$(timed convert -background white -fill blue -font "$font" -pointsize 72 "label:$line" "$work/plain.png")
shadow=$(timed convert -background none -fill blue -font "$font" -pointsize 72 "label:$line" \
  \( +clone -background black -shadow 80x2+4+4 \) +swap -background white -layers merge +repage "$work/shadow.png")
echo "ImageMagick label, 149 characters at 72:          $plain ms"
echo "ImageMagick label with a shadow:                  $shadow ms"
if command -v povray >/dev/null; then
  cat >"$work/text.pov" <<POV
camera { location <1.4, 0.35, -3.6> look_at <1.4, 0.35, 0> }
light_source { <-5, 10, -20> color rgb 1 }
background { color rgb 0 }
text { ttf "$font" "abcde" 0.5, 0 pigment { color rgb <0.8, 0.8, 1> } finish { specular 0.4 } }
POV
  pov=$(cd "$work" && timed povray -D +W4000 +H3000 +Itext.pov +Otext.png)
  echo "POV-Ray extruded \"abcde\" at 4000 x 3000:         $pov ms"
else
  echo "POV-Ray is not installed (Debian package povray)"
fi
