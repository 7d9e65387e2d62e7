#!/bin/sh
# Has ImageMagick decode every file the writers wrote (xtd_write_samples) and compares its
# pixels with the PAM file beside it. Runs on the host, after the samples were written.
set -eu
folder=$1
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$folder" ] || { echo "no samples in $folder"; exit 1; }
count=0
for f in "$folder"/*.bmp "$folder"/*.gif "$folder"/*.png; do
  [ -e "$f" ] || continue
  convert "$f[0]" -depth 8 "PAM:$f.im.pam"
  count=$((count + 1))
done
echo "$count files decoded by ImageMagick"
# Each PNG's header has the depth and colour type its name gives (png_<kind>_d<depth>t<type>).
for f in "$folder"/png_*.png; do
  want=$(basename "$f" .png | sed 's/.*_d\([0-9]*\)t\([0-9]*\)$/\1 \2/')
  got=$(od -An -tu1 -j24 -N2 "$f" | awk '{print $1, $2}')
  [ "$got" = "$want" ] || { echo "$f: depth and colour type $got, not $want"; exit 1; }
done
[ "$count" -gt 0 ]
python3 "$here/compare_pam.py" "$folder"
