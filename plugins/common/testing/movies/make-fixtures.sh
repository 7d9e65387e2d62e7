#!/bin/sh
# Makes the movie fixtures of the movie plug-ins' tests with ffmpeg (run from anywhere; writes
# beside this script). Every movie is 64 × 48, 10 frames a second, 0.3 s long: the first
# frame is red above and green below (so that its orientation shows), the others blue.
# damaged-<seed>.mpg are not made here: each is the input the mutation run makes from these
# fixtures with that seed (`fuzz_readers plugin-video <seed> 1`), kept as it is.
set -eu
cd "$(dirname "$0")"
frames='-f lavfi -i color=c=red:s=64x24:r=10:d=0.1 -f lavfi -i color=c=lime:s=64x24:r=10:d=0.1
  -f lavfi -i color=c=blue:s=64x48:r=10:d=0.2'
graph='[0][1]vstack[first];[first][2]concat=n=2:v=1'
make() { # name, encoder options...
  name=$1; shift
  # shellcheck disable=SC2086
  ffmpeg -nostdin -loglevel error -y $frames -filter_complex "$graph" "$@" -an "$name"
}
make raw24.avi -c:v rawvideo -pix_fmt bgr24
make raw32.avi -c:v rawvideo -pix_fmt bgra
make raw16.avi -c:v rawvideo -pix_fmt rgb555le
make pal8.avi -c:v rawvideo -pix_fmt pal8
make cinepak.avi -c:v cinepak
make msvideo1.avi -c:v msvideo1
make mjpeg.avi -c:v mjpeg -pix_fmt yuvj420p -q:v 2
make mpeg4.avi -c:v mpeg4 -q:v 2
# QuickTime, uncompressed RGB: what the stand-in converter decodes.
make raw24.mov -c:v rawvideo -pix_fmt rgb24
# Sound only: no video stream.
ffmpeg -nostdin -loglevel error -y -f lavfi -i anullsrc=r=8000:cl=mono -t 0.1 -c:a pcm_u8 sound.avi
# 0.1 s: the red and green frame, then a blue one 0.05 s in (the short video is grabbed at
# its end).
ffmpeg -nostdin -loglevel error -y -f lavfi -i color=c=red:s=64x24:r=20:d=0.05 -f lavfi -i color=c=lime:s=64x24:r=20:d=0.05 \
  -f lavfi -i color=c=blue:s=64x48:r=20:d=0.05 -filter_complex "$graph" -c:v rawvideo -pix_fmt bgr24 -an short.avi
# MPEG-1, the video plug-in's own extension.
make movie.mpg -c:v mpeg1video -r 25 -q:v 2 -f mpeg1video
