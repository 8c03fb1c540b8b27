#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Signs Windows files (.exe, .dll, .msi) in place with Debian's osslsigncode
# (Authenticode, SHA-256) when QUORVEL_SIGNING_CERTIFICATE names a PKCS#12
# file holding the certificate and its key; QUORVEL_SIGNING_PASSWORD_FILE,
# when set, names the file holding its password, which thus never appears on
# a command line or in the build's log. Without a certificate the files stay
# unsigned.
#   windows-sign.sh OSSLSIGNCODE DESCRIPTION FILE|FOLDER...
# A FOLDER's .exe and .dll files, below it too, are signed.
set -eu
osslsigncode=$1 description=$2
shift 2
[ -n "${QUORVEL_SIGNING_CERTIFICATE:-}" ] || exit 0
[ -f "$QUORVEL_SIGNING_CERTIFICATE" ] || {
  echo "windows-sign.sh: no certificate file $QUORVEL_SIGNING_CERTIFICATE" >&2
  exit 1
}
# sign FILE: signs FILE in place.
sign() {
  if [ -n "${QUORVEL_SIGNING_PASSWORD_FILE:-}" ]; then
    "$osslsigncode" sign -pkcs12 "$QUORVEL_SIGNING_CERTIFICATE" -readpass "$QUORVEL_SIGNING_PASSWORD_FILE" \
      -h sha256 -n "$description" -in "$1" -out "$1.signed" >/dev/null
  else
    "$osslsigncode" sign -pkcs12 "$QUORVEL_SIGNING_CERTIFICATE" -h sha256 -n "$description" \
      -in "$1" -out "$1.signed" >/dev/null
  fi
  mv "$1.signed" "$1"
}
for given in "$@"; do
  if [ -d "$given" ]; then
    find "$given" -type f \( -name '*.exe' -o -name '*.dll' \)
  else
    echo "$given"
  fi
done | while read -r file; do
  sign "$file"
done
