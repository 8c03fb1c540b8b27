#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Start menu's "Quorvel (simulated card)" and "Quorvel": each launcher,
# copied into a folder with a blank in its name beside a stand-in for
# quorvel.exe, starts it in the user's Documents\Quorvel (made by the
# launcher), the simulated card's with HUDAQ_LIBRARY naming hudaq_sim.dll in
# that folder, without arguments as the Start menu starts it and with
# arguments handed on as given (blanks, quotes, an empty one), and ends with
# the program's status once the program has ended. (Its --open-folder is
# not run here: the Explorer it starts would stay in the build's Wine
# prefix.)
#   LauncherTest.sh LAUNCHER START_LAUNCHER STAND_IN PROGRAM_NAME LIBRARY_NAME WORK_FOLDER STATUS
#                   OUTPUT_VARIABLE USER_FOLDER_NAME RUN...
# RUN... runs a Windows program under Wine; the stand-in writes what it saw
# into the file that OUTPUT_VARIABLE names.
set -eu
launcher=$1 start_launcher=$2 stand_in=$3 program=$4 library=$5 work=$6 expected_status=$7 output_variable=$8
# Wine's profile folder is named after this machine's user.
user_folder="C:\\users\\$(id -un)\\Documents\\$9"
shift 9
folder="$work/Program Files/Quorvel"
rm -rf "$work"
mkdir -p "$folder"
cp "$launcher" "$start_launcher" "$folder/"
cp "$stand_in" "$folder/$program"
# Wine names this machine's files on drive Z:.
library_path=Z:$(echo "$folder/$library" | tr / '\\')
fail=0

# check NAME STATUS LIBRARY ARGUMENT...: what the program saw in the run
# NAME, which ended with STATUS, against the variable's value LIBRARY, the
# user's folder and ARGUMENTs, a line each.
check() {
  name=$1 status=$2 seen_library=$3
  shift 3
  printf 'HUDAQ_LIBRARY=%s\nfolder=%s\n' "$seen_library" "$user_folder" >"$work/$name.expected"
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
start=$folder/$(basename "$start_launcher")

status=0
env "$output_variable=Z:$work/start-menu.seen" "$@" "$started" || status=$?
check start-menu $status "$library_path"

status=0
env "$output_variable=Z:$work/arguments.seen" "$@" "$started" "two words" 'a "quoted" word' "" || status=$?
check arguments $status "$library_path" "two words" 'a "quoted" word' ""

# The real card's launcher leaves the device library to the program.
status=0
env -u HUDAQ_LIBRARY "$output_variable=Z:$work/card.seen" "$@" "$start" "-L" "de" || status=$?
check card $status "(unset)" "-L" "de"
exit $fail
