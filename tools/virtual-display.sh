# Sourced by the suite's scripts: when no display is set (DISPLAY unset), starts a virtual
# one (Xvfb, 1280 x 1024 x 24) on the first free display number from FIRST to LAST and
# exports DISPLAY; Wine cannot make a window without one.
#   suite_virtual_display FIRST LAST   - sets suite_xvfb_pid (empty when a display was set)
#   suite_stop_virtual_display         - stops it again (call it from the script's EXIT trap)
suite_xvfb_pid=
suite_virtual_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  local n
  for n in $(seq "$1" "$2"); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    suite_xvfb_pid=$!
    export DISPLAY=":$n"
    local _
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    return 0
  done
  echo "virtual-display: no free display between :$1 and :$2" >&2
  return 1
}
suite_stop_virtual_display() {
  [ -n "$suite_xvfb_pid" ] && kill "$suite_xvfb_pid" 2>/dev/null
  suite_xvfb_pid=
  return 0
}
