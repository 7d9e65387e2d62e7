#!/usr/bin/env bash
# Runs every test of the suite: installs what is missing, builds the 64-bit suite and its
# tests, compiles the 32-bit check, and runs the tests under Wine on a virtual display.
# Prints the time of each stage. Usage: tools/test.sh [ctest arguments...]
# SUITE_BUILD / SUITE_BUILD32 choose the build folders, SUITE_SKIP_32=1 skips the 32-bit
# check, SUITE_DEP_CACHE_DIR the machine's dependency cache (see cmake/Dependencies.cmake).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

stage_start=$(date +%s)
stages=""
stage_done() {
  local now; now=$(date +%s)
  local line; line=$(printf 'stage %-14s %4d s %s' "$1" $((now - stage_start)) "${2:-}")
  echo "$line"
  stages="$stages$line"$'\n'
  stage_start=$now
}
run_start=$stage_start
# CPU seconds (user and system) of the finished child processes of this script, compiler
# processes included, into cpu_seconds. `times` must run in this shell itself: in a command
# substitution it would report the subshell's children, none.
cpu_file=$(mktemp)
cpu_seconds=0
read_cpu_seconds() {
  times >"$cpu_file"
  cpu_seconds=$(tail -n 1 "$cpu_file" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d", t }')
}

bash tools/setup.sh
stage_done packages

build=${SUITE_BUILD:-$root/build}
build32=${SUITE_BUILD32:-$root/build32}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

. tools/virtual-display.sh
cleanup() {
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
  rm -f "$build/wineprefix/.desktop.pid"
  suite_stop_virtual_display
  rm -f "$cpu_file"
}
trap cleanup EXIT

bash tools/check-deps.sh
stage_done checks

jobs=$(nproc)
# Configuring builds the outside libraries once per machine (or finds them built).
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake >/dev/null
stage_done dependencies
read_cpu_seconds
cpu_before=$cpu_seconds
cmake --build "$build" -j "$jobs"
read_cpu_seconds
stage_done build-64 "($(( cpu_seconds - cpu_before )) CPU seconds)"
if [ "${SUITE_SKIP_32:-0}" != 1 ]; then
  cmake -S . -B "$build32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake >/dev/null
  cmake --build "$build32" -j "$jobs"
  stage_done check-32
fi

suite_virtual_display 90 130

# Each test program runs as a few shards, one Wine process each; a failing assertion
# fails the run the first time. tools/wine-run.sh runs a process once more only when
# Wine itself failed to start it. It counts the Wine processes it starts in this log.
export SUITE_WINE_LOG="$build/wine-processes.log"
: >"$SUITE_WINE_LOG"
status=0
ctest_log="$build/ctest-output.log"
ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@" | tee "$ctest_log" || status=$?
longest=$(awk '/Test +#[0-9]+: / { for (i = 1; i < NF; i++) if ($(i + 1) == "sec") { t = $i + 0; if (t > best) { best = t; name = $4 } } }
  END { if (name != "") printf "(longest: %s, %.0f s)", name, best }' "$ctest_log")
stage_done tests "$longest"
echo "Wine processes started by the tests: $(grep -vc " retry " "$SUITE_WINE_LOG" || true)" \
  "($(grep -c ' retry ' "$SUITE_WINE_LOG" || true) run again after Wine failed to start them)"
printf '%s' "$stages"
printf 'stage %-14s %4d s\n' total $(( $(date +%s) - run_start ))
exit $status
