#!/usr/bin/env bash
# The movie the AVI writer makes (under Wine) must play in other programs: ffprobe reads a
# raw video stream of 40 x 30 at 10 frames a second with its 12 frames, and ffmpeg decodes
# the first frame upright (the white row at the bottom) in its colour (red).
# Usage: check-avi-output.sh PREFIX SOURCE_DIR TEST_EXE
set -euo pipefail
prefix=$1 src=$2 exe=$3
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
AVI_WRITER_OUT="Z:${out//\//\\}\\trip.avi" \
  "$src/tools/wine-run.sh" "$prefix" "$exe" --gtest_filter=AviWriter.RawFramesWhenTheCodecCannotCompressThem \
  >"$out/log" 2>&1 || { cat "$out/log"; exit 1; }
info=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 "$out/trip.avi")
echo "video: $info"
case "$info" in "rawvideo,40,30,10/1,12") ;; *) echo "  expected rawvideo,40,30,10/1,12"; exit 1 ;; esac
ffmpeg -v error -i "$out/trip.avi" -frames:v 1 -f rawvideo -pix_fmt rgb24 "$out/first.rgb"
top=$(head -c 3 "$out/first.rgb" | od -An -tu1 | tr -s ' ')
bottom=$(tail -c 3 "$out/first.rgb" | od -An -tu1 | tr -s ' ')
echo "first frame: top-left$top, bottom-right$bottom"
[ "$top" = " 255 0 0" ] || { echo "  expected red at the top"; exit 1; }
[ "$bottom" = " 255 255 255" ] || { echo "  expected the white row at the bottom"; exit 1; }
