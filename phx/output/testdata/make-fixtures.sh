#!/usr/bin/env bash
# Makes the camera photos the output journeys export: small JPEGs with Exif text that
# holds markup, quotes and ampersands, and a file name with an ampersand. Run on Linux
# (ImageMagick, exiftool); the files are kept beside this script.
set -euo pipefail
cd "$(dirname "$0")"
convert -size 640x480 gradient:'#4060a0-#e0c080' -quality 70 camera.jpg
exiftool -q -overwrite_original -EXIF:Make='PHX & Co' -EXIF:Model='<script>alert("A&B")</script>' \
  -EXIF:DateTimeOriginal='2024:03:09 12:30:00' camera.jpg
convert -size 320x240 plasma:fractal -seed 7 -quality 70 'a&b.jpg' 2>/dev/null || convert -size 320x240 xc:'#80a040' -quality 70 'a&b.jpg'
exiftool -q -overwrite_original -EXIF:Make='PHX' -EXIF:DateTimeOriginal='2023:12:31 09:05:00' 'a&b.jpg'
convert -size 300x800 gradient:'#202020-#f0f0f0' -quality 70 tall.jpg
