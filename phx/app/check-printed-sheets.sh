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
# The album list as the album window shows it: the framed view over the wallpaper (frames
# in every cell, their transparent corners showing the wallpaper's band at that place, the
# wallpaper below the cells), the dark shadows (grey, and only where the job without them
# differs), the names in the wallpaper's text colour (white), and on the paper turned across
# the file type and colour mode columns, the Exif text wrapped on four lines, the memo, and
# the keywords' text on two lines.
# The template of another category: the photos seen through the oval mask, the background
# picture (green) in the frame's corners.
# The jobs come from the printing journey's own run (phxprinting_journey_test with
# PHXPRINT_KEEP naming the folder), which the test run makes empty before the journey starts.
# Usage: check-printed-sheets.sh --clear FOLDER   (empties the folder for the journey)
#        check-printed-sheets.sh FOLDER           (checks the jobs the journey kept there)
set -euo pipefail
if [ "$1" = --clear ]; then
  rm -rf "$2"
  mkdir -p "$2"
  exit 0
fi
out=$1
for job in photo label album pim oval table-framed table-framed-design table-shadows table-plain table-details table-memo; do
  [ -f "$out/$job.ps" ] || { echo "no job $job kept in $out"; exit 1; }
done
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -dFirstPage=1 -dLastPage=2 -sOutputFile="$out/sheet-%d.ppm" "$out/photo.ps"
# The cut lines are a tenth of a millimetre: sheet 1 once more at the printer's resolution.
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r300 -dFirstPage=1 -dLastPage=1 -sOutputFile="$out/fine.ppm" "$out/photo.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -sOutputFile="$out/label.ppm" "$out/label.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -sOutputFile="$out/album-%d.ppm" "$out/album.ps"
[ -f "$out/album-2.ppm" ] && [ ! -f "$out/album-3.ppm" ] || { echo "the template job is not two pages"; exit 1; }
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -sOutputFile="$out/pim.ppm" "$out/pim.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -sOutputFile="$out/framed.ppm" "$out/table-framed.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -sOutputFile="$out/framed-design.ppm" "$out/table-framed-design.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r150 -sOutputFile="$out/shadows.ppm" "$out/table-shadows.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r150 -sOutputFile="$out/plain.ppm" "$out/table-plain.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r100 -sOutputFile="$out/details.ppm" "$out/table-details.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r100 -sOutputFile="$out/memo.ppm" "$out/table-memo.ps"
gs -q -dNOPAUSE -dBATCH -sDEVICE=ppmraw -r50 -dFirstPage=1 -dLastPage=1 -sOutputFile="$out/oval.ppm" "$out/oval.ps"
python3 - "$out/sheet-1.ppm" "$out/sheet-2.ppm" "$out/fine.ppm" "$out/label.ppm" "$out/album-1.ppm" "$out/album-2.ppm" "$out/pim.ppm" "$out" <<'PY'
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
out = sys.argv[8] + '/'
wall_blue = lambda p: p[2] > 100 and p[0] < 80 and p[1] < 80
wall_teal = lambda p: p[1] > 80 and p[2] > 80 and p[0] < 70
# The framed view (50 dpi, upright A4, margins 30 mm). The wallpaper's tile is 32 screen
# pixels high, blue above its last 8 rows of teal, tiled from the printable area's corner.
unit, dpi = map(int, open(out + 'table-units.txt').read().split())
mm = 50 / 25.4
img = read(out + 'framed.ppm')
w, h, _ = img
red = lambda p: p[0] > 150 and p[1] < 90 and p[2] < 90
seen, frames = set(), []
for y in range(h):
    for x in range(w):
        if (x, y) in seen or not red(pixel(img, x, y)):
            continue
        stack, box = [(x, y)], [x, y, x, y]
        seen.add((x, y))
        while stack:
            cx, cy = stack.pop()
            box = [min(box[0], cx), min(box[1], cy), max(box[2], cx), max(box[3], cy)]
            for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                if 0 <= nx < w and 0 <= ny < h and (nx, ny) not in seen and red(pixel(img, nx, ny)):
                    seen.add((nx, ny))
                    stack.append((nx, ny))
        if box[2] - box[0] > 10 and box[3] - box[1] > 10:
            frames.append(box)
print(f"framed view: {len(frames)} frames")
ok &= len(frames) == 5
for b in frames:
    for x, y in ((b[0] + 1, b[1] + 1), (b[2] - 1, b[1] + 1), (b[0] + 1, b[3] - 1), (b[2] - 1, b[3] - 1)):
        screen = int((y / mm - 30) / 25.4 * dpi)
        want = wall_teal if screen % 32 >= 24 else wall_blue
        p = pixel(img, x, y)
        if not want(p):
            print(f"frame corner at {x},{y} shows {p}, not the wallpaper's band there")
            ok = False
below = [pixel(img, x, y) for y in range(int(150 * mm), int(260 * mm)) for x in range(int(35 * mm), int(175 * mm))]
b, t = sum(map(wall_blue, below)) / len(below), sum(map(wall_teal, below)) / len(below)
print(f"wallpaper below the cells: blue {b:.2f}, teal {t:.2f}")
ok &= abs(b - 0.75) < 0.05 and abs(t - 0.25) < 0.05
# The framed view over the window design's picture: each frame's corners show what lies
# beside the frame on its row, not the white paper.
img = read(out + 'framed-design.ppm')
corners = 0
for b in frames:
    for x, y, beside in ((b[0] + 1, b[1] + 1, b[0] - 2), (b[2] - 1, b[3] - 1, b[2] + 2)):
        p, q = pixel(img, x, y), pixel(img, beside, y)
        corners += 1
        if max(abs(u - v) for u, v in zip(p, q)) > 12 or min(p) > 225:
            print(f"design: frame corner at {x},{y} shows {p}, beside it {q}")
            ok = False
print(f"design: {corners} frame corners checked")
# Shadows: the job with dark shadows against the one without (150 dpi).
mm = 150 / 25.4
a, c = read(out + 'shadows.ppm'), read(out + 'plain.ppm')
diffs = [pixel(a, x, y) for y in range(int(30 * mm), int(100 * mm)) for x in range(int(30 * mm), int(180 * mm))
         if max(abs(u - v) for u, v in zip(pixel(a, x, y), pixel(c, x, y))) > 40]
grey = sum(1 for p in diffs if max(p) - min(p) < 30 and max(p) < 160)
print(f"shadows: {len(diffs)} pixels differ, {grey} of them grey")
ok &= len(diffs) > 500 and grey == len(diffs)
# The names of the first row in white: the lower quarter of the row between its white cell
# lines, the cell lines' own columns left out.
white = lambda p: min(p) > 225
x0, x1 = int(31 * mm), int(150 * mm)
probe = range(x0, x1, 3)
rows = [y for y in range(int(29 * mm), int(110 * mm)) if sum(1 for x in probe if white(pixel(c, x, y))) > 0.6 * len(probe)]
groups = []
for y in rows:
    if groups and y - groups[-1][-1] <= 1:
        groups[-1].append(y)
    else:
        groups.append([y])
if len(groups) < 2:
    print("no cell lines found in the list")
    ok = False
else:
    top, bottom = groups[0][-1] + 1, groups[1][0]
    lines = {x for x in range(x0, x1) if sum(1 for y in range(top, bottom) if white(pixel(c, x, y))) > 0.6 * (bottom - top)}
    names = sum(1 for y in range(top + (bottom - top) * 3 // 4, bottom) for x in range(x0, x1)
                if x not in lines and white(pixel(c, x, y)))
    print(f"white name pixels in the first row: {names}")
    ok &= names > 100
# The detail views on the paper turned across (100 dpi; the page's top is the picture's
# left). Column widths are units of the icon-title font's height, in screen pixels.
mm = 100 / 25.4

def spans(kinds):
    x, found = 30 + 3 * 25.4 / dpi, {}
    for kind, units in kinds:
        width = units * unit * 25.4 / dpi
        found[kind] = (x, x + width)
        x += width
    return found

def across(img, X, Y):
    return pixel(img, Y, img[1] - 1 - X)

def inked_rows(img, span):
    # Inked rows of the column in each cell, the cells parted by the cell lines.
    a0, a1 = int((span[0] + 0.5) * mm), int(min(span[1] - 0.5, 265) * mm)
    probe = range(int(31 * mm), int(266 * mm), 4)
    dark = lambda p: sum(p) < 300
    cells, on_line = [], False
    for Y in range(int(29 * mm), int(181 * mm)):
        if sum(1 for X in probe if dark(across(img, X, Y))) > 0.5 * len(probe):
            if not on_line:
                cells.append(0)
            on_line = True
            continue
        on_line = False
        if cells and any(dark(across(img, X, Y)) for X in range(a0, a1)):
            cells[-1] += 1
    return cells[:-1]

details = read(out + 'details.ppm')
found = spans([(0, 5), (1, 9), (2, 6), (3, 8), (4, 7), (5, 10), (10, 10), (6, 5), (7, 7)])
for kind in (4, 6):
    cells = inked_rows(details, found[kind])
    print(f"details, column {kind}: inked rows {cells}")
    ok &= len(cells) == 5 and min(cells) > 0
memo = read(out + 'memo.ppm')
found = spans([(0, 7), (1, 9), (11, 26), (8, 26), (9, 26)])
exif, notes, keywords = (inked_rows(memo, found[k]) for k in (11, 8, 9))
print(f"memo view: Exif {exif}, memo {notes}, keywords {keywords}")
line = max(notes) if notes else 0
ok &= len(exif) == 5 and len(notes) == 5 and len(keywords) == 5 and min(notes) > 0
ok &= max(exif) > 3.5 * line and min(keywords) > 1.5 * line
# The other category's template (50 dpi, page 1): frame 1 of 85 x 64 mm at 15, 25 mm,
# green in its corners, the photo in its middle.
mm = 50 / 25.4
oval = read(out + 'oval.ppm')
green = lambda p: p[1] > 120 and p[0] < 60 and p[2] < 60
for x, y in ((18, 28), (97, 28), (18, 86), (97, 86)):
    p = pixel(oval, int(x * mm), int(y * mm))
    print(f"template frame corner {x}, {y} mm: {p}")
    ok &= green(p)
middle = pixel(oval, int(57.5 * mm), int(57 * mm))
print(f"template frame middle: {middle}")
ok &= not green(middle)
sys.exit(0 if ok else 1)
PY
