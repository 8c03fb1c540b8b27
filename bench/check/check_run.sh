#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvel-check on the simulated card: frames fetched and verified against
# the channel 1 frames the card produced, the CPU of quorvel-check itself,
# and its resident memory every 5 s.
#   bench/check/check_run.sh [program directory] [seconds] [HUDAQ_SIM set-up] [option...]
# Defaults: build-bench/bin, 30 s, 1920 x 1080 at 60 frames per second; the
# options are added to quorvel-check's (e.g. --metrics run.prom).
set -euo pipefail

bin=$(cd "${1:-build-bench/bin}" && pwd)
seconds=${2:-30}
sim=${3:-width=1920,height=1080,rate1=60,rate2=25}
extra=("${@:4}")
work=$(mktemp -d)
trap 'kill "$check" 2>/dev/null; rm -rf "$work"' EXIT

cd "$work"
HUDAQ_LIBRARY=$bin/libhudaq_sim.so HUDAQ_SIM=$sim \
  "$bin/quorvel-check" --duration "${seconds}s" --json run.json --quiet "${extra[@]}" >summary.txt &
check=$!

cpu_ticks() { awk '{print $14 + $15}' "/proc/$check/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$check/status"; }

sleep 2  # past the start and the first frames
cpu_start=$(cpu_ticks)
start=$(date +%s.%N)
rss=()
for ((t = 2; t + 5 < seconds; t += 5)); do
  rss+=("$(rss_kib)")
  sleep 5
done
rss+=("$(rss_kib)")
cpu_end=$(cpu_ticks)
end=$(date +%s.%N)
wait "$check" || true

python3 - "$start" "$end" "$cpu_start" "$cpu_end" "$(getconf CLK_TCK)" "$sim" "${rss[@]}" <<'PY'
import json, sys
t0, t1, c0, c1, hz = (float(x) for x in sys.argv[1:6])
sim, rss = sys.argv[6], [int(x) / 1024 for x in sys.argv[7:]]
r = json.load(open("run.json"))
f, ch1 = r["frames"], r["channels"][0]
produced = ch1["interrupts"] + ch1["lost"]
print(f"| {sim} | {r['elapsed_s']:.1f} s | {produced} | {f['fetched']} | {f['verified']} | "
      f"{100 * f['verified'] / produced:.2f} % | {f['not_fetched_in_time']} | "
      f"{100 * (c1 - c0) / hz / (t1 - t0):.1f} % | "
      f"{f['transfer']['median_ms']:.2f} / {f['transfer']['p99_ms']:.2f} ms | "
      f"{' '.join(f'{x:.1f}' for x in rss)} MiB | {r['verdict']} |")
PY
