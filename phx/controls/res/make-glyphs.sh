#!/bin/sh
# Draws the arrow pictures of the "previous" / "next" buttons (12 x 12, 16 colours): a
# black triangle (dark grey when disabled, with a white shadow) on light grey, which the
# loader maps to the button face colour.
# Usage: make-glyphs.sh (writes glyph401.bmp .. glyph404.bmp beside itself)
set -e
cd "$(dirname "$0")"
bg='#c0c0c0'
left='polygon 8,2 8,9 4,5'
right='polygon 3,2 3,9 7,5'
convert -size 12x12 xc:"$bg" +antialias -fill black -draw "$left" -type Palette -colors 16 BMP3:glyph401.bmp
convert -size 12x12 xc:"$bg" +antialias -fill black -draw "$right" -type Palette -colors 16 BMP3:glyph402.bmp
convert -size 12x12 xc:"$bg" +antialias -fill white -draw "polygon 9,3 9,10 5,6" \
  -fill '#808080' -draw "$left" -type Palette -colors 16 BMP3:glyph403.bmp
convert -size 12x12 xc:"$bg" +antialias -fill white -draw "polygon 4,3 4,10 8,6" \
  -fill '#808080' -draw "$right" -type Palette -colors 16 BMP3:glyph404.bmp
