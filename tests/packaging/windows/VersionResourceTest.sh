#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every program and DLL of ours in the Windows package (those with a symbol
# file beside them) has a version resource that names what it is, its
# maker, the product, its version and its licence, as Explorer shows them;
# every program of ours an application manifest naming Windows 10 and 11
# and per-monitor DPI awareness.
#   VersionResourceTest.sh PACKAGE_FOLDER PRODUCT VERSION COMPANY
set -eu
folder=$1 product=$2 version=$3 company=$4
windows10='<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>'

status=0
ours=$(cd "$folder" && find . -name '*.sym' | sed 's|^\./||; s|\.sym$||')
[ -n "$ours" ] || { echo "FAIL: no symbol files in $folder" >&2; exit 1; }
for file in $ours; do
  # The resource's strings are UTF-16: each key, then its value.
  values=$(strings -a -el "$folder/$file")
  value() { echo "$values" | grep -A1 -x "$1" | sed -n 2p; }
  [ -n "$(value FileDescription)" ] || { echo "FAIL: $file has no FileDescription" >&2; status=1; }
  [ "$(value ProductName)" = "$product" ] || { echo "FAIL: $file does not name the product $product" >&2; status=1; }
  [ "$(value ProductVersion)" = "$version" ] || { echo "FAIL: $file does not carry version $version" >&2; status=1; }
  value LegalCopyright | grep -q "GPL-3.0-or-later" || { echo "FAIL: $file names no licence" >&2; status=1; }
  [ "$(value CompanyName)" = "$company" ] || { echo "FAIL: $file does not name its maker $company" >&2; status=1; }
  case $file in
    *.exe)
      manifest=$(strings -a "$folder/$file")
      echo "$manifest" | grep -qF "$windows10" || { echo "FAIL: $file has no manifest for Windows 10" >&2; status=1; }
      echo "$manifest" | grep -q '>PerMonitorV2<' || { echo "FAIL: $file declares no DPI awareness" >&2; status=1; } ;;
  esac
done
exit $status
