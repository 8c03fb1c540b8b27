#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# quorvel-check.exe as shipped (stripped, with its symbol files), installed
# into a folder whose name holds characters outside the ANSI code page, with
# its log folder, its frames folder and the temporary folder named so too:
# the log is written where it was asked to be (and to the temporary folder
# when the log folder is a file), the frames are stored, the result files
# of quorvel-check and quorvel-conformance take the names given, and the crash
# report of a crashing device library names the faulting function and line,
# our sources relative to the source tree, and the minidump by its absolute
# path.
#   WideNamesTest.sh WORK PACKAGE_FOLDER CRASHING_DEVICE CRASHING_SOURCE MARKER FUNCTION WINE_RUN SOURCE_TREE
# WINE_RUN runs a Windows program under Wine, here in a Wine prefix of the
# test's own, whose user environment names the temporary folder: Wine takes
# TEMP from there, not from this process's environment.
set -u
work=$1 package=$2 crashing=$3 source=$4 marker=$5 function=$6 wine_run=$7 tree=$8
prefix=$work.wineprefix
# Wine takes the command line and the environment in the locale's
# encoding; its ANSI code page (1252 here) has neither Ł nor 測試.
export LC_ALL=C.UTF-8
name='Łukasz 測試'
top="$work/$name"
installed="$top/Quorvel"
rm -rf "$work"
mkdir -p "$installed" "$top/Temp" "$work/run"
cp "$package/quorvel-check.exe" "$package/quorvel-check.exe.sym" \
  "$package/quorvel-conformance.exe" "$package/quorvel-conformance.exe.sym" "$package/hudaq_sim.dll" \
  "$package/hudaq_sim.dll.sym" "$crashing" "$crashing.sym" "$installed/"
status=0
fail() { printf "FAIL: %s\n" "$*" >&2; status=1; }
# Wine names this machine's files on drive Z:.
windows() { echo "Z:$1" | tr / '\\'; }
# installed PROGRAM NAME ARGUMENT...: the installed PROGRAM in the run
# folder; its output in NAME.
installed() {
  installed_program=$1 check_name=$2
  shift 2
  (cd "$work/run" && /bin/sh "$wine_run" "$prefix" "$installed" "$installed/$installed_program.exe" "$@") \
    >"$work/$check_name.out" 2>&1
}
check() { installed quorvel-check "$@"; }

# The log, the frames and the results in the folders named on the command
# line; the results named outside the code page too.
mkdir "$top/results"
HUDAQ_LIBRARY=$(windows "$installed/hudaq_sim.dll") check stored --frames 5 \
  --log-dir "$(windows "$top/log")" --store "$(windows "$top/frames")" \
  --json "$(windows "$top/results/$name.json")" --metrics "$(windows "$top/results/$name.prom")" ||
  fail "stored: ended with $? ($(tail -n 3 "$work/stored.out"))"
grep -qxF '  "verdict": "pass",' "$top/results/$name.json" 2>/dev/null || fail "no passing $name.json in $top/results"
grep -qxF 'quorvel_check_passed 1' "$top/results/$name.prom" 2>/dev/null || fail "no passing $name.prom in $top/results"
HUDAQ_LIBRARY=$(windows "$installed/hudaq_sim.dll") installed quorvel-conformance conformance --test library.open \
  --json "$(windows "$top/results/$name conformance.json")" --junit "$(windows "$top/results/$name conformance.xml")" ||
  fail "conformance: ended with $? ($(tail -n 3 "$work/conformance.out"))"
grep -q '"ok": 1' "$top/results/$name conformance.json" 2>/dev/null ||
  fail "no conformance JSON with one test OK in $top/results: $(head -c 300 "$top/results/$name conformance.json" 2>&1)"
grep -q '</testsuites>' "$top/results/$name conformance.xml" 2>/dev/null || fail "no conformance JUnit in $top/results"
results=$(ls -A "$top/results" | tr '\n' '|')
[ "$results" = "$name conformance.json|$name conformance.xml|$name.json|$name.prom|" ] ||
  fail "the results folder holds \"$results\" (a name not as given, or a temporary file left behind?)"
log="$top/log/Quorvel_check00.log"
grep -q "quorvel-check started: " "$log" 2>/dev/null || fail "no log in $top/log"
grep -qF "$name" "$log" 2>/dev/null || fail "the log does not name the folder $name"
for frame in 0 1 2 3 4; do
  [ "$(head -c 2 "$top/frames/Frame$frame.bmp" 2>/dev/null)" = BM ] || fail "Frame$frame.bmp not stored in $top/frames"
done

# A log folder that cannot be made: the log goes to the temporary folder.
touch "$work/run/not-a-folder"
for variable in TEMP TMP; do
  /bin/sh "$wine_run" "$prefix" "$installed" reg add 'HKCU\Environment' /v $variable /d "$(windows "$top/Temp")" /f \
    >/dev/null 2>&1 || fail "cannot set $variable"
done
HUDAQ_LIBRARY=$(windows "$installed/hudaq_sim.dll") check temporary --frames 3 --log-dir not-a-folder || fail "temporary: ended with $?"
grep -q "quorvel-check started: " "$top/Temp/Quorvel_check00.log" 2>/dev/null ||
  fail "no log in the temporary folder: $(cat "$work/temporary.out")"

# The crash report, from the program installed there.
HUDAQ_LIBRARY=$(windows "$installed/$(basename "$crashing")") HUDAQ_CRASH=device \
  check crash --frames 1 --log-dir "$(windows "$top/crash")"
line=$(grep -n "// crash line: $marker\$" "$source" | cut -d: -f1)
report="$top/crash/Quorvel_check00.log"
grep -q "CALL STACK .*$(basename "$source") ($line): .*$function" "$report" 2>/dev/null ||
  fail "the crash report names no $function in $(basename "$source") ($line): $(grep 'CALL STACK' "$report" 2>/dev/null | head -n 20)"
# The program's own frame, where it called the device library.
grep -q "CALL STACK acquisition/HudaqLibrary\.cpp ([0-9]*): " "$report" 2>/dev/null ||
  fail "the crash report names no acquisition/HudaqLibrary.cpp relative to the source tree"
! grep "CALL STACK " "$report" 2>/dev/null | grep -qF "$tree/" ||
  fail "the crash report names the build machine's source folder: $(grep -F "$tree/" "$report" | head -n 3)"
[ "$(head -c 4 "$top/crash/Quorvel_check00.dmp" 2>/dev/null)" = MDMP ] || fail "no minidump beside the crash log"
grep -qF "CALL STACK Minidump: $(windows "$top/crash/Quorvel_check00.dmp") ." "$report" 2>/dev/null ||
  fail "the minidump is not named by its absolute path: $(grep Minidump "$report" 2>/dev/null)"
[ $status -eq 0 ] && echo "PASS: $name"
exit $status
