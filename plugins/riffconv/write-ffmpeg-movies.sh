#!/bin/sh
# Writes AVI files with ffmpeg's usual options into the folder given, for the test that
# every movie ffmpeg writes passes the structure walk. Names start with "d-" where the
# platform has a decompressor for the frames, "n-" where it has none. A codec this ffmpeg
# lacks is left out.
set -u
out=$1
mkdir -p "$out"
cd "$out" || exit 1
rm -f ./*.avi
video='-f lavfi -i testsrc=s=64x48:r=25:d=2'
sound='-f lavfi -i sine=r=22050:d=2'
make() { # name, options...
  name=$1; shift
  # shellcheck disable=SC2086
  ffmpeg -nostdin -loglevel error -y "$@" "$name" || { rm -f "$name"; echo "ffmpeg could not write $name"; }
}
make n-defaults.avi $video $sound
make n-mpeg4-pcm.avi $video $sound -c:v mpeg4 -c:a pcm_s16le
make n-mjpeg-large.avi -f lavfi -i testsrc=s=640x480:r=25:d=1 $sound -c:v mjpeg -c:a pcm_u8 -shortest
make n-huffyuv.avi $video -c:v huffyuv
make n-ffv1.avi $video -c:v ffv1
make n-h264.avi $video -c:v libx264 -pix_fmt yuv420p
make d-raw24-pcm.avi $video $sound -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le
make d-raw24-flipped.avi $video -c:v rawvideo -pix_fmt bgr24 -flipped_raw_rgb 1
make d-raw32.avi $video -c:v rawvideo -pix_fmt bgra
make d-raw16.avi $video -c:v rawvideo -pix_fmt rgb555le
make d-pal8.avi $video -c:v rawvideo -pix_fmt pal8
make d-msvideo1.avi $video -c:v msvideo1
make d-cinepak.avi $video -c:v cinepak
make d-cinepak-sound.avi $video $sound -c:v cinepak -c:a adpcm_ms
exit 0
