#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer in a fresh Wine prefix: "msiexec /i /qn" installs
# every file of the package folder below Program Files, the Start menu's
# entries, each naming its file, and the uninstall entry; "msiexec /x /qn"
# removes them all again. The zip holds the same files. Wine runs with a
# home of the test's own, which must stay empty: Wine's menu builder would
# copy the Start menu's entries into a home's desktop menus.
#   MsiInstallTest.sh MSI ZIP PACKAGE_FOLDER WINE_PREFIX NAME=FILE...
set -eu
msi=$1 zip=$2 folder=$3 prefix=$4
shift 4
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
home=$prefix.home
export HOME="$home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
installed="$prefix/drive_c/Program Files/Quorvel"
# Wine keeps even a machine-wide install's entries in the user's Start menu.
menus="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvel
$prefix/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quorvel"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

rm -rf "$prefix" "$home"
mkdir -p "$prefix" "$home"
wineboot --init >/dev/null 2>&1
wine msiexec /i "$(winepath -w "$msi")" /qn >/dev/null 2>&1 || fail "msiexec /i ended with $?"
wineserver --wait

files=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
[ -n "$files" ] || fail "no files in $folder"
for f in $files; do
  cmp -s "$folder/$f" "$installed/$f" || fail "not installed as packaged: $f"
done
menu=$(echo "$menus" | while read -r m; do [ -d "$m" ] && echo "$m"; done | head -n 1)
[ -n "$menu" ] || fail "no Start menu folder"
for shortcut in "$@"; do
  name=${shortcut%%=*} command=${shortcut#*=}
  target=$(basename "${command%% *}") arguments=
  [ "$command" = "${command#* }" ] || arguments=${command#* }
  # A shell link holds its target's path in 8-bit and in UTF-16 forms, its
  # arguments in UTF-16.
  if [ ! -f "$menu/$name.lnk" ]; then
    fail "no Start menu entry \"$name\""
  elif ! { strings -a "$menu/$name.lnk"; strings -a -el "$menu/$name.lnk"; } | grep -qF "$target"; then
    fail "the Start menu entry \"$name\" does not open $target"
  elif [ -n "$arguments" ] && ! strings -a -el "$menu/$name.lnk" | grep -qxF -- "$arguments"; then
    fail "the Start menu entry \"$name\" does not give $target the arguments $arguments"
  fi
done
wine reg query "$uninstall" /s 2>/dev/null | tr -d '\r' | grep -q 'DisplayName.*Quorvel' \
  || fail "no uninstall entry"

wine msiexec /x "$(winepath -w "$msi")" /qn >/dev/null 2>&1 || fail "msiexec /x ended with $?"
wineserver --wait
[ ! -e "$installed" ] || fail "left behind: $(cd "$installed" && find . | tr '\n' ' ')"
echo "$menus" | while read -r m; do [ ! -e "$m" ] || echo "$m"; done | grep -q . \
  && fail "Start menu entries left behind"
! wine reg query "$uninstall" /s 2>/dev/null | tr -d '\r' | grep -q 'DisplayName.*Quorvel' \
  || fail "uninstall entry left behind"
wineserver -k 2>/dev/null || true
written=$(cd "$home" && find . -mindepth 1 | sed 's|^\./||')
[ -z "$written" ] || fail "written into the home: $written"

zipped=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
[ "$zipped" = "$files" ] || fail "the zip holds other files than the installer: $zipped"
echo "$files" | grep -qx COPYING.txt || fail "no licence in the package"
exit $status
