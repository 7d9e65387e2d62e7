#!/usr/bin/env bash
# The mutation run: feeds each reader of outside files mutated copies of the project's own
# fixtures and tells per reader how many inputs were read, refused (with the reader's
# codes), crashed, hung (time limit) or allocated beyond the bound, the longest time one
# answered input took (with its seed) and the run's time. Not part of the test command.
# Usage: tools/fuzz.sh [inputs per reader (10000)] [reader ...]
# Environment: SUITE_BUILD (build folder), FUZZ_PREFIX (Wine prefix, the build's own by
# default; give another to run beside the test command, which stops its wineserver),
# FUZZ_LIMIT_MS (time limit per input, 5000),
# FUZZ_FIRST_SEED (0). A crash or hang prints its seed; the same input is made again by
# `fuzz_readers <reader> <seed> 1`. `tools/fuzz.sh 9 selftest-crash selftest-hang selftest-alloc`
# shows that faults, hangs and allocations past the bound are caught and counted.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
build=$(cd "${SUITE_BUILD:-$root/build}" && pwd)
count=${1:-10000}
shift || true
limit=${FUZZ_LIMIT_MS:-5000}
first=${FUZZ_FIRST_SEED:-0}
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
export SUITE_SOURCE_DIR="Z:$(echo "$root" | tr / '\\')"

cmake --build "$build" --target fuzz_readers >/dev/null
prefix=${FUZZ_PREFIX:-$build/wineprefix}
run() { (cd "$build/tests" && "$root/tools/wine-run.sh" "$prefix" ./fuzz_readers.exe "$@"); }

readers=("$@")
if [ ${#readers[@]} -eq 0 ]; then
  mapfile -t readers < <(run list | tr -d '\r')
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
printf '%-14s %7s %7s %7s %6s %6s %14s  %s\n' reader inputs read refused crash hang "longest ms@seed" \
  "alloc>bound / refusal codes (run's time)"
for reader in "${readers[@]}"; do
  seed=$first
  end=$((first + count))
  : >"$log"
  faults=""
  start=$(date +%s)
  while [ "$seed" -lt "$end" ]; do
    out=$(run "$reader" "$seed" $((end - seed)) "$limit" 2>/dev/null | tr -d '\r' || true)
    printf '%s\n' "$out" | grep -E '^(T|L) ' >>"$log" || true
    next=$(printf '%s\n' "$out" | awk '/^NEXT /{print $2}')
    fault=$(printf '%s\n' "$out" | awk '/^(CRASH|HANG) /{print $1" "$2" "$3}')
    if [ -n "$next" ]; then
      seed=$next
    elif [ -n "$fault" ]; then
      set -- $fault
      faults+=" $1@$2${3:+($3)}"
      echo "T ${1,,} 1" >>"$log"
      seed=$(($2 + 1))
    else
      # Ended without a word (the fault handler itself failed): the run cannot tell the seed.
      echo "fuzz: $reader stopped without a report after seed $seed" >&2
      echo "T crash-unlocated 1" >>"$log"
      break
    fi
  done
  secs=$(( $(date +%s) - start ))
  awk -v r="$reader" -v n="$count" -v s="$secs" -v f="$faults" '
    $1 == "T" { c[$2] += $3 }
    $1 == "L" && (longest == "" || $2 + 0 > ms) { ms = $2 + 0; longest = $2 "@" $3 }
    END {
      refused = 0; codes = ""
      for (k in c) if (k ~ /^refused:/) { refused += c[k]; codes = codes " " substr(k, 9) "=" c[k] }
      printf "%-14s %7d %7d %7d %6d %6d %14s  %d /%s (%ds)%s\n", r, n, c["read"], refused,
             c["crash"] + c["crash-unlocated"], c["hang"], longest == "" ? "-" : longest,
             c["allocated-beyond-bound"], codes, s, f == "" ? "" : "  faults:" f
    }' "$log"
done
