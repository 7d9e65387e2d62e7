#!/usr/bin/env bash
# Runs the moving, scattering and path filters' benchmarks under Wine beside the memcpy of the same
# 36 MB plane, then times ImageMagick natively on a 4000 x 3000 PPM of random pixels for
# the nearest operations, on one thread and with its default threads.
# Usage: bench/filters/run-first-bench.sh [build folder]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
bench_exe=filter1_bench.exe
. "$root/bench/filters/bench-common.sh"
run "-morphology Convolve 5x5" -morphology Convolve "5x5: 1,1,1,1,1 1,1,1,1,1 1,1,1,1,1 1,1,1,1,1 1,1,1,1,1"
run "+noise Uniform" +noise Uniform
run "-spread 2" -spread 2
run "-implode 0.5" -implode 0.5
run "-wave 3x25" -wave 3x25
run "-distort DePolar 0" -distort DePolar 0
run "-motion-blur 0x8+180" -motion-blur 0x8+180
run "-sepia-tone 80%" -sepia-tone 80%
run "-rotational-blur 10" -rotational-blur 10
run "-motion-blur 0x10+45" -motion-blur 0x10+45
run "two -motion-blur 0x10" -motion-blur 0x10+0 -motion-blur 0x10+90
run "-statistic Mean 7x7" -statistic Mean 7x7
run "-swirl 180" -swirl 180
run "-edge 1" -edge 1
