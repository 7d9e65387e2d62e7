#!/usr/bin/env bash
# Makes the four-colour JPEG fixtures as print tools leave them, each beside ImageMagick's
# decoding as blue-green-red (".bgr"): "ycck.jpg" as ImageMagick writes CMYK (YCCK-coded,
# Adobe segment, inverted samples), "cmyk.jpg" as libvips writes it (plain CMYK, Adobe
# segment, inverted samples). Usage: make-fixtures.sh [folder (this one)]
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")" && pwd)}
cd "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
convert -size 24x16 gradient:'#ff2000-#0040ff' \( -size 16x24 gradient:white-black -rotate 90 \) \
  -compose Multiply -composite "$work/src.ppm"
convert "$work/src.ppm" -strip -colorspace CMYK -quality 95 ycck.jpg
convert "$work/src.ppm" -colorspace CMYK -depth 8 "$work/cmyk.tif"
vips copy "$work/cmyk.tif" "cmyk.jpg[Q=95,strip]"
for f in cmyk ycck; do
  convert "$f.jpg" -colorspace sRGB -depth 8 bgr:"$f.bgr"
done
