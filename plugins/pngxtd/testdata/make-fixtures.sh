#!/usr/bin/env bash
# Makes the PNG fixtures of every kind with ImageMagick, each beside its reference: the
# picture as ImageMagick decodes it, composited over white, 8 bits a sample, blue-green-red
# (".bgr") or grey (".grey"). Usage: make-fixtures.sh [folder (this one)] [width height (13 7)]
# Each file is checked to be of the kind its name says (bit depth, colour type, interlace
# read from its header).
set -euo pipefail
out=${1:-$(cd "$(dirname "$0")" && pwd)}
cd "$out"
w=${2:-13} h=${3:-7}
# A picture with colour, grey steps and a vertical alpha ramp, at 16 bits a sample.
convert -size ${w}x${h} -depth 16 gradient:'#ff2000-#0040ff' \
  \( -size ${w}x${h} gradient:'#ffffff-#000000' -rotate 90 -resize ${w}x${h}\! \) \
  -compose Multiply -composite -depth 16 rgb16.ppm
convert rgb16.ppm \( -size ${h}x${w} gradient:white-black -rotate 90 \) -alpha off -compose CopyOpacity -composite alpha16.png
kind() {  # file depth type interlace
  local got
  got=$(od -An -tu1 -j24 -N5 "$1" | awk '{print $1, $2, $5}')
  [ "$got" = "$2 $3 ${4:-0}" ] || { echo "$1: depth, type, interlace are $got, not $2 $3 ${4:-0}" >&2; exit 1; }
}
make() {  # name depth type interlace magick-arguments...
  local name=$1 depth=$2 type=$3 lace=$4
  shift 4
  convert "$@" "$name.png"
  kind "$name.png" "$depth" "$type" "$lace"
  if [ "$type" = 0 ] || [ "$type" = 4 ]; then
    convert "$name.png" -background white -alpha remove -alpha off -depth 8 gray:"$name.grey"
  else
    convert "$name.png" -background white -alpha remove -alpha off -depth 8 bgr:"$name.bgr"
  fi
}
strip='-strip -define png:exclude-chunks=date,time'
make palette1 1 3 0 rgb16.ppm $strip -colors 2 -define png:color-type=3 -define png:bit-depth=1
make palette2 2 3 0 rgb16.ppm $strip -colors 4 -define png:color-type=3 -define png:bit-depth=2
make palette8 8 3 0 rgb16.ppm $strip -colors 200 -define png:color-type=3 -define png:bit-depth=8
# ImageMagick writes no palette with a transparency table of its own choosing: these two
# are written here, chunk by chunk (a 4-bit palette whose one clear entry is the only
# transparency, an 8-bit palette with an alpha ramp), and ImageMagick makes the reference.
python3 - "$w" "$h" <<'PY'
import struct, sys, zlib
w, h = int(sys.argv[1]), int(sys.argv[2])
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
def png(name, depth, palette, alphas, index):
    rows = b''
    for y in range(h):
        bits = ''.join(format(index(x, y), '0%db' % depth) for x in range(w))
        bits += '0' * (-len(bits) % 8)
        rows += b'\0' + bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    ihdr = struct.pack('>IIBBBBB', w, h, depth, 3, 0, 0, 0)
    data = (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + chunk(b'PLTE', bytes(sum(palette, ()))) +
            chunk(b'tRNS', bytes(alphas)) + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))
    open(name + '.png', 'wb').write(data)
png('palette4-clear', 4, [(i * 17, 255 - i * 17, (i * 50) % 256) for i in range(12)], [255, 255, 255, 0],
    lambda x, y: (x + y * 3) % 12)
png('palette8-alpha', 8, [(i, (i * 3) % 256, 255 - i) for i in range(200)], [i * 255 // 99 for i in range(100)],
    lambda x, y: (x * 13 + y * 29) % 200)
PY
for name in palette4-clear palette8-alpha; do
  convert "$name.png" -background white -alpha remove -alpha off -depth 8 bgr:"$name.bgr"
done
kind palette4-clear.png 4 3 0
kind palette8-alpha.png 8 3 0
for d in 1 2 4 8 16; do
  make grey$d $d 0 0 rgb16.ppm $strip -colorspace Gray -depth $d -define png:color-type=0 -define png:bit-depth=$d
done
make grey8-key 8 0 0 rgb16.ppm $strip -colorspace Gray -depth 8 -transparent 'gray(0)' -define png:color-type=0 -define png:bit-depth=8
make grey-alpha8 8 4 0 alpha16.png $strip -colorspace Gray -define png:color-type=4 -define png:bit-depth=8
make grey-alpha16 16 4 0 alpha16.png $strip -colorspace Gray -define png:color-type=4 -define png:bit-depth=16
make rgb8 8 2 0 rgb16.ppm $strip -define png:color-type=2 -define png:bit-depth=8
make rgb16 16 2 0 rgb16.ppm $strip -define png:color-type=2 -define png:bit-depth=16
make rgba8 8 6 0 alpha16.png $strip -define png:color-type=6 -define png:bit-depth=8
make rgba16 16 6 0 alpha16.png $strip -define png:color-type=6 -define png:bit-depth=16
make rgb8-interlaced 8 2 1 rgb16.ppm $strip -interlace PNG -define png:color-type=2 -define png:bit-depth=8
make palette8-interlaced 8 3 1 rgb16.ppm $strip -interlace PNG -colors 100 -define png:color-type=3 -define png:bit-depth=8
make rgba16-interlaced 16 6 1 alpha16.png $strip -interlace PNG -define png:color-type=6 -define png:bit-depth=16
rm -f rgb16.ppm alpha16.png
