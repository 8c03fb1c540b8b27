#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installers in a fresh Wine prefix. The machine-wide one:
# "msiexec /i /qn" installs every file of the package folder below Program
# Files, the Start menu's entries, each naming its file (and its arguments),
# and one uninstall entry with the install folder, the program's icon and
# no web address; a
# second build of the same version installed over it leaves one entry;
# "msiexec /x /qn" removes it all again. The per-user one does the same
# below the user's AppData\Local\Programs, with nothing below Program
# Files.
# The zip holds the same files. Wine runs with a home of the test's own,
# which must stay empty: Wine's menu builder would copy the Start menu's
# entries into a home's desktop menus.
#   MsiInstallTest.sh MSI USER_MSI WXS WIXL ZIP PACKAGE_FOLDER WINE_PREFIX NAME=FILE...
# WXS and WIXL make the second build of the machine-wide installer.
set -eu
msi=$1 user_msi=$2 wxs=$3 wixl=$4 zip=$5 folder=$6 prefix=$7
shift 7
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
home=$prefix.home
export HOME="$home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME
user=$prefix/drive_c/users/$(id -un)
machine_folder="$prefix/drive_c/Program Files/Quorvel"
user_folder="$user/AppData/Local/Programs/Quorvel"
# Wine keeps even a machine-wide install's entries in the user's Start menu.
menus="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvel
$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quorvel"
machine_entries='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
user_entries='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall'
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
files=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
[ -n "$files" ] || fail "no files in $folder"

# entries KEY: the uninstall entries of Quorvel below KEY, their values.
entries() {
  wine reg query "$1" /s 2>/dev/null | tr -d '\r' | awk '
    /^HKEY_/ { key = $0; next }
    /DisplayName.*Quorvel/ { print key }' | while read -r key; do
    wine reg query "$key" 2>/dev/null | tr -d '\r'
    echo "--"
  done
}

# installed INSTALLED_FOLDER NAME=FILE...: everything of one install there.
installed() {
  for f in $files; do
    cmp -s "$folder/$f" "$1/$f" || fail "not installed as packaged in $1: $f"
  done
  shift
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
}

# one_entry KEY...: exactly one uninstall entry below the KEYs, with the
# install folder, an icon and no placeholder web address.
one_entry() {
  found=$(for key in "$@"; do entries "$key"; done)
  count=$(echo "$found" | grep -c 'DisplayName.*Quorvel' || true)
  [ "$count" -eq 1 ] || fail "$count uninstall entries below $* instead of one: $found"
  echo "$found" | grep -q 'InstallLocation.*Quorvel' || fail "the uninstall entry names no install folder: $found"
  # Apps shows the installer's product icon.
  for products in 'HKLM\Software\Classes\Installer\Products' 'HKCU\Software\Microsoft\Installer\Products'; do
    wine reg query "$products" /s 2>/dev/null
  done | tr -d '\r' | grep -q 'ProductIcon.*Quorvel\.ico' || fail "the product has no icon"
  ! echo "$found" | grep -q 'example' || fail "the uninstall entry names a placeholder address: $found"
}

# removed INSTALLED_FOLDER: nothing left of an install.
removed() {
  [ ! -e "$1" ] || fail "left behind: $(cd "$1" && find . | tr '\n' ' ')"
  echo "$menus" | while read -r m; do [ ! -e "$m" ] || echo "$m"; done | grep -q . \
    && fail "Start menu entries left behind"
  [ -z "$(entries "$machine_entries")$(entries "$user_entries")" ] || fail "uninstall entry left behind"
}

run_msiexec() {
  wine msiexec "$1" "$(winepath -w "$2")" /qn >/dev/null 2>&1 || fail "msiexec $1 $(basename "$2") ended with $?"
  wineserver --wait
}

rm -rf "$prefix" "$home"
mkdir -p "$prefix" "$home"
wineboot --init >/dev/null 2>&1

# Machine-wide, then the same version built again over it.
run_msiexec /i "$msi"
installed "$machine_folder" "$@"
one_entry "$machine_entries"
rebuilt=$prefix.rebuilt.msi
(cd "$(dirname "$wxs")" && "$wixl" -a x64 -o "$rebuilt" "$wxs") || fail "cannot build the installer again"
run_msiexec /i "$rebuilt"
installed "$machine_folder" "$@"
one_entry "$machine_entries"
run_msiexec /x "$rebuilt"
removed "$machine_folder"
rm -f "$rebuilt"

# For this user alone. (Wine's installer keeps every uninstall entry in the
# machine's hive; Windows puts a per-user one in the user's.)
run_msiexec /i "$user_msi"
installed "$user_folder" "$@"
one_entry "$user_entries" "$machine_entries"
[ ! -e "$machine_folder" ] || fail "the per-user install wrote below Program Files"
run_msiexec /x "$user_msi"
removed "$user_folder"
wineserver -k 2>/dev/null || true

written=$(cd "$home" && find . -mindepth 1 | sed 's|^\./||')
[ -z "$written" ] || fail "written into the home: $written"

zipped=$(unzip -Z1 "$zip" | grep -v '/$' | sed 's|^[^/]*/||' | sort)
[ "$zipped" = "$files" ] || fail "the zip holds other files than the installer: $zipped"
echo "$files" | grep -qx COPYING.txt || fail "no licence in the package"
exit $status
