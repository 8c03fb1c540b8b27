#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvel-check on the simulated card, with its per-frame record on: frames
# fetched and verified against the channel 1 frames the card produced, the
# CPU of quorvel-check itself, its resident memory every 5 s, the host
# latency, the record's rows, and the time from the start to the exit
# beyond the duration (start-up and the end of the run together: a bound
# on the end); with "busy" beside two busy loops.
#   bench/check/check_run.sh [program directory] [seconds] [HUDAQ_SIM set-up] [busy|idle] [option...]
# Defaults: build-bench/bin, 30 s, 1920 x 1080 at 60 frames per second, idle;
# the options are added to quorvel-check's (e.g. --metrics run.prom).
set -euo pipefail

bin=$(cd "${1:-build-bench/bin}" && pwd)
seconds=${2:-30}
sim=${3:-width=1920,height=1080,rate1=60,rate2=25}
load=${4:-idle}
extra=("${@:5}")
work=$(mktemp -d)
busy=()
trap 'kill "$check" "${busy[@]}" 2>/dev/null || true; rm -rf "$work"' EXIT

if [[ $load == busy ]]; then
  for _ in 1 2; do
    timeout $((seconds + 30)) sh -c 'while :; do :; done' &
    busy+=($!)
  done
fi

cd "$work"
run_check() { # run_check <seconds> <more options...>: becomes quorvel-check
  HUDAQ_LIBRARY=$bin/libhudaq_sim.so HUDAQ_SIM=$sim \
    exec "$bin/quorvel-check" --duration "${1}s" --json run.json --frame-log frames.csv --quiet "${extra[@]}" "${@:2}"
}
launched=$(date +%s.%N)
run_check "$seconds" >summary.txt &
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
exited=$(date +%s.%N)
end_ms=$(echo "($exited - $launched - $seconds) * 1000" | bc)

python3 - "$start" "$end" "$cpu_start" "$cpu_end" "$(getconf CLK_TCK)" "$end_ms" "$sim" "$load" "${rss[@]}" <<'PY'
import json, sys
t0, t1, c0, c1, hz, end_ms = (float(x) for x in sys.argv[1:7])
sim, load, rss = sys.argv[7], sys.argv[8], [int(x) / 1024 for x in sys.argv[9:]]
r = json.load(open("run.json"))
f, ch1, lat = r["frames"], r["channels"][0], r["timing"]["host_latency"]
produced = f["fetched"] + f["frames_missed"]
rows = sum(1 for _ in open("frames.csv")) - 1
print(f"| {sim} | {load} | {r['elapsed_s']:.1f} s | {produced} | {f['fetched']} | {f['verified']} | "
      f"{100 * f['verified'] / produced:.2f} % | {f['frames_missed']} | "
      f"{100 * (c1 - c0) / hz / (t1 - t0):.1f} % | "
      f"{f['transfer']['median_ms']:.2f} / {f['transfer']['p99_ms']:.2f} ms | "
      f"{lat['median_ms']:.2f} / {lat['p99_ms']:.2f} / {lat['max_ms']:.2f} ms, {f['host_delayed']} delayed | "
      f"{rows} | {' '.join(f'{x:.1f}' for x in rss)} MiB | {end_ms:.0f} ms | {r['verdict']} |")
PY
