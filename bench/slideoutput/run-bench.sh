#!/usr/bin/env bash
# Records 200 raw 640 x 480 frames the way the movie output does (under Wine), then times
# ffmpeg writing 200 raw bgr24 frames of that size into an AVI natively, and checks the
# recorded movie with ffprobe.
# Usage: bench/slideoutput/run-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build/tests" && "$root/tools/wine-run.sh" "$build/wineprefix" ./slideoutput_bench.exe \
  "Z:$(echo "$out" | tr '/' '\\')\\movie.avi") | tr -d '\r'
echo "recorded: $(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=codec_name,width,height,r_frame_rate,nb_read_frames -of csv=p=0 "$out/movie.avi")"
start=$(date +%s%N)
ffmpeg -v error -f lavfi -i testsrc=size=640x480:rate=10 -frames:v 200 -c:v rawvideo -pix_fmt bgr24 \
  -y "$out/ffmpeg.avi" </dev/null
end=$(date +%s%N)
awk -v ns=$((end - start)) 'BEGIN { s = ns / 1e9; printf "%-28s %8d frames %8.2f s %8.1f frames/s\n", "ffmpeg rawvideo (native)", 200, s, 200 / s }'
