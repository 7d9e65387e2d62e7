#!/usr/bin/env bash
# JPEG files written by the plug-in (under Wine) must open in other programs: ImageMagick
# identifies each one with the picture's size and kind, and the picture differs little
# from what was written. Usage: check-written-files.sh PREFIX SOURCE_DIR TEST_EXE
set -euo pipefail
prefix=$1 src=$2 exe=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
JPEGXTD_SAMPLES="Z:${out//\//\\}" SUITE_SOURCE_DIR="Z:${src//\//\\}" \
  "$src/tools/wine-run.sh" "$prefix" "$exe" --gtest_filter=JpegXtdTest.WritesEveryDepth \
  >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
status=0
for name in full grey palette mono; do
  ref=$(ls "$out/$name".p?m)
  info=$(identify -format '%m %w %h %[colorspace]' "$out/$name.jpg") || { status=1; continue; }
  expected="JPEG 48 32 sRGB"
  [ "$name" = grey ] && expected="JPEG 48 32 Gray"
  psnr=$(compare -metric PSNR "$ref" "$out/$name.jpg" null: 2>&1 || true)
  echo "$name: $info, PSNR $psnr dB"
  [ "$info" = "$expected" ] || { echo "  expected $expected"; status=1; }
  awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 30) }' || { echo "  too different"; status=1; }
done
exit $status
