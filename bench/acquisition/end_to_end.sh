#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program on the simulated card at 1920 x 1080, 30 frames per second,
# under Xvfb: starts video through the Tools menu, lets it run, and reports
# the frames loaded and shown per second (from the log's load lines), the
# CPU of the process and of the X server, and the process's resident memory
# at the start and at the end; with a zoom key (ctrl+0 to fit the picture
# to the window) pressed once video runs, and with "figures" the picture
# figures window opened (ctrl+shift+h) beside it. HUDAQ_SIM, when set,
# replaces the card's set-up.
#   bench/acquisition/end_to_end.sh [program directory] [seconds] [zoom key] [figures]
# The program directory defaults to build-bench/bin, the run to 60 s, the
# zoom to the window's own (100 %).
set -euo pipefail

bin=$(cd "${1:-build-bench/bin}" && pwd)
seconds=${2:-60}
zoom=${3:-}
figures=${4:-}
card=${HUDAQ_SIM:-width=1920,height=1080,rate1=30,rate2=25}
work=$(mktemp -d)
trap 'kill "$quorvel" "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

display=:$((200 + $$ % 500))
Xvfb "$display" -screen 0 2560x1600x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
sleep 1

cd "$work"
HUDAQ_LIBRARY=$bin/libhudaq_sim.so HUDAQ_SIM=$card \
  "$bin/quorvel" >/dev/null 2>&1 &
quorvel=$!
window=$(xdotool search --sync --name "Pelvar Test GUI")
sleep 1

# Tools, then its first or second entry: Start Video, Stop Video.
tools() { # tools <entry number>
  xdotool mousemove --window "$window" 100 8 click 1
  sleep 0.3
  for _ in $(seq "$1"); do xdotool key Down; done
  xdotool key Return
}

cpu_ticks() { awk '{print $14 + $15}' "/proc/${1:-$quorvel}/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$quorvel/status"; }
loads() { cat log/Pelvar_GUI*.log 2>/dev/null | grep -c "Loading frame" || true; }

tools 1
[ -n "$zoom" ] && xdotool key --window "$window" "$zoom"
if [ "$figures" = figures ]; then
  sleep 1  # the menu closed
  xdotool key --window "$window" ctrl+shift+h
  figures=$(timeout 10 xdotool search --sync --name "Picture figures")
  # Beside the main window, which it would otherwise cover.
  xdotool windowmove "$figures" 1100 0
fi
sleep 3  # past the first size change and the pictures' creation
rss_start=$(rss_kib)
cpu_start=$(cpu_ticks)
server_start=$(cpu_ticks "$xvfb")
loads_start=$(loads)
start=$(date +%s.%N)
sleep "$seconds"
end=$(date +%s.%N)
cpu_end=$(cpu_ticks)
server_end=$(cpu_ticks "$xvfb")
loads_end=$(loads)
rss_end=$(rss_kib)
tools 2
sleep 0.5
kill -TERM "$quorvel"
wait "$quorvel" || true

ticks=$(getconf CLK_TCK)
awk -v t0="$start" -v t1="$end" -v c0="$cpu_start" -v c1="$cpu_end" -v hz="$ticks" \
    -v x0="$server_start" -v x1="$server_end" \
    -v l0="$loads_start" -v l1="$loads_end" -v r0="$rss_start" -v r1="$rss_end" 'BEGIN {
  s = t1 - t0
  printf "| run | frames loaded per second | CPU of the process | CPU of the X server | RSS at start | RSS at end |\n"
  printf "|---|---|---|---|---|---|\n"
  printf "| %.1f s | %.2f | %.1f %% of a core | %.1f %% of a core | %.1f MiB | %.1f MiB |\n",
         s, (l1 - l0) / s, 100 * (c1 - c0) / hz / s, 100 * (x1 - x0) / hz / s, r0 / 1024, r1 / 1024
}'
