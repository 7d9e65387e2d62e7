# Sourced by the suite's scripts: when no display is set (DISPLAY unset), starts a virtual
# one (Xvfb, 1280 x 1024 x 24) on the first free display number from FIRST to LAST and
# exports DISPLAY; Wine cannot make a window without one.
#   suite_virtual_display FIRST LAST   - sets suite_xvfb_pid (empty when a display was set)
#   suite_stop_virtual_display         - stops it again (call it from the script's EXIT trap)
#   suite_desktop_displays COUNT FIRST LAST [VARIABLE]
#                                      - starts COUNT more displays there, whether or
#                                        not one was set, for the test run's desktop lanes
#                                        (or its places for the other tests), and exports
#                                        their names, comma-separated, as VARIABLE
#                                        (SUITE_DESKTOP_DISPLAYS by default);
#                                        suite_stop_virtual_display stops them too
# Scripts started at the same moment each get a display of their own: a number is taken
# under a lock of its own (/tmp/.suite-display-N.lock, flock), which the display server
# inherits and so holds for as long as it runs (a server killed outright leaves none of
# these taken), and a number counts as taken only once the server started on it holds the
# display's own lock (/tmp/.XN-lock holds its process id) and takes clients; a server that
# lost the display to one started otherwise ends, and the next number is tried.
suite_xvfb_pid=
suite_lane_xvfb_pids=
# Seconds a display server may take to start taking clients (a loaded machine takes some).
suite_xvfb_start_seconds=${SUITE_XVFB_START_SECONDS:-30}
# Whether Xvfb process $2 holds display :$1 and takes clients on it; 2 once the process has
# ended (it lost the display).
suite_xvfb_holds() {
  kill -0 "$2" 2>/dev/null || return 2
  [ -S "/tmp/.X11-unix/X$1" ] || return 1
  local holder=
  read -r holder 2>/dev/null <"/tmp/.X$1-lock" || return 1
  [ "$holder" = "$2" ] || return 1
  ! command -v xdpyinfo >/dev/null || xdpyinfo -display ":$1" >/dev/null 2>&1
}
# Starts Xvfb on the first free display number from $1 to $2: its number in suite_new_display
# and its process in suite_new_xvfb_pid, once it takes clients.
suite_start_xvfb() {
  local n fd pid state _
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    exec {fd}>>"/tmp/.suite-display-$n.lock" || continue
    if ! flock -n "$fd"; then exec {fd}>&-; continue; fi
    # Looked at again under the lock: the script that held it may have started a server.
    if [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; then exec {fd}>&-; continue; fi
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    pid=$!
    exec {fd}>&-
    state=1
    for _ in $(seq $((suite_xvfb_start_seconds * 10))); do
      if suite_xvfb_holds "$n" "$pid"; then state=0; else state=$?; fi
      [ "$state" = 1 ] || break
      sleep 0.1
    done
    if [ "$state" = 0 ]; then
      suite_new_xvfb_pid=$pid
      suite_new_display=":$n"
      return 0
    fi
    # Lost to a server started otherwise, or not taking clients in time: the next number.
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  echo "virtual-display: no free display between :$1 and :$2" >&2
  return 1
}
suite_virtual_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  suite_start_xvfb "$1" "$2" || return 1
  suite_xvfb_pid=$suite_new_xvfb_pid
  export DISPLAY=$suite_new_display
}
suite_desktop_displays() {
  local i names=
  for i in $(seq "$1"); do
    suite_start_xvfb "$2" "$3" || return 1
    suite_lane_xvfb_pids="$suite_lane_xvfb_pids $suite_new_xvfb_pid"
    names="$names${names:+,}$suite_new_display"
  done
  export "${4:-SUITE_DESKTOP_DISPLAYS}=$names"
}
# Stops the displays this script started and waits (a few seconds at most) for them to end,
# so that their numbers are free again when it returns.
suite_stop_virtual_display() {
  local pid pids="$suite_xvfb_pid $suite_lane_xvfb_pids" _
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  for pid in $pids; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  suite_xvfb_pid=
  suite_lane_xvfb_pids=
  return 0
}
