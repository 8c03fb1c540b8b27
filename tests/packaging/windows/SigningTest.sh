#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The signing step (cmake/windows-sign.sh) with a throwaway certificate made
# here, on copies of the package folder and the installer: the signature of
# every .exe, .dll and the .msi verifies against that certificate, with the
# password read from a file. The shipped files of a build without a
# certificate carry no signature.
#   SigningTest.sh SIGN_SCRIPT OSSLSIGNCODE PACKAGE_FOLDER MSI WORK
set -eu
sign=$1 osslsigncode=$2 package=$3 msi=$4 work=$5
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
rm -rf "$work"
mkdir -p "$work"
signed() { "$osslsigncode" verify -CAfile "$work/certificate.pem" -in "$1" >/dev/null 2>&1; }
files=$(cd "$package" && find . -type f \( -name '*.exe' -o -name '*.dll' \) | sed 's|^\./||' | sort)
[ -n "$files" ] || fail "no programs in $package"

for file in $files; do
  ! signed "$package/$file" || fail "$file is signed without a certificate"
done

printf 'throwaway\n' >"$work/password"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Quorvel test signer" \
  -keyout "$work/key.pem" -out "$work/certificate.pem" >/dev/null 2>&1 || fail "no certificate made"
openssl pkcs12 -export -in "$work/certificate.pem" -inkey "$work/key.pem" -passout file:"$work/password" \
  -out "$work/certificate.p12" >/dev/null 2>&1 || fail "no PKCS#12 file made"
cp -R "$package" "$work/package"
cp "$msi" "$work/installer.msi"
QUORVEL_SIGNING_CERTIFICATE=$work/certificate.p12 QUORVEL_SIGNING_PASSWORD_FILE=$work/password \
  /bin/sh "$sign" "$osslsigncode" Quorvel "$work/package" "$work/installer.msi" || fail "signing ended with $?"
for file in $files installer.msi; do
  path=$work/package/$file
  [ "$file" != installer.msi ] || path=$work/installer.msi
  signed "$path" || fail "the signature of $file does not verify"
done
exit $status
