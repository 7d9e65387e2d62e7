#!/usr/bin/env bash
# Makes the benchmarks' 200 camera-sized photos (4000 x 3000 JPEGs with a camera's Exif
# segment) once in PHX_BENCH_DIR (/tmp/phxbench-photos by default) and prints the folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
photos=${PHX_BENCH_DIR:-/tmp/phxbench-photos}
mkdir -p "$photos"
if [ ! -f "$photos/P0199.JPG" ]; then
  convert -size 4000x3000 gradient:navy-orange -attenuate 0.4 +noise Gaussian -quality 92 \
    -sampling-factor 2x2 "$photos/plain.jpg"
  # A camera's Exif segment (orientation, date, model and shooting data) after the start
  # marker, taken from the imaging fixtures.
  python3 - "$root/phx/imaging/testdata/camera6.jpg" "$photos/plain.jpg" "$photos/P0000.JPG" <<'PY'
import sys
camera, plain, out = (open(sys.argv[1], 'rb').read(), open(sys.argv[2], 'rb').read(), sys.argv[3])
i = 2
while camera[i + 1] != 0xE1:
    i += 2 + (camera[i + 2] << 8 | camera[i + 3])
app1 = camera[i:i + 2 + (camera[i + 2] << 8 | camera[i + 3])]
open(out, 'wb').write(plain[:2] + app1 + plain[2:])
PY
  rm "$photos/plain.jpg"
  for i in $(seq 1 199); do cp "$photos/P0000.JPG" "$photos/$(printf 'P%04d.JPG' "$i")"; done
fi
echo "$photos"
