#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows package puts the translations and the user manual where the
# program, as compiled, looks for them relative to its own folder
# (InstallLayout.h), so that they are found whatever the working folder.
#   PackageLayoutTest.sh PACKAGE_FOLDER INSTALL_LAYOUT_H MANUAL TRANSLATION...
set -eu
folder=$1 layout=$2 manual=$3
shift 3
status=0
folder_of() {
  sed -n "s/.*char $1\[\] = \"\(.*\)\";/\1/p" "$layout"
}
translations=$(folder_of TranslationsDir)
documents=$(folder_of DocumentationDir)
for translation in "$@"; do
  [ -f "$folder/$translations/$translation" ] \
    || { echo "FAIL: $translation is not in \"${translations:-.}\" beside the program" >&2; status=1; }
done
[ -f "$folder/$documents/$manual" ] \
  || { echo "FAIL: $manual is not in \"${documents:-.}\" beside the program" >&2; status=1; }
exit $status
