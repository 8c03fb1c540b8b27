#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Qt 6 (Core, Gui, Widgets, PrintSupport, Test) and QCustomPlot for 64-bit
# Windows, cross-built with mingw-w64 from Debian's source packages, with
# Debian's patches and those in scripts/windows-qt/. The result goes to a
# cache folder outside the checkout, one folder per combination of source
# versions, patches and options; when that folder is complete, nothing is
# done. Prints the folder (the prefix to give CMake) on standard output.
#
#   QUORVEL_WINDOWS_QT_CACHE   where the builds are kept
#                              (default ~/.cache/quorvel/windows-qt)
#
# Needs the deb-src entry and the packages of scripts/install-deps.sh.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
patches=$top/scripts/windows-qt
toolchain=$patches/toolchain.cmake
cache=${QUORVEL_WINDOWS_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/windows-qt}
jobs=$(nproc 2>/dev/null || echo 2)

# The newest source version the deb-src entries offer.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -n 1
}
qt_version=$(source_version qt6-base)
qcp_version=$(source_version qcustomplot)
if [ -z "$qt_version" ] || [ -z "$qcp_version" ]; then
  echo "windows-qt: no deb-src entry for qt6-base or qcustomplot (scripts/install-deps.sh adds it)" >&2
  exit 1
fi

# Only the modules the window needs. OpenGL is off through its input, not
# only its feature: FEATURE_opengl=OFF alone still reports dynamic OpenGL,
# and the platform plugin's window code then fails to compile. DirectWrite
# goes with Direct2D: Gui builds its DirectWrite font database only with
# Direct2D, so with DirectWrite left on the plugin would refer to a font
# database that Gui lacks (GDI draws the fonts instead).
qt_options=(
  -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF
  -DFEATURE_direct2d=OFF -DFEATURE_directwrite=OFF
  -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_zstd=OFF
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_printsupport=ON -DFEATURE_testlib=ON
)
qcp_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DUSE_QT_VERSION=6)

key=$( {
  echo "qt6-base $qt_version" "${qt_options[*]}"
  echo "qcustomplot $qcp_version" "${qcp_options[*]}"
  cat "$toolchain" "$patches"/*.patch
} | sha256sum | cut -c1-16)
prefix=$cache/qt-${qt_version//[^0-9a-zA-Z.]/_}-qcp-${qcp_version//[^0-9a-zA-Z.]/_}-$key

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$cache/work-$key
log=$cache/build-$key.log
echo "windows-qt: building Qt $qt_version and QCustomPlot $qcp_version for Windows into $prefix (about 40 CPU-minutes; log $log)" >&2
# A build that stopped half-way (same key) takes up where it was.
mkdir -p "$work" "$prefix/share/quorvel"
# The installed qt.toolchain.cmake names the toolchain file it was built
# with: a copy in the prefix, so that it outlives this checkout.
cp "$toolchain" "$prefix/share/quorvel/toolchain.cmake"
{
  cd "$work"
  if [ ! -f sources.done ]; then
    rm -rf qtbase qcustomplot
    # dpkg-source applies Debian's own patches while unpacking.
    apt-get source --download-only "qt6-base=$qt_version" "qcustomplot=$qcp_version"
    dpkg-source -x qt6-base_*.dsc qtbase
    dpkg-source -x qcustomplot_*.dsc qcustomplot
    for p in "$patches"/qtbase-*.patch; do patch -d qtbase -p1 <"$p"; done
    touch sources.done
  fi

  cmake -S qtbase -B build-qtbase -G Ninja "${qt_options[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/share/quorvel/toolchain.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix"
  cmake --build build-qtbase -j "$jobs"
  cmake --install build-qtbase

  cmake -S qcustomplot -B build-qcustomplot -G Ninja "${qcp_options[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix"
  cmake --build build-qcustomplot -j "$jobs"
  cmake --install build-qcustomplot
} >"$log" 2>&1 || {
  echo "windows-qt: the build failed; the end of $log:" >&2
  tail -n 40 "$log" >&2
  exit 1
}
rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
