#!/usr/bin/env bash
# Runs every test of the suite: installs what is missing, builds the 64-bit suite and its
# tests, compiles the 32-bit check, and runs the tests under Wine on a virtual display.
# Prints the time of each stage. Usage: tools/test.sh [ctest arguments...]
# SUITE_BUILD / SUITE_BUILD32 choose the build folders, SUITE_SKIP_32=1 skips the 32-bit
# check, SUITE_DEP_CACHE_DIR the machine's dependency cache (see cmake/Dependencies.cmake).
#
# How a whole run is laid out. tools/setup.sh installs the Debian packages; configuring
# cross-builds the outside libraries once per machine (or finds them built); the Wine prefix
# is made once per build folder and later builds recompile only what changed (ccache).
# Without a display a virtual one is started (Xvfb). The program folder and the tests that
# need a desktop to themselves are built first, the Wine prefixes made meanwhile; those
# tests then run in lanes (five on 8 cores or more, three on 6 or 7, two on 2 to 5, each a
# display and Wine prefix of its own) while the rest of the build and the 32-bit check go on
# beside them at the lowest priority. Once the rest of the build has ended, the other tests
# run in a second CTest run beside the lanes, at a lower priority than theirs, a place a
# core, each place a display and Wine prefix of its own too (the lanes' and places' prefixes
# are copies of the first one). The lanes' output is printed when they have ended. The
# processor time of the build differs between machines of one kind by a factor of two and
# more: compare figures taken on one machine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

stage_start=$(date +%s)
stages=""
stage_done() {
  local now; now=$(date +%s)
  local line; line=$(printf 'stage %-14s %4d s %s' "$1" $((now - stage_start)) "${2:-}")
  echo "$line"
  stages="$stages$line"$'\n'
  stage_start=$now
}
run_start=$stage_start
# CPU seconds (user and system) of the finished child processes of this script, compiler
# processes included, into cpu_seconds. `times` must run in this shell itself: in a command
# substitution it would report the subshell's children, none.
cpu_file=$(mktemp)
cpu_seconds=0
# The children's CPU seconds in a file that `times` wrote (its last line).
children_cpu_seconds() {
  tail -n 1 "$1" | awk '{ t = 0; for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); t += p[1] * 60 + p[2] } printf "%d", t }'
}
read_cpu_seconds() {
  times >"$cpu_file"
  cpu_seconds=$(children_cpu_seconds "$cpu_file")
}

bash tools/setup.sh
stage_done packages

build=${SUITE_BUILD:-$root/build}
build32=${SUITE_BUILD32:-$root/build32}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8

. tools/virtual-display.sh
rest_pid=
desktop_pid=
rest_dir=
cleanup() {
  # A run cut short stops the build that went on beside the tests: it runs as a process
  # group of its own, which the interrupt key does not reach.
  local pid
  for pid in $rest_pid $desktop_pid; do
    kill -0 "$pid" 2>/dev/null && { kill -- -"$pid" 2>/dev/null || true; }
  done
  [ -n "$rest_dir" ] && rm -rf "$rest_dir"
  local p
  for p in "$build/wineprefix" "$build"/wineprefix-desktop* "$build"/wineprefix-place*; do
    [ -d "$p" ] || continue
    WINEPREFIX=$p wineserver -k 2>/dev/null || true
    rm -f "$p/.desktop.pid"
  done
  suite_stop_virtual_display
  rm -f "$cpu_file"
}
trap cleanup EXIT

bash tools/check-deps-selftest.sh
bash tools/check-deps.sh
stage_done checks

jobs=$(nproc)
# The entries that need a desktop to themselves run in lanes, each with a display and a Wine
# prefix of its own (CTest's resource "desktop", one entry a lane at a time; see
# tools/wine-run.sh). They mostly wait for the programs they drive, so a lane costs little
# processor time; SUITE_DESKTOP_LANES sets their number.
lanes=${SUITE_DESKTOP_LANES:-$(( jobs >= 8 ? 5 : jobs >= 6 ? 3 : jobs >= 2 ? 2 : 1 ))}
# Configuring builds the outside libraries once per machine (or finds them built).
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake >/dev/null
stage_done dependencies

check32() {
  cmake -S . -B "$build32" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake >/dev/null
  cmake --build "$build32" -j "$jobs"
}

# Each test program runs as a few shards, one Wine process each; a failing assertion
# fails the run the first time. tools/wine-run.sh runs a process once more only when
# Wine itself failed to start it. It counts the Wine processes it starts in this log.
export SUITE_WINE_LOG="$build/wine-processes.log"
status=0
ctest_log="$build/ctest-output.log"
: >"$ctest_log"
# The longest test entry of the ctest output in the file since line $2 ("(longest: name, n s)").
longest() {
  tail -n +"$2" "$1" | awk '/Test +#[0-9]+: / { for (i = 1; i < NF; i++) if ($(i + 1) == "sec") { t = $i + 0; if (t > best) { best = t; for (j = 1; j < NF; j++) if ($j ~ /^#[0-9]+:$/) name = $(j + 1) } } }
    END { if (name != "") printf "(longest: %s, %.0f s)", name, best }'
}
# CTest over the build, with the run's desktop lanes and places (see start_displays).
suite_ctest() {
  ctest --test-dir "$build" --output-on-failure --resource-spec-file "$lanes_file" "$@"
}
run_ctest() {
  local from; from=$(($(wc -l <"$ctest_log") + 1))
  suite_ctest "$@" | tee -a "$ctest_log" || status=1
  ctest_longest=$(longest "$ctest_log" "$from")
}
# The desktop lanes: their displays, and the resource file from which CTest hands them out,
# with a place a core for the other tests (the resource "cpu"), each place with a display
# (and a Wine prefix, see tools/wine-run.sh) of its own.
start_displays() {
  suite_virtual_display 90 130
  suite_desktop_displays "$lanes" 131 170
  suite_desktop_displays "$jobs" 171 230 SUITE_PLACE_DISPLAYS
  lanes_file="$build/desktop-lanes.json"
  # COUNT resources of one slot each, ids 0 to COUNT - 1.
  slots() { seq 0 $(($1 - 1)) | sed 's/.*/{ "id": "&", "slots": 1 }/' | paste -sd, -; }
  printf '{ "version": { "major": 1, "minor": 0 },\n  "local": [ { "desktop": [ %s ],\n    "cpu": [ %s ] } ] }\n' \
    "$(slots "$lanes")" "$(slots "$jobs")" >"$lanes_file"
}
# The Wine prefixes of the lanes and the places, made in the background at a low priority:
# first the one they are copied from.
make_prefixes() {
  local made=$build/wineprefix prefixes
  prefixes="$(seq -f "$made-desktop%g" 0 $((lanes - 1))) $(seq -f "$made-place%g" 0 $((jobs - 1)))"
  nice -n 10 bash tools/wine-run.sh "$made" --prefix-only >/dev/null 2>&1
  local pids=
  for prefix in $prefixes; do
    SUITE_PREFIX_SEED=$made nice -n 10 bash tools/wine-run.sh "$prefix" --prefix-only >/dev/null 2>&1 &
    pids="$pids $!"
  done
  # Only these: the shell's other children include the displays.
  # shellcheck disable=SC2086
  wait $pids
}

if [ $# -gt 0 ]; then
  # Chosen tests (ctest arguments): the whole build, then those tests.
  read_cpu_seconds
  cpu_before=$cpu_seconds
  cmake --build "$build" -j "$jobs"
  read_cpu_seconds
  stage_done build-64 "($(( cpu_seconds - cpu_before )) CPU seconds)"
  if [ "${SUITE_SKIP_32:-0}" != 1 ]; then check32; stage_done check-32; fi
  start_displays
  make_prefixes || true
  : >"$SUITE_WINE_LOG"
  run_ctest -j "$jobs" "$@"
  stage_done tests "$ctest_longest"
else
  # Every test. The tests that need the desktop to themselves mostly wait for the programs
  # they drive: they start as soon as the program folder and their own test programs are
  # built, in a test run of their own, and the rest of the build and the 32-bit check go on
  # beside them at the lowest priority, so that the programs under test keep their pace. The
  # other tests run in a second test run beside the first, started when the rest of the build
  # has ended, at a lower priority than the lanes' programs (SUITE_BESIDE_DESKTOP, see
  # tools/wine-run.sh). The Wine prefixes are made while the programs build.
  start_displays
  : >"$SUITE_WINE_LOG"
  make_prefixes &
  prefixes_pid=$!
  read_cpu_seconds
  cpu_before=$cpu_seconds
  cmake --build "$build" -j "$jobs" --target suite_desktop_tests
  read_cpu_seconds
  build_cpu=$(( cpu_seconds - cpu_before ))
  stage_done build-desktop "(the program folder and the desktop tests' programs, $build_cpu CPU seconds)"
  wait "$prefixes_pid" || true

  rest_dir=$(mktemp -d)
  export SUITE_BESIDE_DESKTOP=1
  set -m  # process groups of their own, for the clean-up to stop them whole
  (
    set +e
    renice -n 19 -p "$BASHPID" >/dev/null
    cmake --build "$build" -j "$jobs" >"$rest_dir/build.log" 2>&1
    echo $? >"$rest_dir/build.status"
    date +%s >"$rest_dir/build.end"
    times >"$rest_dir/build.cpu"
    if [ "${SUITE_SKIP_32:-0}" != 1 ]; then
      (set -e; check32) >"$rest_dir/check32.log" 2>&1
      echo $? >"$rest_dir/check32.status"
      date +%s >"$rest_dir/check32.end"
    fi
  ) &
  rest_pid=$!
  # The desktop lanes' run; its output is shown once it has ended. These entries drive the
  # programs' real windows under Wine beside the rest of the run, where a loaded machine now
  # and then costs one of them its timing: an entry that fails is run once more, and the run
  # names each entry that passed only then (below), so that it shows in every run's summary;
  # one that fails twice fails the run.
  (
    set +e
    suite_ctest -L desktop -j "$lanes" --repeat until-pass:2 >"$rest_dir/desktop.log" 2>&1
    echo $? >"$rest_dir/desktop.status"
    date +%s >"$rest_dir/desktop.end"
  ) &
  desktop_pid=$!
  set +m
  rest_start=$(date +%s)

  # The other tests, once their programs are built: as many places as there are cores, as
  # they would have alone.
  until [ -f "$rest_dir/build.cpu" ]; do sleep 1; done
  build_status=$(cat "$rest_dir/build.status")
  build_cpu=$(( build_cpu + $(children_cpu_seconds "$rest_dir/build.cpu") ))
  echo "the rest of the build ended after $(( $(cat "$rest_dir/build.end") - rest_start )) s beside the desktop tests (the 64-bit build's CPU seconds $build_cpu)"
  if [ "$build_status" != 0 ]; then
    cat "$rest_dir/build.log"
    echo "the build failed" >&2
    status=1
  else
    run_ctest -LE desktop -j "$jobs"
    others_longest=$ctest_longest
    echo "the other tests ended after $(( $(date +%s) - rest_start )) s $others_longest"
  fi

  wait "$desktop_pid" || true
  desktop_pid=
  echo "the desktop tests ended after $(( $(cat "$rest_dir/desktop.end") - rest_start )) s; their run:"
  from=$(($(wc -l <"$ctest_log") + 1))
  tee -a "$ctest_log" <"$rest_dir/desktop.log"
  [ "$(cat "$rest_dir/desktop.status")" = 0 ] || status=1
  again=$(awk '/Test +#[0-9]+: /{ name = $0; sub(/.*Test +#[0-9]+: /, "", name); sub(/ .*/, "", name)
                                  if ($0 ~ /\*\*\*Failed|\*\*\*Timeout|\*\*\*Exception/) failed[name] = 1
                                  else if ($0 ~ / Passed / && failed[name]) print name }' "$rest_dir/desktop.log" | tr '\n' ' ')
  echo "desktop entries that passed only when run again: ${again:-none}"
  desktop_longest=$(longest "$ctest_log" "$from")
  stage_done tests "(desktop $desktop_longest; others ${others_longest:-not run})"

  wait "$rest_pid" || true
  if [ "${SUITE_SKIP_32:-0}" != 1 ]; then
    if [ "$(cat "$rest_dir/check32.status" 2>/dev/null)" != 0 ]; then
      cat "$rest_dir/check32.log"
      echo "the 32-bit check failed" >&2
      exit 1
    fi
    echo "the 32-bit check ended after $(( $(cat "$rest_dir/check32.end") - rest_start )) s beside the tests"
  fi
  rest_pid=
fi
echo "Wine processes started by the tests: $(grep -vc " retry " "$SUITE_WINE_LOG" || true)" \
  "($(grep -c ' retry ' "$SUITE_WINE_LOG" || true) run again after Wine failed to start them)"
printf '%s' "$stages"
printf 'stage %-14s %4d s\n' total $(( $(date +%s) - run_start ))
exit $status
