#!/usr/bin/env bash
# The soak tests as long as one likes: random orders of the documents' operations (rtx) or
# of the catalog's (phx), each run from a seed, checked after every step.
#   bench/soak/run-soak.sh rtx|phx [runs] [first seed] [build folder]
# Prints each failing seed with the shortest prefix of its steps that still fails, the steps
# listed, then the figures. A run that ends the process (a fault) is taken apart by running
# that seed's prefixes again, and the runs go on with the next seed. After a build
# (tools/test.sh or cmake --build build).
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
which=${1:-}
runs=${2:-100}
first=${3:-1}
build=$(realpath -m "${4:-$root/build}")
case "$which" in
  rtx) program=rtx_soak_test.exe; filter=RtxSoak.ScriptRun ;;
  phx) program=phx_soak_test.exe; filter=PhxSoak.ScriptRun ;;
  *) echo "usage: $0 rtx|phx [runs] [first seed] [build folder]" >&2; exit 2 ;;
esac
[ -f "$build/tests/$program" ] || { echo "run-soak: no $build/tests/$program (build first)" >&2; exit 2; }
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 WINEDEBUG=${WINEDEBUG:--all}
# The tree's test data, which the retouch soak opens as fixtures.
export SUITE_SOURCE_DIR="Z:$(echo "$root" | tr / '\\')"
. "$root/tools/virtual-display.sh"
suite_virtual_display 300 399 || exit 2
trap suite_stop_virtual_display EXIT
out=$(mktemp)
trap 'rm -f "$out"; suite_stop_virtual_display' EXIT

# One process: the environment given, the output in $out; its status.
run() {
  (cd "$build/tests" && env "$@" timeout 900 "$root/tools/wine-run.sh" "$build/wineprefix" "./$program" \
     --gtest_filter="$filter" >"$out" 2>&1)
}
# Whether SOAK_SEED=$1's first $2 steps end the process or fail.
prefix_fails() {
  run SOAK_SEED="$1" SOAK_STEPS="$2" SOAK_NO_SHRINK=1
  grep -aq '^SOAK FAULT\|^SOAK FAILURE' "$out"
}

start=$(date +%s)
failed=0
faults=0
seed=$first
last=$((first + runs - 1))
# Seeds in batches of 50 a process, so that a fault costs one batch's start.
while [ "$seed" -le "$last" ]; do
  count=$((last - seed + 1))
  [ "$count" -gt 50 ] && count=50
  run SOAK_RUNS="$count" SOAK_FIRST_SEED="$seed"
  grep -a '^SOAK FAILURE\|^shortest failing prefix\|^  [0-9]*\. \|^  message: ' "$out"
  failed=$((failed + $(grep -ac '^SOAK FAILURE' "$out")))
  if grep -aq '^soak: ' "$out"; then
    seed=$((seed + count))
    echo "run-soak $which: $((seed - first)) runs done, $failed failed so far"
    continue
  fi
  # The process ended under way: the seed it was at faulted.
  at=$(grep -a '^soak seed ' "$out" | tail -n 1 | awk '{print $3}' | tr -d '\r')
  [ -n "$at" ] || { echo "run-soak: the test program did not start:"; cat "$out"; exit 1; }
  faults=$((faults + 1))
  fault=$(grep -a '^SOAK FAULT' "$out" | head -n 1)
  echo "SOAK FAILURE seed $at ended the process: ${fault:-no report}"
  lo=1
  run SOAK_SEED="$at" SOAK_NO_SHRINK=1 SOAK_TRACE=1
  hi=$(grep -a '^  step ' "$out" | tail -n 1 | sed 's/^  step \([0-9]*\):.*/\1/')
  hi=${hi:-1}
  while [ "$lo" -lt "$hi" ]; do
    mid=$(((lo + hi) / 2))
    if prefix_fails "$at" "$mid"; then hi=$mid; else lo=$((mid + 1)); fi
  done
  run SOAK_SEED="$at" SOAK_STEPS="$hi" SOAK_NO_SHRINK=1 SOAK_TRACE=1
  echo "shortest failing prefix: $hi steps ($(grep -a '^SOAK FAULT\|^SOAK FAILURE' "$out" | head -n 1))"
  grep -a '^  step ' "$out" | sed 's/^  step \([0-9]*\): /  \1. /'
  failed=$((failed + 1))
  seed=$((at + 1))
done
echo "run-soak $which: $runs runs from seed $first, $failed failed ($faults ended the process), $(($(date +%s) - start)) s"
[ "$failed" -eq 0 ]
