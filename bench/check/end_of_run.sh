#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long quorvel-check takes from its start to its exit for one frame
# (--frames 1) and for a run of one second (--duration 1s), on the simulated
# card, alternating between a baseline build and this one so that both meet
# the same load; medians of the runs.
#   bench/check/end_of_run.sh <baseline bin directory> <bin directory> [runs] [cpus]
# Defaults: 9 runs of each, pinned to CPUs 4-7.
set -euo pipefail

base=$(cd "$1" && pwd)
this=$(cd "$2" && pwd)
runs=${3:-9}
cpus=${4:-4-7}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Milliseconds from the start of quorvel-check to its exit.
run_ms() { # run_ms <bin directory> <options...>
  local bin=$1 start end
  shift
  start=$(date +%s%N)
  HUDAQ_LIBRARY=$bin/libhudaq_sim.so taskset -c "$cpus" "$bin/quorvel-check" --quiet --log-dir "$work/log" "$@" \
    >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

for what in "--frames 1" "--duration 1s"; do
  : >"$work/base" && : >"$work/this"
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086
    run_ms "$base" $what >>"$work/base"
    # shellcheck disable=SC2086
    run_ms "$this" $what >>"$work/this"
  done
  echo "$what: baseline median $(median <"$work/base") ms ($(sort -n "$work/base" | tr '\n' ' ')), this build median $(median <"$work/this") ms ($(sort -n "$work/this" | tr '\n' ' '))"
done
