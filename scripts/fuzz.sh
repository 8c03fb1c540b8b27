#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every libFuzzer target of a fuzzing build for a bounded time each and
# fails on any finding. A finding's input is kept under <build>/fuzz-findings/;
# copy it into tests/fuzz/corpus/<target>/ so that the regular test replays it.
#   scripts/fuzz.sh <build-dir> [seconds per target]
set -uo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:?usage: scripts/fuzz.sh <build-dir> [seconds]}" && pwd)
seconds=${2:-30}
# A target that hangs past its time is ended from outside.
grace=60
findings="$build/fuzz-findings"
mkdir -p "$findings"

status=0
printf '%-22s %12s %12s %s\n' target executions exec/s result
for exe in "$build"/tests/fuzz_*; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe"); name=${name#fuzz_}
  seeds="$top/tests/fuzz/corpus/$name"
  # New inputs go to a scratch corpus of the build; the repository's seeds
  # are only read.
  work="$build/fuzz-corpus/$name"
  log="$build/fuzz-$name.log"
  mkdir -p "$work"
  timeout $((seconds + grace)) "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" "$work" "$seeds" >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  rate=-
  [ -n "$runs" ] && [ -n "$time" ] && [ "$time" -gt 0 ] && rate=$((runs / time))
  if [ $rc -eq 0 ]; then
    result=ok
  else
    result="FINDING (exit $rc), see $log"
    status=1
  fi
  printf '%-22s %12s %12s %s\n' "$name" "${runs:--}" "$rate" "$result"
  [ $rc -eq 0 ] || tail -40 "$log" >&2
done
exit $status
