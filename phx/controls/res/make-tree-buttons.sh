#!/usr/bin/env bash
# Draws the album tree pane's button pictures (run from this folder; needs ImageMagick and
# the IPA Gothic font): 261 and 268 (73 x 23: a yellow folder or a blue book beside the words
# フォルダ / アルバム), 262/263 and 269/270 (17 x 17: tree symbol, list page or book), 264 (up
# arrow), 265 (menu symbol), 266/267 (down and up triangles). Light grey (0xC0C0C0) is
# transparent.
set -euo pipefail
font=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf
grey='#C0C0C0'
small() { convert -size 17x17 "xc:$grey" "$@" -type TrueColor "BMP3:$out"; }

out=bmp261.bmp
convert -size 73x23 "xc:$grey" \
  -fill '#F0C800' -stroke '#806000' -draw 'polygon 3,6 9,6 11,8 20,8 20,18 3,18' \
  -stroke none -fill black -font "$font" -pointsize 11 -draw 'text 24,16 "フォルダ"' \
  -type TrueColor "BMP3:$out"
out=bmp268.bmp
convert -size 73x23 "xc:$grey" \
  -fill '#2050C0' -stroke '#102060' -draw 'rectangle 5,4 18,19' -stroke '#E0E0E0' -draw 'line 7,5 7,18' \
  -stroke none -fill black -font "$font" -pointsize 11 -draw 'text 24,16 "アルバム"' \
  -type TrueColor "BMP3:$out"
# Tree symbol: a trunk with three branches ending in small boxes.
tree=(-stroke black -draw 'line 4,3 4,13' -draw 'line 4,5 8,5' -draw 'line 4,9 8,9' -draw 'line 4,13 8,13'
      -fill '#F0C800' -draw 'rectangle 2,1 6,4' -draw 'rectangle 9,3 13,7' -draw 'rectangle 9,7 13,11'
      -draw 'rectangle 9,11 13,15')
out=bmp262.bmp; small "${tree[@]}"
out=bmp269.bmp; small "${tree[@]}"
out=bmp263.bmp; small -fill white -stroke black -draw 'rectangle 3,1 13,15' \
  -draw 'line 5,4 11,4' -draw 'line 5,7 11,7' -draw 'line 5,10 11,10' -draw 'line 5,13 9,13'
out=bmp270.bmp; small -fill '#2050C0' -stroke '#102060' -draw 'rectangle 4,2 13,15' -stroke '#E0E0E0' -draw 'line 6,3 6,14'
out=bmp264.bmp; small -fill black -stroke none -draw 'polygon 8,2 14,8 10,8 10,14 6,14 6,8 2,8'
out=bmp265.bmp; small -fill black -stroke none -draw 'rectangle 3,3 13,4' -draw 'rectangle 3,7 13,8' \
  -draw 'rectangle 3,11 13,12'
out=bmp266.bmp; small -fill black -stroke none -draw 'polygon 3,6 13,6 8,11'
out=bmp267.bmp; small -fill black -stroke none -draw 'polygon 3,11 13,11 8,6'
