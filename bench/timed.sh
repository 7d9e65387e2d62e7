# timed COMMAND...: the best of $timed_runs runs (three when unset) of a native command, in
# milliseconds, its output dropped. Sourced by the benchmark scripts that time a native tool
# beside the suite.
timed() {
  local best=0 start end t
  for _ in $(seq "${timed_runs:-3}"); do
    start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N)
    t=$(((end - start) / 1000000))
    if [ "$best" = 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
