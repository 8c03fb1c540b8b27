#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine in the build folder's own Wine prefix,
# with the build's DLL folder on Wine's search path:
#   wine-run.sh PREFIX DLL_FOLDER PROGRAM [ARGUMENTS...]
# The prefix is created at the first run, without any dialog (no Mono or
# Gecko prompts) and never in the user's home; Wine's menu builder, which
# would copy every Start-menu entry and file association into the home's
# desktop menus, is switched off.
set -e
prefix=$1
dlls=$2
shift 2
export WINEPREFIX="$prefix"
# Wine links the prefix's Documents, Desktop and the like to the home's
# folders: a home of the prefix's own keeps what the programs write there
# (the user's Quorvel folder) inside the build folder.
export HOME="$prefix.home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
mkdir -p "$HOME"
export WINEPATH="Z:$dlls"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  # Several tests may start at once: one of them creates the prefix.
  (
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
      wineboot --init >/dev/null 2>&1
      wineserver --wait
    fi
  ) 9>"$prefix.lock"
fi
# A prefix made with the user's own home links there: it is linked again.
for folder in "$prefix/drive_c/users/$(id -un)"/*; do
  if [ -L "$folder" ] && [ "$(readlink "$folder")" != "$HOME" ]; then
    ln -sfn "$HOME" "$folder" 2>/dev/null || true
  fi
done
# One Wine server for a whole test run, rather than one started (which takes
# seconds) for each program; it ends a minute after the last one.
wineserver --persistent=60 </dev/null >/dev/null 2>&1 || true
# The Wine services started along with a program outlive it and inherit its
# output: to a pipe (ctest's), they would hold it open for as long as the
# server stays. The program writes to files instead, copied out after it.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
status=0
wine "$@" </dev/null >"$output" 2>"$errors" || status=$?
cat "$output"
cat "$errors" >&2
exit $status
