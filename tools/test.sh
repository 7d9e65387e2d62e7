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
  local line; line=$(printf 'stage %-14s %4d s' "$1" $((now - stage_start)))
  echo "$line"
  stages="$stages$line"$'\n'
  stage_start=$now
}
run_start=$stage_start

bash tools/setup.sh
stage_done packages

build=${SUITE_BUILD:-$root/build}
build32=${SUITE_BUILD32:-$root/build32}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

xvfb_pid=""
cleanup() {
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
  rm -f "$build/wineprefix/.desktop.pid"
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

bash tools/check-deps.sh
stage_done checks

jobs=$(nproc)
# Configuring builds the outside libraries once per machine (or finds them built).
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake >/dev/null
stage_done dependencies
cmake --build "$build" -j "$jobs"
stage_done build-64
if [ "${SUITE_SKIP_32:-0}" != 1 ]; then
  cmake -S . -B "$build32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake >/dev/null
  cmake --build "$build32" -j "$jobs"
  stage_done check-32
fi

if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 130); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
    break
  done
fi

# Each test program runs as a few shards, one Wine process each; a failing assertion
# fails the run the first time. tools/wine-run.sh runs a process once more only when
# Wine itself failed to start it. It counts the Wine processes it starts in this log.
export SUITE_WINE_LOG="$build/wine-processes.log"
: >"$SUITE_WINE_LOG"
status=0
ctest --test-dir "$build" -j "$jobs" --output-on-failure "$@" || status=$?
stage_done tests
echo "Wine processes started by the tests: $(grep -vc " retry " "$SUITE_WINE_LOG" || true)" \
  "($(grep -c ' retry ' "$SUITE_WINE_LOG" || true) run again after Wine failed to start them)"
printf '%s' "$stages"
printf 'stage %-14s %4d s\n' total $(( $(date +%s) - run_start ))
exit $status
