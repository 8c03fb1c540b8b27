#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs every Debian package that building, running and testing Quorvel needs.
# Idempotent: packages already present are not touched, and nothing is printed then.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-qpa-plugins qt6-translations-l10n libgl-dev
  # QCustomPlot (the statistics window's charts), built for Qt 6.
  libqcustomplot-dev
  # The picture label's own X11 surface (MIT-SHM, and RENDER for scaling).
  libxcb-shm0-dev libxcb-render0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libdw-dev libelf-dev libunwind-dev libc6-dbg
  libspdlog-dev
  libcli11-dev nlohmann-json3-dev groff-base
  # quorvel-check's Pushgateway client, and the lab's servers its tests run.
  libcurl4-openssl-dev prometheus prometheus-pushgateway prometheus-node-exporter curl
  clang-14 libclang-rt-14-dev
  xvfb xauth x11-utils xdotool imagemagick fonts-dejavu-core
  # quorvel-check's HTML report opened in a real browser and validated.
  chromium tidy
  dpkg-dev binutils lintian desktop-file-utils appstream
  python3
  # xmllint: the JUnit reports validated against Jenkins' schema; the
  # library: the fuzz target's reading of them.
  libxml2-utils libxml2-dev
  mingw-w64 wine googletest zip
  # Qt and QCustomPlot for Windows (scripts/windows-qt.sh), the installer and
  # the signing of the Windows files (with a throwaway certificate in the tests).
  ninja-build wixl msitools unzip osslsigncode openssl
)

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
# scripts/windows-qt.sh builds Qt for Windows from Debian's source packages:
# their deb-src entry, in a file of its own.
sources=/etc/apt/sources.list.d/quorvel-deb-src.sources
if [ ! -f "$sources" ]; then
  $SUDO tee "$sources" >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  $SUDO apt-get update -qq
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
