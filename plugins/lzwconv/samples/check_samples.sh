#!/bin/sh
# Has ImageMagick decode every file the writers wrote (xtd_write_samples) and compares its
# pixels with the PAM file beside it. Runs on the host, after the samples were written.
set -eu
folder=$1
here=$(cd "$(dirname "$0")" && pwd)
[ -d "$folder" ] || { echo "no samples in $folder"; exit 1; }
count=0
for f in "$folder"/*.bmp "$folder"/*.gif; do
  [ -e "$f" ] || continue
  convert "$f[0]" -depth 8 "PAM:$f.im.pam"
  count=$((count + 1))
done
echo "$count files decoded by ImageMagick"
[ "$count" -gt 0 ]
python3 "$here/compare_pam.py" "$folder"
