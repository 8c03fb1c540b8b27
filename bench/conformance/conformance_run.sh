#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The whole quorvel-conformance suite on the simulated card, timed: the
# wall time of each run (the goal: under a minute), its totals, the slowest
# tests and the transfer rate of dma.thousand; with "busy" beside two busy
# loops.
#   bench/conformance/conformance_run.sh [program directory] [runs] [HUDAQ_SIM set-up] [busy|idle]
# Defaults: build-bench/bin, 3 runs, the card on which every test can run, idle.
set -euo pipefail

bin=$(cd "${1:-build-bench/bin}" && pwd)
runs=${2:-3}
sim=${3:-pattern=prbs,busaddr=2FFF00000}
load=${4:-idle}
work=$(mktemp -d)
busy=()
trap 'kill "${busy[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

if [[ $load == busy ]]; then
  for _ in 1 2; do
    sh -c 'while :; do :; done' &
    busy+=($!)
  done
fi

cd "$work"
echo "| HUDAQ_SIM | load | run | wall | totals | slowest tests | dma.thousand |"
echo "|---|---|---|---|---|---|---|"
for ((r = 1; r <= runs; ++r)); do
  start=$(date +%s.%N)
  HUDAQ_LIBRARY=$bin/libhudaq_sim.so HUDAQ_SIM=$sim "$bin/quorvel-conformance" --json run.json >out.txt || true
  end=$(date +%s.%N)
  python3 - "$sim" "$load" "$r" "$start" "$end" <<'PY'
import json, sys
sim, load, run, start, end = sys.argv[1:6]
d = json.load(open("run.json"))
t = d["totals"]
slow = sorted(d["tests"], key=lambda x: -x["seconds"])[:4]
thousand = next((x for x in d["tests"] if x["name"] == "dma.thousand"), {})
mbs = thousand.get("figures", {}).get("mb_per_s")
print(f"| {sim} | {load} | {run} | {float(end) - float(start):.1f} s | "
      f"{t['ok']} OK, {t['failed']} failed, {t['not_supported']} not supported, {t['not_run']} not run | "
      + ", ".join(f"{x['name']} {x['seconds']:.1f} s" for x in slow)
      + f" | {mbs:.0f} MB/s |" if mbs is not None else " | - |")
PY
done
