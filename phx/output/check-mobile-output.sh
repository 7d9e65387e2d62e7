#!/usr/bin/env bash
# Pictures for mobile phones written under Wine open in ImageMagick as their terminals want
# them: a 94 x 70 GIF, a 1-bit BMP, a GIF of only the greys 0, 96, 192 and 255, a 96 x 72
# palette PNG and a 94 x 70 JPEG. Usage: check-mobile-output.sh PREFIX SOURCE_DIR TEST_EXE
set -euo pipefail
prefix=$1 src=$2 exe=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
MOBILE_SAMPLES="Z:${out//\//\\}" SUITE_SOURCE_DIR="Z:${src//\//\\}" \
  "$src/tools/wine-run.sh" "$prefix" "$exe" --gtest_filter=MobilePictures.EachFormatIsWrittenAsItsTerminalWantsIt \
  >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
status=0
check() {
  local file=$1 format=$2 expected=$3 got
  got=$(identify -format "$format" "$out/$file") || { echo "$file: not read"; status=1; return; }
  echo "$file: $got"
  [ "$got" = "$expected" ] || { echo "  expected $expected"; status=1; }
}
# The test writes photo.gif twice (256 colours, then four greys): the greys are checked.
check photo.bmp '%m %w %h %z' 'BMP3 96 72 1'
check photo.jpg '%m %w %h %[colorspace]' 'JPEG 94 70 sRGB'
check palette.png '%m %w %h %[type]' 'PNG 96 72 Palette'
check photo.gif '%m %w %h' 'GIF 94 70'
greys=$(convert "$out/photo.gif" -format %c histogram:info:- | grep -o '#[0-9A-F]\{6\}' | sort -u | tr '\n' ' ')
echo "photo.gif colours: $greys"
for c in $greys; do
  case $c in '#000000'|'#606060'|'#C0C0C0'|'#FFFFFF') ;; *) echo "  $c is not one of the four greys"; status=1 ;; esac
done
exit $status
