#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvel.exe under Wine on the windows platform, in an X server of its
# own, used from the keyboard as a user would: Tools, Start Video through
# the menu bar's Alt navigation (the entry has no shortcut), and the
# window's close with Alt+F4.
#   WindowUnderWine.sh WINE_RUN WINE_PREFIX PROGRAM DEVICE_LIBRARY smoke
#     On the simulated card: frames of changing identifiers in the log, the
#     close's question answered Yes, the run's summary lines in the log,
#     exit code 0.
#   WindowUnderWine.sh WINE_RUN WINE_PREFIX PROGRAM DEVICE_LIBRARY crash MODE SOURCE MARKER FUNCTION
#     On the crashing device library (HUDAQ_CRASH=MODE): the crash notice
#     shows while the report is written, the main window is hidden, the
#     program ends as an access violation ends it, the notice then says the
#     report is written, and its log's crash report names FUNCTION at
#     the line of SOURCE marked "crash line: MARKER" (at any line of it when
#     MARKER is empty), and the minidump it names beside the log starts with
#     its signature.
# Every wait is for its event, polled up to a bound meant for a loaded
# machine. The Wine prefix is the caller's alone: its server is ended.
set -u
wine_run=$1 prefix=$2 program=$3 library=$4 what=$5
shift 5
bound=120
# Past the crash handler's own bound (CrashWatchdogSeconds on Windows).
crash_bound=300
# The low byte of EXCEPTION_ACCESS_VIOLATION, all of it that Wine's exit
# status keeps.
access_violation_status=5

work=$(mktemp -d)
run=$work/run
log=$run/log/Pelvar_GUI00.log
mkdir -p "$run"
xvfb=
quorvel=
cleanup() {
  [ -n "$quorvel" ] && kill "$quorvel" 2>/dev/null
  WINEPREFIX=$prefix wineserver -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  # The log without the frames' lookup errors and the module lines.
  [ -f "$log" ] && grep -v -e 'CALL STACK ERROR: ' -e ', size: [0-9]*' "$log" | tail -n 60 >&2
  exit 1
}

# await SECONDS WHAT COMMAND...: polls COMMAND until it succeeds.
# (sh has no local variables: the names are its own.)
await() {
  await_seconds=$1 await_event=$2
  shift 2
  await_deadline=$(($(date +%s) + await_seconds))
  until "$@"; do
    [ "$(date +%s)" -lt "$await_deadline" ] || fail "no $await_event within $await_seconds s"
    sleep 0.2
  done
}
running() { kill -0 "$quorvel" 2>/dev/null; }
ended() { ! running; }
logged() { grep -q -- "$1" "$log" 2>/dev/null; }
window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
shown() { [ -n "$(window "$1")" ]; }
# Gives the window keyboard focus: there is no window manager to do it.
focused() {
  focused_id=$(window "$1")
  [ -n "$focused_id" ] && timeout 10 xdotool windowfocus --sync "$focused_id" 2>/dev/null
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
display_ready() { [ -n "$(cat "$work/display")" ]; }
await "$bound" "X server" display_ready
DISPLAY=:$(cat "$work/display")
export DISPLAY

export LC_ALL=C HUDAQ_LIBRARY="Z:$library"
case $what in
  smoke)
    # Slower than the program polls, so that its log names every frame
    # it finds again.
    export HUDAQ_SIM=rate1=5,rate2=5 ;;
  crash)
    export HUDAQ_CRASH=$1 ;;
  *)
    fail "no test named $what" ;;
esac
(cd "$run" && exec /bin/sh "$wine_run" "$prefix" "$(dirname "$program")" "$program") >"$work/output" 2>&1 &
quorvel=$!

# The self-check comes from the event loop: the window takes keys then.
main='^Pelvar Test GUI'
await "$bound" "main window" shown "$main"
await "$bound" "self-check in the log" logged "End of self-check summary"
await "$bound" "keyboard focus on the main window" focused "$main"
# Alt opens the menu bar at Command; Tools is next, Start Video its first
# entry.
xdotool key alt Right Down
await "$bound" "Tools menu" shown '^quorvel$'
xdotool key Return

# ended_status: the program's exit status, once it has ended.
ended_status() {
  await "$1" "end of the program" ended
  wait "$quorvel"
  status=$?
  quorvel=
}

case $what in
  smoke)
    two_identifiers() {
      logged "Loading frame #" &&
        [ "$(grep -o 'No new frame ready [0-9A-F]*\.' "$log" | sort -u | wc -l)" -ge 2 ]
    }
    await "$bound" "frames of two identifiers in the log" two_identifiers
    await "$bound" "keyboard focus on the main window" focused "$main"
    xdotool key alt+F4
    # Video runs: the close asks first.
    await "$bound" "question before the close" focused '^Confirmation$'
    xdotool key y
    ended_status "$bound"
    [ "$status" -eq 0 ] || fail "exit status $status"
    for summary in "Channel 1: interrupts " "Channel 2: interrupts " "Frames: fetched " "Timing: "; do
      logged "^I .*  $summary" || fail "no summary line \"$summary...\""
    done
    ;;
  crash)
    source=$2 marker=$3 function=$4
    # The notice's titles; the first may have gone by on a fast machine.
    await "$bound" "crash notice" shown '^Quorvel stopped: '
    hidden() { ! shown "$main"; }
    await "$bound" "main window hidden" hidden
    ended_status "$crash_bound"
    await "$bound" "crash notice of the written report" shown '^Quorvel stopped: crash report written$'
    [ "$status" -eq "$access_violation_status" ] || fail "exit status $status"
    line='[0-9]*'
    if [ -n "$marker" ]; then
      line=$(grep -n "// crash line: $marker\$" "$source" | cut -d: -f1)
      [ -n "$line" ] || fail "no line marked $marker in $source"
    fi
    # The file as the debug information names it: with or without its folder.
    frame="^F .*  CALL STACK \\([^ ]*[/\\]\\)\\{0,1\\}$(basename "$source") ($line): .*$function"
    grep -q -- "$frame" "$log" || fail "no frame of $function in $(basename "$source") ($line)"
    # Qt's DLLs, shipped without symbols, name their functions from their
    # export tables: the event loop's frames between Qt Widgets' and ours.
    grep -qi -- "CALL STACK [0-9A-F]* (qt6widgets): (filename not available): Q[A-Za-z]*::.* + 0x[0-9a-f]* \.\$" "$log" ||
      fail "no frame of Qt Widgets named from its exports"
    # Named as Explorer takes it: absolute, with backslashes.
    dump=$(echo "Z:$run/log/Pelvar_GUI00.dmp" | tr / '\\' | sed 's/[.\\]/\\&/g')
    [ "$(grep -c "^F .*  CALL STACK Minidump: $dump \.\$" "$log")" -eq 1 ] ||
      fail "the minidump beside the log is not named once, absolute: $(grep 'Minidump' "$log")"
    [ "$(head -c 4 "$run/log/Pelvar_GUI00.dmp")" = MDMP ] || fail "the minidump does not start with MDMP"
    ;;
esac
echo "PASS: $what"
