#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvel-check --record on the simulated card with a failure that comes
# after a while (a size change from the resize fault): the recording's size,
# how long its writing took after the failure (from the log's first-failure
# line to the recording's last file), and the run's delivery while it was
# written; then the replay of it on the card's real clock, and how its
# verdict compares.
#   bench/check/record_run.sh [program directory] [seconds] [HUDAQ_SIM set-up] [record seconds]
# Defaults: build-bench/bin, 20 s, 1920 x 1080 at 60 frames per second whose
# size first changes after 10 s, 2 s recorded each side.
set -euo pipefail

bin=$(cd "${1:-build-bench/bin}" && pwd)
seconds=${2:-20}
sim=${3:-width=1920,height=1080,rate1=60,rate2=25,fault=resize,resizeevery=600}
around=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

export HUDAQ_LIBRARY=$bin/libhudaq_sim.so
HUDAQ_SIM=$sim "$bin/quorvel-check" --duration "${seconds}s" --json run.json --quiet \
  --record rec --record-seconds "$around" >summary.txt || true
frames=$(awk '$1 == "frames" {print $2}' rec/manifest.txt)
HUDAQ_SIM=replay=rec "$bin/quorvel-check" --frames "$frames" --json replay.json --quiet --log-dir log-replay \
  >replay.txt || true

python3 - "$sim" "$around" <<'PY'
import datetime, json, os, re, sys
sim, around = sys.argv[1], sys.argv[2]
run, replay = json.load(open("run.json")), json.load(open("replay.json"))
def stamp(line):
    return datetime.datetime.strptime(line[2:25], "%Y/%m/%d %H:%M:%S.%f")
log = open("log/Quorvel_check00.log", encoding="latin-1").read().splitlines()
began = next(stamp(l) for l in log if "Recording the run's first failure" in l)
ended = max(datetime.datetime.fromtimestamp(os.path.getmtime(os.path.join("rec", f))) for f in ("rows.csv", "frames.bin"))
size = sum(os.path.getsize(os.path.join("rec", f)) for f in os.listdir("rec"))
manifest = dict(l.split(" ", 1) for l in open("rec/manifest.txt").read().splitlines()[1:] if " " in l)
def parts(r):
    return {(p["part"], p["channel"]): (p["outcome"], p["figure"]) for p in r["parts"]
            if p["part"] not in ("latency", "rates")}
same = parts(run) == parts(replay) or "differ"
print(f"| {sim} | {around} s | {manifest['rows']} rows, {manifest['frames']} frames, dropped {manifest['dropped']} | "
      f"{size / 2**20:.0f} MiB | {(ended - began).total_seconds():.2f} s after the failure | "
      f"{run['frames']['fetched']} fetched, {run['frames']['frames_missed']} missed | {run['verdict']} | "
      f"replay {replay['verdict']}, {replay['elapsed_s']:.1f} s, card/delivery/timing {'same' if same is True else same} |")
PY
