#!/usr/bin/env bash
# Runs one Windows program under Wine in the build's private prefix.
# Used as CMake's cross-compiling emulator: wine-run.sh PREFIX PROGRAM [ARGS...]
# The prefix is made once (guarded by a lock), the wineserver is kept alive between
# runs and Wine's own service processes are detached from the caller's pipes, so that
# CTest does not wait for them after every test.
set -u
prefix=$1; shift
here=$(cd "$(dirname "$0")" && pwd)

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
WINE=$(command -v wine64 || command -v wine)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock -o 9
if [ ! -f "$prefix/.suite-ready" ]; then
  rm -rf "$prefix"
  "$WINE" wineboot -i </dev/null >/dev/null 2>&1
  "$WINESERVER" -w
  fonts="$prefix/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in /usr/share/wine/fonts/*.ttf; do [ -e "$f" ] && ln -sf "$f" "$fonts/"; done
  # regedit reads a version-5 file as UTF-16; the file in the tree is UTF-8.
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$here/wine-prefix.reg"; } >"$prefix/drive_c/suite.reg"
  "$WINE" regedit /S 'C:\suite.reg' </dev/null >/dev/null 2>&1
  "$WINESERVER" -w
  touch "$prefix/.suite-ready"
fi
# Keep one wineserver and one desktop process for the whole test run.
if [ ! -f "$prefix/.desktop.pid" ] || ! kill -0 "$(cat "$prefix/.desktop.pid")" 2>/dev/null; then
  setsid "$WINESERVER" -p60 </dev/null >/dev/null 2>&1
  "$WINE" wineboot </dev/null >/dev/null 2>&1
  if [ -n "${DISPLAY:-}" ]; then
    setsid "$WINE" explorer.exe /desktop=Default,1024x768 </dev/null >/dev/null 2>&1 &
    echo $! >"$prefix/.desktop.pid"
  fi
fi
flock -u 9
exec 9>&-
exec "$WINE" "$@"
