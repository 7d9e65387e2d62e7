#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the album program PHX from the
# program folder under Wine. Arguments are passed on to the program.
#
# Without a display (DISPLAY unset) a virtual one (Xvfb) is started for the run, and once
# the main window is up a screenshot of it is saved beside the build
# (<build>/<program>-screenshot.png, e.g. phx-screenshot.png). SUITE_PROGRAM=NAME.EXE
# starts another program of the program folder instead (SUITE_PROGRAM=RTX.EXE the retouch
# program, whose screenshot is rtx-screenshot.png).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
build=${SUITE_BUILD:-$root/build}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake >/dev/null
cmake --build "$build" -j "$(nproc)"
program=${SUITE_PROGRAM:-PHX.EXE}
if [ ! -f "$build/bin/$program" ]; then
  echo "run: $program is not in the program folder $build/bin" >&2
  exit 1
fi

screenshot_pid=
. tools/virtual-display.sh
cleanup() {
  [ -n "$screenshot_pid" ] && kill "$screenshot_pid" 2>/dev/null || true
  if [ -n "$suite_xvfb_pid" ]; then
    WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
    suite_stop_virtual_display
  fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  suite_virtual_display 200 260
  # A Wine session of this prefix still open on another display cannot draw on this one.
  WINEPREFIX="$build/wineprefix" wineserver -k 2>/dev/null || true
  name=${program%.*}
  shot="$build/${name,,}-screenshot.png"
  echo "run: no display; started a virtual one (Xvfb $DISPLAY); a screenshot of the main window goes to $shot" >&2
  # The main window is up a few seconds after the start (the first run also makes the
  # Wine prefix, which takes longer); then the screen is saved.
  (
    sleep "${SUITE_SCREENSHOT_DELAY:-12}"
    import -window root "$shot" && echo "run: screenshot saved: $shot" >&2
  ) &
  screenshot_pid=$!
fi

cd "$build/bin"
"$root/tools/wine-run.sh" "$build/wineprefix" "./$program" "$@"
