#!/usr/bin/env bash
# Runs one Windows program under Wine in the build's private prefix.
# Used as CMake's cross-compiling emulator: wine-run.sh PREFIX PROGRAM [ARGS...]
# (wine-run.sh PREFIX --prefix-only only makes the prefix.)
# The prefix is made once (guarded by a lock), the wineserver is kept alive between
# runs and Wine's own service processes are detached from the caller's pipes, so that
# CTest does not wait for them after every test.
#
# A process that Wine itself failed to start is run once more: it ended with a failure
# status within a second or two and wrote nothing at all (a test program always writes
# its first line before any test runs). Anything else - a failed assertion, a crash
# after the first line of output - is the program's own result and is passed on as is.
# With SUITE_WINE_LOG set, every Wine process started here is counted in that file.
#
# The desktop gets SUITE_DESKTOP_WAIT seconds (120 by default) to come up; when it does not,
# the run fails with a message (what the display and the prefix held) instead of starting the
# program under no desktop. In a test run's desktop lane (see below) the prefix is the lane's
# own: whatever an earlier test left running there is ended before the desktop starts afresh,
# and a desktop that still does not come up gets the whole prefix started again.
set -u
# Wine takes only an absolute prefix; a relative one (as typed by hand in the build folder)
# is made absolute here, from the caller's folder.
prefix=$(realpath -m -- "$1"); shift
here=$(cd "$(dirname "$0")" && pwd)
# The given prefix (or SUITE_PREFIX_SEED's) is the seed of the lanes' and places' prefixes
# below: they are made as copies of it when it is ready (see make_prefix).
seed=$(realpath -m -- "${SUITE_PREFIX_SEED:-$prefix}")

# Takes the resource CTest handed out (RESOURCE is "id:N,slots:1"): display N of the
# comma-separated DISPLAYS and the prefix beside the given one with NAME and N added.
take_resource() {
  local id=${1#id:} displays
  id=${id%%,*}
  IFS=, read -ra displays <<<"$2"
  export DISPLAY=${displays[$id]}
  prefix="$prefix-$3$id"
}

# A test that needs a desktop to itself runs in one of the test run's desktop lanes, which
# CTest hands out (the resource "desktop", see tools/test.sh): lane N is display N of
# SUITE_DESKTOP_DISPLAYS and a Wine prefix of its own beside the given one, so that the
# lanes' programs share no window, pointer, focus, clipboard, registry or Windows folder.
# The other tests of a whole test run run side by side, one in each of CTest's places (the
# resource "cpu", one a core): place N is display N of SUITE_PLACE_DISPLAYS and a prefix of
# its own, so that they do not all wait on one wineserver and one display. (Eight test
# programs on one wineserver took twice the time of the same eight on eight.)
in_lane=0
if [ -n "${CTEST_RESOURCE_GROUP_0_DESKTOP:-}" ] && [ -n "${SUITE_DESKTOP_DISPLAYS:-}" ]; then
  take_resource "$CTEST_RESOURCE_GROUP_0_DESKTOP" "$SUITE_DESKTOP_DISPLAYS" desktop
  in_lane=1
elif [ -n "${CTEST_RESOURCE_GROUP_0_CPU:-}" ] && [ -n "${SUITE_PLACE_DISPLAYS:-}" ]; then
  take_resource "$CTEST_RESOURCE_GROUP_0_CPU" "$SUITE_PLACE_DISPLAYS" place
fi

export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
WINE=$(command -v wine64 || command -v wine)
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

counted() {
  [ -n "${SUITE_WINE_LOG:-}" ] && echo "$(date +%T.%N) $*" >>"$SUITE_WINE_LOG"
  return 0
}

# The suite's settings (fonts, the virtual desktop) go into the prefix through regedit,
# which reads a version-5 file as UTF-16; the file in the tree is UTF-8.
apply_settings() {
  { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$here/wine-prefix.reg"; } >"$prefix/drive_c/suite.reg"
  counted setup regedit
  "$WINE" regedit /S 'C:\suite.reg' </dev/null >/dev/null 2>&1
}

# Whether the prefix's user settings still name the virtual desktop the programs run in.
has_desktop_keys() {
  grep -q '^"Desktop"="Default"' "$prefix/user.reg" 2>/dev/null &&
    grep -q '^"Default"="1024x768"' "$prefix/user.reg" 2>/dev/null
}

# The virtual desktop's process, in the background and out of the caller's session.
start_desktop() {
  counted setup explorer
  setsid "$WINE" explorer.exe /desktop=Default,1024x768 </dev/null >/dev/null 2>&1 &
  echo $! >"$prefix/.desktop.pid"
}

# The long-lived wineserver and Wine's own start-up processes. A wineboot that does not end
# (a wineserver wedged by what an earlier program left behind) is given up after a minute.
start_server() {
  setsid "$WINESERVER" -p60 </dev/null >/dev/null 2>&1
  counted setup wineboot
  timeout 60 "$WINE" wineboot </dev/null >/dev/null 2>&1
}

# Ends every process of the prefix and its wineserver, and waits (bounded) until they are gone.
end_prefix() {
  "$WINESERVER" -k 2>/dev/null
  timeout 20 "$WINESERVER" -w 2>/dev/null
  rm -f "$prefix/.desktop.pid"
}

# Whether the desktop window is on the display.
desktop_shown() {
  xwininfo -display "$DISPLAY" -root -children 2>/dev/null | grep -q '"Default - Wine desktop"'
}

# The processes running in the prefix (or the one given), Wine's own ones included (one id a
# line).
prefix_pids() {
  local environ pid
  for environ in $(grep -lzx "WINEPREFIX=${1:-$prefix}" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${environ#/proc/}
    echo "${pid%/environ}"
  done
}

# What a failed wait saw: whether the display answers, and the processes left in the prefix.
report_desktop_failure() {
  if xwininfo -display "$DISPLAY" -root >/dev/null 2>&1; then
    echo "wine-run: the display $DISPLAY answers; its top windows:" >&2
    xwininfo -display "$DISPLAY" -root -children 2>/dev/null | grep '^ *0x' | head -n 20 >&2
  else
    echo "wine-run: the display $DISPLAY does not answer" >&2
  fi
  local pid
  echo "wine-run: processes of the prefix:" >&2
  for pid in $(prefix_pids); do
    echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | cut -c1-160) ($(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null))" >&2
  done
}

# In a whole test run the tests outside the desktop lanes run beside the lanes (see
# tools/test.sh), at a lower priority than the lanes' programs, which must keep the pace of a
# user's input.
if [ "$in_lane" = 0 ] && [ -n "${SUITE_BESIDE_DESKTOP:-}" ]; then
  renice -n 10 -p $$ >/dev/null
fi

# A lane's or a place's prefix is a copy of the seed when the seed is ready and at rest (no
# wineserver of its own running, so that its registry files are whole): a copy takes seconds
# where Wine's set-up takes half a minute of the processor. The system folders, most of a
# prefix and only ever read, are hard links into the seed's; everything else (the registry,
# WIN.INI, the users' folders) is the prefix's own.
copy_seed() {
  [ "$seed" != "$prefix" ] && [ -f "$seed/.suite-ready" ] && [ -z "$(prefix_pids "$seed")" ] || return 1
  mkdir -p "$prefix/drive_c/windows" || return 1
  local entry name
  for entry in "$seed"/* "$seed"/.[!.]* "$seed"/drive_c/* "$seed"/drive_c/windows/*; do
    [ -e "$entry" ] || [ -L "$entry" ] || continue
    name=${entry#"$seed"/}
    case $name in
      drive_c | drive_c/windows | .suite-ready | .desktop.* | wineserver) ;;
      drive_c/windows/system32 | drive_c/windows/syswow64) cp -al "$entry" "$prefix/$name" || return 1 ;;
      *) cp -a "$entry" "$prefix/$name" || return 1 ;;
    esac
  done
}
# Makes the prefix when it is not ready: a copy of the seed, or Wine's own set-up.
make_prefix() {
  [ -f "$prefix/.suite-ready" ] && return 0
  rm -rf "$prefix"
  if ! copy_seed; then
    rm -rf "$prefix"
    counted setup wineboot
    "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    "$WINESERVER" -w
    fonts="$prefix/drive_c/windows/Fonts"
    mkdir -p "$fonts"
    for f in /usr/share/wine/fonts/*.ttf; do [ -e "$f" ] && ln -sf "$f" "$fonts/"; done
    apply_settings
    "$WINESERVER" -w
  fi
  touch "$prefix/.suite-ready"
}

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock -o 9
make_prefix
# wine-run.sh PREFIX --prefix-only makes the prefix and ends: a test run makes its prefixes
# while it builds, so that no test's time holds Wine's set-up of a new prefix.
if [ "${1:-}" = --prefix-only ]; then
  exit 0
fi
# Keep one wineserver and one desktop process for the whole test run. A wineserver whose
# desktop lives on another display than this run's (an earlier run's, gone or not) makes
# every new window fail with an X error: it is ended first. While programs of another run
# (a test run, a program started by hand) still run in the prefix on that other display,
# ending it would end them: this run is refused instead.
# The programs running in the prefix, Wine's own ones left out (one "pid path" a line).
prefix_programs() {
  local pid name
  for pid in $(prefix_pids); do
    name=$(tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | head -n 1)
    # A program runs from a path; Wine's own launcher shows as a bare "start.exe".
    [[ ${name,,} == *.exe && $name == *[/\\]* ]] || continue
    [[ ${name,,} == 'c:\windows\'* ]] && continue
    echo "$pid $name"
  done
}
desktop_display=$(cat "$prefix/.desktop.display" 2>/dev/null)
if [ "$desktop_display" != "${DISPLAY:-}" ] && [ -f "$prefix/.desktop.pid" ]; then
  others=$(prefix_programs)
  if [ -n "$others" ]; then
    echo "wine-run: the prefix $prefix is in use by programs on display $desktop_display;" \
      "$1 was not started (use that display, another build folder, or wait until they end):" >&2
    echo "$others" >&2
    exit 1
  fi
  "$WINESERVER" -k 2>/dev/null
  rm -f "$prefix/.desktop.pid"
fi
if [ ! -f "$prefix/.desktop.pid" ] || ! kill -0 "$(cat "$prefix/.desktop.pid")" 2>/dev/null; then
  # A prefix whose settings lost the desktop keys (an interrupted set-up, a hand edit) gets
  # them back before the desktop starts, or the programs would open outside it. They are
  # written out (the wineserver ends) before the long-lived wineserver and desktop start:
  # a desktop started while regedit's own one is going away never shows.
  if ! has_desktop_keys; then
    echo "wine-run: the prefix $prefix had lost its desktop settings; applying them again" >&2
    apply_settings
    "$WINESERVER" -w
  fi
  # A lane belongs to one test at a time: a program an earlier test left running there (one
  # hung in a dialog, a desktop process still ending) can only get in the way of this one.
  [ "$in_lane" = 1 ] && end_prefix
  start_server
  if [ -n "${DISPLAY:-}" ]; then
    start_desktop
    echo "$DISPLAY" >"$prefix/.desktop.display"
    # The program starts once the desktop window is up: a desktop that comes up late, under
    # a program's first windows, becomes the active window and takes the focus and the
    # mouse capture from them. On a loaded machine it comes seconds late.
    # A desktop process that finds another one still there ends at once; when that other
    # one was itself ending (Wine ends an idle desktop once its last program is gone), no
    # desktop comes up at all. So the desktop is started again every 10 s of the wait, and
    # in a lane every 40 s the prefix is ended and started again as a whole.
    if command -v xwininfo >/dev/null; then
      now=$(date +%s)
      deadline=$(( now + ${SUITE_DESKTOP_WAIT:-120} ))
      again=$(( now + 10 ))
      afresh=$(( now + 40 ))
      until desktop_shown; do
        now=$(date +%s)
        if [ "$now" -ge "$deadline" ]; then
          echo "wine-run: the Wine desktop did not come up on display $DISPLAY within" \
            "${SUITE_DESKTOP_WAIT:-120} s (prefix $prefix); $1 was not started" >&2
          report_desktop_failure
          # The next run starts the desktop afresh.
          kill "$(cat "$prefix/.desktop.pid")" 2>/dev/null
          rm -f "$prefix/.desktop.pid" "$prefix/.desktop.display"
          [ "$in_lane" = 1 ] && end_prefix
          exit 1
        fi
        if [ "$in_lane" = 1 ] && [ "$now" -ge "$afresh" ]; then
          echo "wine-run: no desktop on $DISPLAY after 40 s; starting the prefix $prefix again" >&2
          end_prefix
          start_server
          start_desktop
          now=$(date +%s)
          again=$(( now + 10 ))
          afresh=$(( now + 40 ))
        elif [ "$now" -ge "$again" ]; then
          start_desktop
          again=$(( now + 10 ))
        fi
        sleep 0.1
      done
    fi
  fi
fi
flock -u 9
exec 9>&-

# A terminal gets the program as it is (an interactive run).
if [ -t 1 ]; then
  counted run "$1"
  exec "$WINE" "$@"
fi

out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$out"' EXIT
for attempt in 1 2; do
  counted run "$1"
  started=$(date +%s%N)
  "$WINE" "$@" 2>&1 | tee "$out"
  status=${PIPESTATUS[0]}
  elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  if [ "$status" = 0 ] || [ -s "$out" ] || [ "$elapsed_ms" -gt 2000 ] || [ "$attempt" = 2 ]; then
    break
  fi
  echo "wine-run: Wine did not start $1 (status $status after $elapsed_ms ms, no output); running it once more" >&2
  counted retry "$1" "status $status" "$elapsed_ms ms"
done
exit "$status"
