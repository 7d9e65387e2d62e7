#!/usr/bin/env bash
# Makes the JPEG fixtures of the imaging tests and the reference pictures of djpeg that the
# tests compare with. Run on Linux (ImageMagick, libjpeg-turbo-progs, exiftool); the
# results are committed, since the tests themselves run under Wine.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# A 33 x 20 picture with gradients and detail (33 wide: rows padded to 100 and 36 bytes).
convert -size 33x20 xc: -sparse-color bilinear '0,0 red 32,0 yellow 0,19 blue 32,19 white' \
  -fill black -draw 'line 3,3 29,16' -fill '#208040' -draw 'rectangle 20,2 26,8' "$tmp/src.ppm"
convert "$tmp/src.ppm" -colorspace Gray "$tmp/src.pgm"

# Baseline colour, JFIF 300 dots per inch, with a comment.
cjpeg -quality 90 "$tmp/src.ppm" > "$tmp/c.jpg"
convert "$tmp/c.jpg" -density 300 -units PixelsPerInch -set comment 'PHX test photo' colour.jpg
djpeg -pnm colour.jpg > colour.ppm
# Progressive colour.
cjpeg -quality 85 -progressive "$tmp/src.ppm" > progressive.jpg
djpeg -pnm progressive.jpg > progressive.ppm
# Grey, JFIF density in dots per centimetre (118 = 300 dpi).
cjpeg -quality 90 -grayscale "$tmp/src.pgm" > "$tmp/g.jpg"
convert "$tmp/g.jpg" -density 118 -units PixelsPerCentimeter grey.jpg
djpeg -pnm grey.jpg > grey.pgm
# Restart markers after every MCU row.
cjpeg -quality 90 -restart 1 "$tmp/src.ppm" > restart.jpg
djpeg -pnm restart.jpg > restart.ppm
# Components in three separate sequential scans, no subsampling.
printf '0;\n1;\n2;\n' > "$tmp/scans"
cjpeg -quality 90 -sample 1x1 -scans "$tmp/scans" "$tmp/src.ppm" > separate.jpg
djpeg -pnm separate.jpg > separate.ppm
# Luminance in one scan, both chroma components together in a second.
printf '0;\n1 2;\n' > "$tmp/scans2"
cjpeg -quality 90 -sample 1x1 -scans "$tmp/scans2" "$tmp/src.ppm" > twoscans.jpg
djpeg -pnm twoscans.jpg > twoscans.ppm
# A tall picture for the progress steps (500 rows).
convert -size 8x500 gradient:white-navy "$tmp/tall.ppm"
cjpeg -quality 50 "$tmp/tall.ppm" > tall.jpg
# Arithmetic coding.
cjpeg -quality 90 -arithmetic "$tmp/src.ppm" > arithmetic.jpg
# CMYK.
convert "$tmp/src.ppm" -colorspace CMYK -quality 90 cmyk.jpg

# Camera-style photos: no JFIF segment, resolution and items in Exif.
cjpeg -quality 80 "$tmp/src.ppm" | python3 -c '
import sys
d = sys.stdin.buffer.read()
assert d[2:4] == b"\xff\xe0"
n = int.from_bytes(d[4:6], "big")
sys.stdout.buffer.write(d[:2] + d[4 + n:])' > "$tmp/nojfif.jpg"
cp "$tmp/nojfif.jpg" camera6.jpg
exiftool -q -overwrite_original -EXIF:Make='PHX' -EXIF:Model='PHX Camera 1' \
  -EXIF:Orientation#=6 -EXIF:XResolution=72 -EXIF:YResolution=72 -EXIF:ResolutionUnit=inches \
  -EXIF:DateTimeOriginal='2001:02:03 04:05:06' -EXIF:ExposureTime=1/125 -EXIF:FNumber=2.8 \
  -EXIF:ExposureProgram#=2 -EXIF:ISO=200 -EXIF:ShutterSpeedValue=1/125 \
  -EXIF:ApertureValue=2.8 -EXIF:ExposureCompensation=-1/3 -EXIF:MaxApertureValue=2.0 \
  -EXIF:SubjectDistance=1.5 -EXIF:MeteringMode#=5 -EXIF:LightSource#=1 -EXIF:Flash#=1 \
  -EXIF:FocalLength=6.3 camera6.jpg
cp "$tmp/nojfif.jpg" camera8.jpg
exiftool -q -overwrite_original -EXIF:Orientation#=8 -EXIF:XResolution=100 \
  -EXIF:YResolution=100 -EXIF:ResolutionUnit=cm camera8.jpg
cp "$tmp/nojfif.jpg" camera3.jpg
exiftool -q -overwrite_original -EXIF:Orientation#=3 camera3.jpg

# A grey 16 x 16 picture (Y = Cb = Cr = 128) in variants of the colour rules.
convert -size 16x16 xc:'#808080' "$tmp/grey128.ppm"
cjpeg -quality 90 "$tmp/grey128.ppm" > "$tmp/g128.jpg"
python3 - "$tmp/g128.jpg" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
assert d[2:4] == b'\xff\xe0'
n = int.from_bytes(d[4:6], 'big')
jfif, body = d[2:4 + n], d[4 + n:]
def with_ids(data, ids):
    out = bytearray(data)
    i = 0
    while True:
        i = out.index(b'\xff', i)
        m = out[i + 1]
        if m in (0xc0, 0xc1, 0xc2):
            for k in range(3):
                out[i + 10 + 3 * k] = ids[k]
        elif m == 0xda:
            for k in range(out[i + 4]):
                out[i + 5 + 2 * k] = ids[k]
            return bytes(out)
        if m in (0xd8, 0x01) or 0xd0 <= m <= 0xd7:
            i += 2
        else:
            i += 2 + int.from_bytes(out[i + 2:i + 4], 'big')
g4jp = b'\xff\xe0\x00\x10G4JP\x00' + bytes(9)
open('g4jp.jpg', 'wb').write(d[:2] + g4jp + body)
open('yiq.jpg', 'wb').write(d[:2] + with_ids(body, [1, 4, 5]))
open('yiq-jfif.jpg', 'wb').write(d[:2] + jfif + with_ids(body, [1, 4, 5]))
PY

# "G4JP" pictures of one colour whose components are stored as they are (no conversion when
# written, quality 100 keeps a flat picture exact): a dark one whose X term is negative,
# white and black.
for c in 'dark 100 20 128' 'white 255 128 128' 'black 0 128 128'; do
  set -- $c
  python3 -c "import sys; sys.stdout.buffer.write(b'P6\n16 16\n255\n' + bytes([$2, $3, $4]) * 256)" \
    > "$tmp/lab.ppm"
  cjpeg -rgb -quality 100 "$tmp/lab.ppm" > "$tmp/lab.jpg"
  python3 - "$tmp/lab.jpg" "g4jp-$1.jpg" <<'PY'
import sys
d = open(sys.argv[1], 'rb').read()
open(sys.argv[2], 'wb').write(d[:2] + b'\xff\xe0\x00\x10G4JP\x00' + bytes(9) + d[2:])
PY
done
rm -f ./*_original
ls -l
