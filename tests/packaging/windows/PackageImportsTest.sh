#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every DLL that a program, DLL or plugin of the Windows package imports is
# in the package's folder (where Windows looks first) or is one of Windows'
# own (as Wine's system folder holds them, or an API set, which Windows
# resolves without a file of that name).
#   PackageImportsTest.sh OBJDUMP PACKAGE_FOLDER SYSTEM_FOLDER
set -eu
objdump=$1 folder=$2 system=$3
status=0
known=$( (ls "$folder"; ls "$system") | tr '[:upper:]' '[:lower:]')
modules=$(cd "$folder" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | sed 's|^\./||')
[ -n "$modules" ] || { echo "FAIL: no programs in $folder" >&2; exit 1; }
for module in $modules; do
  for dll in $("$objdump" -p "$folder/$module" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:upper:]' '[:lower:]'); do
    case $dll in api-ms-win-*|ext-ms-win-*) continue ;; esac
    echo "$known" | grep -qxF "$dll" || { echo "FAIL: $module needs $dll, which is not shipped" >&2; status=1; }
  done
done
exit $status
