#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Start menu's "Quorvel (simulated card)": the launcher, copied into a
# folder with a blank in its name beside a stand-in for quorvel.exe, starts
# it with HUDAQ_LIBRARY naming hudaq_sim.dll in that folder, hands on its
# arguments as given (blanks, a quote, an empty one) and ends with the
# program's status once the program has ended.
#   LauncherTest.sh LAUNCHER STAND_IN PROGRAM_NAME LIBRARY_NAME WORK_FOLDER STATUS RUN...
# RUN... runs a Windows program under Wine.
set -eu
launcher=$1 stand_in=$2 program=$3 library=$4 work=$5 expected_status=$6
shift 6
folder="$work/Program Files/Quorvel"
rm -rf "$work"
mkdir -p "$folder"
cp "$launcher" "$folder/"
cp "$stand_in" "$folder/$program"
seen="$work/seen.txt"
status=0
"$@" "$folder/$(basename "$launcher")" "Z:$seen" "two words" 'a "quoted" word' "" || status=$?

fail=0
[ "$status" -eq "$expected_status" ] \
  || { echo "FAIL: the launcher ended with $status, the program with $expected_status" >&2; fail=1; }
# Wine names this machine's files on drive Z:.
printf 'HUDAQ_LIBRARY=Z:%s\ntwo words\na "quoted" word\n\n' "$(echo "$folder/$library" | tr / '\\')" \
  >"$work/expected.txt"
if [ ! -f "$seen" ]; then
  echo "FAIL: the program was not started" >&2
  fail=1
elif ! cmp -s "$work/expected.txt" "$seen"; then
  echo "FAIL: the program saw" >&2
  cat "$seen" >&2
  echo "instead of" >&2
  cat "$work/expected.txt" >&2
  fail=1
fi
exit $fail
