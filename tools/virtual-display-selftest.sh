#!/usr/bin/env bash
# The virtual display script's own test: six scripts source it and start their displays at
# the same moment (a display each and one desktop lane each, as tools/test.sh does), with a
# display server started by hand on the first number at that moment too. Each script must
# end with displays of its own: twelve numbers, no two alike, each held by the server that
# script started (the display's lock file names it) and taking clients. One script then
# stops its displays: the other five's still take clients. Once all have stopped, none of
# their numbers is held.
# Usage: tools/virtual-display-selftest.sh [script] (tools/virtual-display.sh by default);
# SUITE_SELFTEST_DISPLAYS=FIRST-LAST chooses the numbers (430-479 by default).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$(realpath "${1:-$here/virtual-display.sh}")
range=${SUITE_SELFTEST_DISPLAYS:-430-479}
first=${range%-*}
last=${range#*-}
scripts=6
work=$(mktemp -d)
by_hand=
cleanup() {
  touch "$work/stop"
  local i
  for i in $(seq "$scripts"); do touch "$work/stop.$i"; done
  [ -n "$by_hand" ] && kill "$by_hand" 2>/dev/null
  wait
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() {
  echo "virtual-display-selftest: $*" >&2
  failures=$((failures + 1))
}
# Waits (at most $2 seconds) until every file named in $1 exists.
wait_for_files() {
  local _ f missing
  for _ in $(seq $(($2 * 20))); do
    missing=0
    for f in $1; do [ -e "$f" ] || missing=1; done
    [ "$missing" = 0 ] && return 0
    sleep 0.05
  done
  return 1
}
takes_clients() { xdpyinfo -display "$1" >/dev/null 2>&1; }

# One script: waits for the start, takes its displays, writes "display process" a line each
# into $work/N.displays, and holds them until $work/stop.N is there.
one_script() {
  local i=$1
  (
    unset DISPLAY
    # shellcheck disable=SC1090
    . "$script"
    while [ ! -e "$work/go" ]; do sleep 0.01; done
    if suite_virtual_display "$first" "$last" && suite_desktop_displays 1 "$first" "$last" LANE; then
      { echo "$DISPLAY $suite_xvfb_pid"; echo "$LANE ${suite_lane_xvfb_pids# }"; } >"$work/$i.tmp"
    else
      : >"$work/$i.tmp"
    fi
    mv "$work/$i.tmp" "$work/$i.displays"
    while [ ! -e "$work/stop.$i" ]; do sleep 0.05; done
    suite_stop_virtual_display
    touch "$work/$i.stopped"
  ) &
}
for i in $(seq "$scripts"); do one_script "$i"; done
sleep 0.5
touch "$work/go"
Xvfb ":$first" -screen 0 640x480x24 -nolisten tcp -noreset >/dev/null 2>&1 &
by_hand=$!

files=$(seq -f "$work/%g.displays" "$scripts")
wait_for_files "$files" 120 || fail "not every script had its displays within 120 s"
# shellcheck disable=SC2086
cat $files 2>/dev/null >"$work/all"
taken=$(wc -l <"$work/all")
distinct=$(cut -d' ' -f1 "$work/all" | sort -u | wc -l)
[ "$taken" = $((scripts * 2)) ] || fail "$taken displays taken, not $((scripts * 2))"
[ "$distinct" = "$taken" ] || fail "$taken displays taken on $distinct numbers: $(cut -d' ' -f1 "$work/all" | sort | uniq -d | paste -sd' ')"
while read -r display pid; do
  holder=
  read -r holder 2>/dev/null <"/tmp/.X${display#:}-lock"
  [ "$holder" = "$pid" ] || fail "$display is held by process ${holder:-(none)}, not by $pid, the one its script started"
  takes_clients "$display" || fail "$display takes no clients"
done <"$work/all"

# The first script ends: the others keep theirs.
touch "$work/stop.1"
wait_for_files "$work/1.stopped" 30 || fail "the first script did not stop its displays within 30 s"
for i in $(seq 2 "$scripts"); do
  while read -r display pid; do
    takes_clients "$display" || fail "$display (script $i) takes no clients once script 1 has stopped"
  done <"$work/$i.displays"
done

for i in $(seq 2 "$scripts"); do touch "$work/stop.$i"; done
wait_for_files "$(seq -f "$work/%g.stopped" "$scripts")" 30 || fail "not every script stopped within 30 s"
while read -r display pid; do
  if [ -e "/tmp/.X${display#:}-lock" ]; then
    holder=
    read -r holder 2>/dev/null <"/tmp/.X${display#:}-lock"
    [ "$holder" != "$pid" ] || fail "$display is still held by $pid after its script stopped"
  fi
done <"$work/all"

if [ "$failures" -gt 0 ]; then
  echo "virtual-display-selftest: $failures failure(s)" >&2
  exit 1
fi
echo "virtual-display-selftest: $scripts scripts started at once took $taken displays, each its own"
