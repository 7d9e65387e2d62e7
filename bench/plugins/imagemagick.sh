#!/bin/sh
# Times ImageMagick's convert reading and writing the same two files the plug-in
# benchmark wrote (run bench_plugins first with BENCH_PLUGIN_FOLDER set to FOLDER).
# Reading is decoding into nothing; writing starts from ImageMagick's own memory-mapped
# cache format, so that it measures the encoder. Usage: imagemagick.sh FOLDER [runs]
set -eu
folder=$1
runs=${2:-5}
bmp=$folder/bench_12mp.bmp
gif=$folder/bench_2000.gif
[ -f "$bmp" ] && [ -f "$gif" ] || { echo "run bench_plugins first"; exit 1; }
convert "$bmp" "$folder/im_bmp.mpc"
convert "$gif" "$folder/im_gif.mpc"
best() {  # best wall time in ms of $runs runs of the command
  b=""
  i=0
  while [ $i -lt "$runs" ]; do
    s=$(date +%s%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s%N)
    t=$(( (e - s) / 1000000 ))
    if [ -z "$b" ] || [ $t -lt $b ]; then b=$t; fi
    i=$((i + 1))
  done
  echo "$b"
}
echo "ImageMagick $(convert -version | head -1 | cut -d' ' -f3), best of $runs runs:"
echo "  read 12 MP BMP:        $(best convert "$bmp" null:) ms"
echo "  write 12 MP BMP:       $(best convert "$folder/im_bmp.mpc" "BMP3:$folder/im_out.bmp") ms"
echo "  read 2000x2000 GIF:    $(best convert "$gif" null:) ms"
echo "  write 2000x2000 GIF:   $(best convert "$folder/im_gif.mpc" "$folder/im_out.gif") ms"
echo "  start-up alone:        $(best convert xc:black null:) ms"
rm -f "$folder"/im_bmp.mpc "$folder"/im_bmp.cache "$folder"/im_gif.mpc "$folder"/im_gif.cache "$folder"/im_out.bmp "$folder"/im_out.gif
