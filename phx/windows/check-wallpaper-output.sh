#!/usr/bin/env bash
# The desktop wallpaper file the album program writes (under Wine) must open in other
# programs: ImageMagick identifies it as a BMP of the photo's size.
# Usage: check-wallpaper-output.sh PREFIX SOURCE_DIR TEST_EXE
set -euo pipefail
prefix=$1 src=$2 exe=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
WCMDS_SAMPLES="Z:${out//\//\\}" \
  "$src/tools/wine-run.sh" "$prefix" "$exe" --gtest_filter=WindowCommands.WallpaperIsWrittenAndNamedByTheDesktop \
  >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
info=$(identify -format '%m %w %h' "$out/wallpaper.bmp")
echo "wallpaper: $info"
case "$info" in "BMP 6 4" | "BMP3 6 4") ;; *) echo "  expected a BMP of 6 x 4"; exit 1 ;; esac
