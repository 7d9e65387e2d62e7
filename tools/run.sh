#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the album program PHX from the
# program folder under Wine. Arguments are passed on to the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash tools/setup.sh
build=${SUITE_BUILD:-$root/build}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake >/dev/null
cmake --build "$build" -j "$(nproc)"
# The album program is the suite's main program; until it is part of the build, the window
# class library's sample program (frame, tool bar, status bar, MDI windows, dialogs) starts.
program=${SUITE_PROGRAM:-PHX.EXE}
if [ -z "${SUITE_PROGRAM:-}" ] && [ ! -f "$build/bin/$program" ]; then
  program=classlib_sample.exe
  echo "run: PHX.EXE is not part of the build yet; starting $program instead" >&2
fi
if [ ! -f "$build/bin/$program" ]; then
  echo "run: $program is not in the program folder $build/bin" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display; set DISPLAY (or start Xvfb and set DISPLAY to it)" >&2
  exit 1
fi
cd "$build/bin"
exec "$root/tools/wine-run.sh" "$build/wineprefix" "./$program" "$@"
