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
suite_xvfb_pid=
suite_lane_xvfb_pids=
# Starts Xvfb on the first free display number from $1 to $2: its number in suite_new_display
# and its process in suite_new_xvfb_pid, once it takes clients.
suite_start_xvfb() {
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    suite_new_xvfb_pid=$!
    suite_new_display=":$n"
    local _
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    return 0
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
suite_stop_virtual_display() {
  [ -n "$suite_xvfb_pid" ] && kill "$suite_xvfb_pid" 2>/dev/null
  local pid
  for pid in $suite_lane_xvfb_pids; do kill "$pid" 2>/dev/null; done
  suite_xvfb_pid=
  suite_lane_xvfb_pids=
  return 0
}
