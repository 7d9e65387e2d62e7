#!/usr/bin/env bash
# Runs the colour and tone filters' benchmarks under Wine beside the memcpy of the same
# 36 MB plane, then times ImageMagick natively on a 4000 x 3000 PPM of random pixels for
# the nearest operations, on one thread and with its default threads.
# Usage: bench/filters/run-second-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bench_exe=filter2_bench.exe
. "$root/bench/filters/bench-common.sh"
run "-channel G -evaluate set 0" -channel G -evaluate set 0
run "-colorspace HSL -separate" -colorspace HSL -separate +append
run "-brightness-contrast 10x20" -brightness-contrast 10x20
run "-modulate 100,80,117" -modulate 100,80,117
run "-auto-gamma" -auto-gamma
run "-color-matrix" -color-matrix "0.6 0 0 0 1.2 0 0 0 2.5"
run "-roll +100+50" -roll +100+50
run "-emboss 2" -emboss 2
# tone curve: a 256-entry inverted ramp as the lookup table
convert -size 256x1 gradient:white-black "$work/clut.png"
run "-clut (tone curve)" "$work/clut.png" -clut
run "-evaluate add 12% (variations)" -evaluate add 12%
run "-fuzz 30% -opaque (single colour)" -fuzz 30% -fill gray -opaque "rgb(200,100,100)"
run "-modulate 100,50 (similar colours)" -modulate 100,50
run "-ordered-dither o8x8 (woodcut)" -colorspace Gray -ordered-dither o8x8
run "-dither FloydSteinberg -monochrome" -dither FloydSteinberg -monochrome
run "-wave 30x62 (ripple)" -wave 30x62
run "-raise 40 (edge decoration)" -raise 40
run "-spread and -blur twice (wet glass)" -spread 12 -blur 0x6 -spread 12 -blur 0x3
# displacement and texture: a 64 x 64 noise pattern tiled over the picture
convert -size 64x64 xc:gray +noise Random -colorspace Gray "$work/pattern.png"
convert -size 4000x3000 tile:"$work/pattern.png" "$work/map.png"
run "-compose displace (displacement)" "$work/map.png" -define compose:args=6x6 -compose displace -composite
run "-compose Overlay (texture)" "$work/map.png" -compose Overlay -composite
# kaleidoscope: the middle third cut out and tiled over the whole picture
run "-crop, tile: (kaleidoscope)" -crop 1334x1001+1333+1000 +repage -write mpr:tile +delete -size 4000x3000 tile:mpr:tile
