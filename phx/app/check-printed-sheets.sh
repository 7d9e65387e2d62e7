#!/usr/bin/env bash
# The photo sheets PHX prints (under Wine, to a PostScript file printer) as the host renders
# them with Ghostscript: 25 photos with two copies of the index sheets on four-cell paper.
# Sheet 1 holds index sheet 1 (photos 1-20, a full grid) in its right column and index
# sheet 2 (photos 21-25, one column of thumbnails) in its left, each cell framed by a black
# cut line; sheet 2 holds photos with their dates in orange.
# The seal sheet: the one photo on labels 3 to 5 of a 4 x 4 sheet of oval labels, the
# others left blank, the corners of each printed label outside its oval, the gold band of
# the shipped frame along the top of each printed label.
# The template pages: five photos on the shipped four-photo layout, all four frames filled
# on page 1 and only the first on page 2.
# The matched image print: the reader's stand-in picture (green above blue) turned onto the
# upright page, blue on the left and green on the right, colours and rows as the reader meant.
# Usage: check-printed-sheets.sh PREFIX SOURCE_DIR TEST_EXE
set -euo pipefail
prefix=$1 src=$2 exe=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
PHXPRINT_KEEP="Z:${out//\//\\}" SUITE_SOURCE_DIR="Z:${src//\//\\}" \
  "$src/tools/wine-run.sh" "$prefix" "$exe" \
  --gtest_filter='*TwentyFivePhotos*:*SealSheet*:*FourPhotoTemplate*:*MatchingReader*:*TheAlbumListPrintsTheLook*:*AnotherCategorysTemplate*' \
  >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
for job in photo label album pim oval table-framed table-shadows table-plain table-details table-memo; do
  [ -f "$out/$job.ps" ] || { echo "no job $job kept"; cat "$out/log"; exit 1; }
done
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -dFirstPage=1 -dLastPage=2 -sOutputFile="$out/sheet-%d.ppm" "$out/photo.ps"
# The cut lines are a tenth of a millimetre: sheet 1 once more at the printer's resolution.
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r300 -dFirstPage=1 -dLastPage=1 -sOutputFile="$out/fine.ppm" "$out/photo.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -sOutputFile="$out/label.ppm" "$out/label.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -sOutputFile="$out/album-%d.ppm" "$out/album.ps"
[ -f "$out/album-2.ppm" ] && [ ! -f "$out/album-3.ppm" ] || { echo "the template job is not two pages"; exit 1; }
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -sOutputFile="$out/pim.ppm" "$out/pim.ps"
python3 - "$out/sheet-1.ppm" "$out/sheet-2.ppm" "$out/fine.ppm" "$out/label.ppm" "$out/album-1.ppm" "$out/album-2.ppm" "$out/pim.ppm" <<'PY'
import sys

def read(path):
    data = open(path, 'rb').read()
    parts, i = [], 0
    while len(parts) < 4:
        while data[i:i + 1].isspace():
            i += 1
        if data[i:i + 1] == b'#':
            while data[i:i + 1] != b'\n':
                i += 1
            continue
        j = i
        while not data[j:j + 1].isspace():
            j += 1
        parts.append(data[i:j])
        i = j
    w, h = int(parts[1]), int(parts[2])
    return w, h, data[i + 1:]

def pixel(img, x, y):
    w, h, px = img
    k = (y * w + x) * 3
    return px[k], px[k + 1], px[k + 2]

def inked(img, x0, y0, x1, y1):
    n = sum(1 for y in range(y0, y1) for x in range(x0, x1) if sum(pixel(img, x, y)) < 600)
    return n / max(1, (x1 - x0) * (y1 - y0))

mm = 50 / 25.4  # pixels a millimetre at 50 dpi
sheet = read(sys.argv[1])
w, h = sheet[0], sheet[1]
print(f"sheet 1: {w} x {h} pixels")
ok = abs(w - 210 * mm) < 3 and abs(h - 297 * mm) < 3
# The L-size cells of the built-in paper: 8.0 mm and 6.0 mm in, 89 x 127 mm, 16 mm and 21.5 mm apart.
def cell(col, row):
    x = 8.0 + col * (89 + 16)
    y = 6.0 + row * (127 + 21.5)
    return int(x * mm), int(y * mm), int((x + 89) * mm), int((y + 127) * mm)
right, left = cell(1, 0), cell(0, 0)
# The left three quarters of each top cell's inner area: full of thumbnails on the right
# (photos 1-20), empty on the left (photos 21-25 stand in its rightmost column).
def body(c):
    x0, y0, x1, y1 = c
    return x0 + 8, y0 + 8, x0 + (x1 - x0) * 3 // 4, y1 - 8
full, sparse = inked(sheet, *body(right)), inked(sheet, *body(left))
print(f"index sheet 1 inked {full:.2f}, index sheet 2 inked {sparse:.2f}")
ok &= full > 0.3 and sparse < 0.05
fine = read(sys.argv[3])
fmm = 300 / 25.4
x = int((8.0 + 105 + 44.5) * fmm)
edge = int(6.0 * fmm)
line = min((pixel(fine, x, y) for y in range(edge - 4, edge + 2)), key=max)
print(f"cut line above the top right cell: {line}")
ok &= max(line) < 100
photos = read(sys.argv[2])
orange = sum(1 for y in range(photos[1]) for x in range(photos[0])
             if (lambda p: p[0] > 200 and 90 < p[1] < 170 and p[2] < 80)(pixel(photos, x, y)))
print(f"orange date pixels on sheet 2: {orange}")
ok &= orange > 20
# The seal sheet: labels of 24 x 17 mm, 51 mm and 108.5 mm in, 4 mm apart.
seals = read(sys.argv[4])
def label(i):
    x, y = 51 + (i % 4) * 28, 108.5 + (i // 4) * 21
    return x, y
for i in range(8):
    x, y = label(i)
    centre = inked(seals, int((x + 9) * mm), int((y + 6) * mm), int((x + 15) * mm), int((y + 11) * mm))
    corner = inked(seals, int((x + 0.3) * mm), int((y + 0.3) * mm), int((x + 2.5) * mm), int((y + 2.5) * mm))
    printed = 2 <= i <= 4
    w, h, _ = seals
    band = [pixel(seals, px, py) for py in range(int((y + 0.7) * mm), int((y + 1.9) * mm))
            for px in range(int((x + 9) * mm), int((x + 15) * mm))]
    gold = sum(1 for p in band if p[0] > 160 and 110 < p[1] < 200 and p[2] < 110) / max(1, len(band))
    print(f"label {i + 1}: centre inked {centre:.2f}, corner inked {corner:.2f}, gold band {gold:.2f}")
    ok &= (centre > 0.5) == printed and corner < 0.2 and (gold > 0.6) == printed
# The template's photo frames: 85 x 64 mm at 15 and 110 mm across, 25 and 145 mm down.
frames = [(15, 25), (110, 25), (15, 145), (110, 145)]
for page, filled in ((4, 4), (5, 1)):
    img = read(sys.argv[page + 1])
    for n, (x, y) in enumerate(frames):
        a = inked(img, int((x + 5) * mm), int((y + 5) * mm), int((x + 80) * mm), int((y + 59) * mm))
        print(f"template page {page - 3}, frame {n + 1}: inked {a:.2f}")
        ok &= (a > 0.5) == (n < filled)
matched = read(sys.argv[7])
def share(img, x0, x1, test):
    w, h, _ = img
    pts = [(x, y) for y in range(int(40 * mm), int(250 * mm), 4) for x in range(x0, x1, 4)]
    return sum(1 for x, y in pts if test(pixel(img, x, y))) / len(pts)
blue = lambda p: p[2] > 150 and p[0] < 60 and p[1] < 60
green = lambda p: p[1] > 150 and p[0] < 60 and p[2] < 60
left = share(matched, int(40 * mm), int(95 * mm), blue)
right = share(matched, int(115 * mm), int(170 * mm), green)
print(f"matched print: blue on the left {left:.2f}, green on the right {right:.2f}")
ok &= left > 0.9 and right > 0.9
sys.exit(0 if ok else 1)
PY
