#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvel-check run twice in one folder with every output, as a bench runs
# one command again: on a healthy simulated card the second run passes too,
# each of its outputs replaces the first run's file in one step (a new file
# under the name, whole, never the old one written over; lines ending in a
# line feed alone, as the formats read them), the metrics file
# is renewed during the run over its own earlier text, and no temporary
# file is left behind. Result names hold letters beyond ASCII, within
# Windows' ANSI code page (résumé) and outside it (Łukasz 測試, the JSON
# and the metrics renewed during the run): each file has on disk exactly
# the name it was given.
#   CheckRerunTest.sh WORK_FOLDER PROGRAM LIBRARY RUN...
# RUN... runs a Windows program (Wine); none on Linux.
set -eu
# The order ls lists in.
export LC_ALL=C.UTF-8
work=$1 program=$2 library=$3
shift 3
rm -rf "$work"
mkdir -p "$work"
cd "$work"
fail=0
# Names with spaces: lists of them are split at line ends alone.
nl='
'
IFS=$nl
csv=résumé.csv json='Łukasz 測試.json' metrics='Łukasz 測試.prom'
outputs="$csv$nl$json${nl}run.xml${nl}frames.csv$nl$metrics"

# run NAME RUN...: one run, its output in NAME.out while it runs.
run() {
  name=$1
  shift
  status=0
  HUDAQ_LIBRARY=$library HUDAQ_SIM=rate1=10,rate2=5 "$@" "$program" --frames 25 --max-late 1000 --quiet \
    --csv "$csv" --json "$json" --junit run.xml --frame-log frames.csv --metrics "$metrics" \
    --metrics-interval 1s >"$name.out" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "FAIL: the $name run ended with $status" >&2
    cat "$name.out" >&2
    fail=1
  fi
  rm "$name.out"
}

# has FILE TEXT: FILE holds the line TEXT.
has() {
  grep -qxF "$2" "$1" || { echo "FAIL: $1 lacks \"$2\"" >&2; fail=1; }
}

run first "$@"
[ "$fail" -eq 0 ] || exit 1
# The folder's entries once both runs are done: the outputs and the log.
expected=$(printf '%s\n' $outputs log | sort)
# Each first file marked, so that a second run that left it, or wrote into
# it, shows.
for file in $outputs; do
  [ -f "$file" ] || { echo "FAIL: the first run wrote no $file" >&2; exit 1; }
  echo "stale: the first run's $file" >>"$file"
  ls -i "$file" | cut -d' ' -f1 >"$file.first-inode"
done

run second "$@"
for file in $outputs; do
  if grep -q "^stale: " "$file"; then
    echo "FAIL: $file is still the first run's" >&2
    fail=1
  fi
  if [ "$(ls -i "$file" | cut -d' ' -f1)" = "$(cat "$file.first-inode")" ]; then
    echo "FAIL: $file was written over, not replaced by a new file" >&2
    fail=1
  fi
  rm "$file.first-inode"
  if grep -q "$(printf '\r')" "$file"; then
    echo "FAIL: $file has carriage returns: lines end in a line feed alone" >&2
    fail=1
  fi
done
# Whole files, stating the second run's pass.
has "$json" '  "exit_code": 0,'
has "$json" '  "verdict": "pass",'
has run.xml '</testsuites>'
has "$metrics" 'quorvel_check_passed 1'
has "$metrics" 'quorvel_check_running 0'
head -n 1 frames.csv | grep -q '^index,channel,frame_id,' || { echo "FAIL: frames.csv has no header" >&2; fail=1; }
[ "$(grep -c ',verified$' frames.csv)" -ge 25 ] || { echo "FAIL: frames.csv holds fewer than 25 verified frames" >&2; fail=1; }
[ "$(grep -c . "$csv")" -ge 2 ] || { echo "FAIL: $csv holds no row" >&2; fail=1; }

entries=$(ls -A)
if [ "$entries" != "$expected" ]; then
  echo "FAIL: the folder holds \"$(echo "$entries" | tr '\n' '|')\", not \"$(echo "$expected" | tr '\n' '|')\"" \
    "(a temporary file left behind, or a name not as given?)" >&2
  fail=1
fi
exit $fail
