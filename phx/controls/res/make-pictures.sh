#!/usr/bin/env bash
# Draws the bars' pictures and cursors (run from this folder; needs ImageMagick and python3).
# Every picture is on light grey (0xC0C0C0), which the bars make transparent: tool-bar
# buttons 22 x 22 (101-151), the help button 51 x 27 (201), section pictures 50 x 16
# (202-206), command-bar buttons 48 x 48 (211-229) with grey disabled twins (+30), the list
# pictures of labels 22 x 22 (280) and sections 48 x 48 (281), the drop-down arrow 11 x 22
# (282) and the customisation's instruction icon 26 x 21 (460); cursors 3 (hand), 4 (help
# hover), 5 and 6 (split moves).
set -euo pipefail
grey='#C0C0C0'
palette=('#1F5FBF' '#BF3F1F' '#2F8F3F' '#8F3FAF' '#CF8F1F' '#1F8F8F')

picture() {  # id width height colour label
  local id=$1 w=$2 h=$3 colour=$4 label=$5
  convert -size "${w}x${h}" "xc:$grey" -fill "$colour" -stroke black \
    -draw "roundrectangle 2,2 $((w - 3)),$((h - 3)) 3,3" \
    -fill white -stroke none -font DejaVu-Sans -pointsize $(( h < 20 ? 9 : h / 3 )) -gravity center \
    -annotate +0+0 "$label" -type TrueColor "BMP3:bmp$id.bmp"
}
disabled() {  # id width height label
  local id=$1 w=$2 h=$3 label=$4
  convert -size "${w}x${h}" "xc:$grey" -fill '#A0A0A0' -stroke '#808080' \
    -draw "roundrectangle 2,2 $((w - 3)),$((h - 3)) 3,3" \
    -fill '#E0E0E0' -stroke none -font DejaVu-Sans -pointsize $((h / 3)) -gravity center \
    -annotate +0+0 "$label" -type TrueColor "BMP3:bmp$id.bmp"
}

for id in $(seq 101 151); do picture "$id" 22 22 "${palette[$((id % 6))]}" "$((id % 100))"; done
picture 201 51 27 '#1F5FBF' '?'
for id in 202 203 204 205 206; do picture "$id" 50 16 '#404040' "$id"; done
for id in $(seq 211 229); do
  picture "$id" 48 48 "${palette[$((id % 6))]}" "$((id % 100))"
  disabled "$((id + 30))" 48 48 "$((id % 100))"
done
picture 280 22 22 '#606060' 'L'
picture 281 48 48 '#606060' 'S'
picture 460 26 21 '#1F5FBF' 'i'
convert -size 11x22 "xc:$grey" -fill black -stroke none -draw "polygon 2,9 8,9 5,13" -type TrueColor BMP3:bmp282.bmp

python3 - <<'PY'
import struct
def cursor(path, rows, hot):
    # 32 x 32 monochrome cursor: AND mask (1 = screen kept), XOR mask (1 = white / inverted).
    xor = bytearray(128); andm = bytearray(b'\xff' * 128)
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == '.': continue
            i = (31 - y) * 4 + x // 8; bit = 0x80 >> (x % 8)
            andm[i] &= ~bit
            if c == 'o': xor[i] |= bit
    header = struct.pack('<IiiHHIIiiII', 40, 32, 64, 1, 1, 0, 256, 0, 0, 2, 2)
    body = header + b'\0\0\0\0' + b'\xff\xff\xff\0' + bytes(xor) + bytes(andm)
    entry = struct.pack('<BBBBHHII', 32, 32, 2, 0, hot[0], hot[1], len(body), 22)
    open(path, 'wb').write(struct.pack('<HHH', 0, 2, 1) + entry + body)
hand = ['....##', '...#oo#', '...#oo#', '...#oo###', '...#oo#oo##', '.##oooooooo#', '#oooooooooo#',
        '#oooooooooo#', '.#ooooooooo#', '..#oooooooo#', '...#ooooo#', '....#####']
help_ = ['##', '#o#', '#oo#', '#ooo#  ###', '#oooo##ooo#', '#ooooo#o#oo#', '#oo###..#oo#', '#o#....#oo#',
         '##....#oo#', '......#oo#', '.........', '......#oo#']
h_ = ['.....#....#', '....##....##', '...#o#....#o#', '..#oo######oo#', '.#oooooooooooo#', '..#oo######oo#',
      '...#o#....#o#', '....##....##', '.....#....#']
v_ = [r[::-1] for r in h_]
v_ = ['....#', '...#o#', '..#ooo#', '.#ooooo#', '##.#o#.##', '...#o#', '...#o#', '##.#o#.##', '.#ooooo#',
      '..#ooo#', '...#o#', '....#']
cursor('cursor3.cur', hand, (5, 0))
cursor('cursor4.cur', help_, (0, 0))
cursor('cursor5.cur', h_, (7, 4))
cursor('cursor6.cur', v_, (4, 6))
PY
