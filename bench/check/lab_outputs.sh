#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the lab's outputs cost the 1080p60 check run: the run as it is, then
# with --metrics rewritten every second and --push to a Pushgateway on this
# machine. One row of check_run.sh each; compare frames and CPU.
#   bench/check/lab_outputs.sh [program directory] [seconds]
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build-bench/bin}" && pwd)
seconds=${2:-60}
work=$(mktemp -d)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
prometheus-pushgateway --web.listen-address="127.0.0.1:$port" >"$work/pushgateway.log" 2>&1 &
gateway=$!
trap 'kill "$gateway" 2>/dev/null; wait "$gateway" 2>/dev/null; rm -rf "$work"' EXIT
for ((i = 0; i < 100; i++)); do
  curl -sf "http://127.0.0.1:$port/-/ready" >/dev/null && break
  sleep 0.1
done

"$here/check_run.sh" "$bin" "$seconds" width=1920,height=1080,rate1=60,rate2=25 idle
"$here/check_run.sh" "$bin" "$seconds" width=1920,height=1080,rate1=60,rate2=25 idle \
  --metrics "$work/run.prom" --metrics-interval 1s --push "http://127.0.0.1:$port"
curl -sf "http://127.0.0.1:$port/metrics" | grep -c '^quorvel_check_' | sed 's/^/samples on the Pushgateway: /'
