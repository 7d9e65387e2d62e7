#!/usr/bin/env bash
# Runs every test of the suite: installs what is missing, builds the 64-bit suite and its
# tests, compiles the 32-bit build as a check, and runs the tests under Wine on a virtual
# display. Usage: tools/test.sh [ctest arguments...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash tools/setup.sh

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

bash tools/check-deps.sh
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake >/dev/null
cmake --build "$build" -j "$jobs"
if [ "${SUITE_SKIP_32:-0}" != 1 ]; then
  cmake -S . -B "$build32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake >/dev/null
  cmake --build "$build32" -j "$jobs"
fi
# A test process that Wine fails to start (rarely, with no output at all) is run once more;
# a test that fails twice fails the run.
ctest --test-dir "$build" -j "$jobs" --output-on-failure --repeat until-pass:2 "$@"
