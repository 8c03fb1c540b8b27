#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Start menu's "Quorvel (simulated card)": the launcher, copied into a
# folder with a blank in its name beside a stand-in for quorvel.exe, starts
# it with HUDAQ_LIBRARY naming hudaq_sim.dll in that folder, without
# arguments as the Start menu starts it and with arguments handed on as
# given (blanks, quotes, an empty one), and ends with the program's status
# once the program has ended.
#   LauncherTest.sh LAUNCHER STAND_IN PROGRAM_NAME LIBRARY_NAME WORK_FOLDER STATUS OUTPUT_VARIABLE RUN...
# RUN... runs a Windows program under Wine; the stand-in writes what it saw
# into the file that OUTPUT_VARIABLE names.
set -eu
launcher=$1 stand_in=$2 program=$3 library=$4 work=$5 expected_status=$6 output_variable=$7
shift 7
folder="$work/Program Files/Quorvel"
rm -rf "$work"
mkdir -p "$folder"
cp "$launcher" "$folder/"
cp "$stand_in" "$folder/$program"
# Wine names this machine's files on drive Z:.
library_path=Z:$(echo "$folder/$library" | tr / '\\')
fail=0

# check NAME STATUS ARGUMENT...: what the program saw in the run NAME, which
# ended with STATUS, against the variable's line and ARGUMENTs, a line each.
check() {
  name=$1 status=$2
  shift 2
  printf 'HUDAQ_LIBRARY=%s\n' "$library_path" >"$work/$name.expected"
  for argument in "$@"; do printf '%s\n' "$argument" >>"$work/$name.expected"; done
  [ "$status" -eq "$expected_status" ] \
    || { echo "FAIL ($name): the launcher ended with $status, the program with $expected_status" >&2; fail=1; }
  if [ ! -f "$work/$name.seen" ]; then
    echo "FAIL ($name): the program was not started" >&2
    fail=1
  elif ! cmp -s "$work/$name.expected" "$work/$name.seen"; then
    echo "FAIL ($name): the program saw" >&2
    cat "$work/$name.seen" >&2
    echo "instead of" >&2
    cat "$work/$name.expected" >&2
    fail=1
  fi
}
started=$folder/$(basename "$launcher")

status=0
env "$output_variable=Z:$work/start-menu.seen" "$@" "$started" || status=$?
check start-menu $status

status=0
env "$output_variable=Z:$work/arguments.seen" "$@" "$started" "two words" 'a "quoted" word' "" || status=$?
check arguments $status "two words" 'a "quoted" word' ""
exit $fail
