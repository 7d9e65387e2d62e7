#!/usr/bin/env bash
# The test TestRun.BuildEnded, which every test outside the desktop lanes requires (the
# fixture suite_build). A whole test run (tools/test.sh) starts the lanes while the rest of
# the build still goes on and names, in SUITE_WAIT_FOR_BUILD, the file in which that build
# leaves its status: this waits for it, so that the other tests start once their programs
# are built, and their time limits count from then. Without the variable (a run of chosen
# tests, ctest by hand) everything is built already and it passes at once.
set -u
[ -n "${SUITE_WAIT_FOR_BUILD:-}" ] || exit 0
until [ -f "$SUITE_WAIT_FOR_BUILD" ]; do sleep 1; done
status=$(cat "$SUITE_WAIT_FOR_BUILD")
if [ "$status" != 0 ]; then
  echo "the build failed (status $status): the tests that need it do not run" >&2
  exit 1
fi
