#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One entry for people and CI: install what is needed, build, then run the
# program, the tests or the benchmarks.
#   scripts/quorvel.sh run [program arguments]   start the program on the simulated card
#   scripts/quorvel.sh test                      plain, ASan+UBSan, TSan and Windows builds, all
#                                                tests, then each fuzz target for a bounded time
#   scripts/quorvel.sh bench                     build and run the benchmarks
#   scripts/quorvel.sh package                   build the program alone and make its .deb
#   scripts/quorvel.sh windows                   the Windows zip and MSI installer (the window,
#                                                quorvel-check, simulated card)
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"
jobs=$(nproc 2>/dev/null || echo 2)

build() { # build <dir> [cmake options...]
  local dir=$1; shift
  cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

# Everything, the window included, cross-built with mingw-w64 against the Qt
# for Windows of scripts/windows-qt.sh (built into its cache folder the first
# time, about 25 minutes on two cores); the tests run under Wine in a Wine
# prefix inside the build folder.
build_windows() {
  local qt
  qt=$(bash scripts/windows-qt.sh)
  # The window asked for, not left out quietly when Qt is not found.
  build build-windows -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DQUORVEL_WINDOWS_QT="$qt" \
    -DQUORVEL_WITH_QT=ON
}

# A sanitizer report must fail the run, never scroll by.
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

command=${1:-}
[ $# -gt 0 ] && shift
case "$command" in
  run)
    bash scripts/install-deps.sh
    build build
    cd build/bin
    export HUDAQ_LIBRARY=${HUDAQ_LIBRARY:-$PWD/libhudaq_sim.so}
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
      echo "No display found: running under a virtual X server (xvfb-run)." >&2
      exec xvfb-run -a -s "-screen 0 1280x1024x24" ./quorvel "$@"
    fi
    exec ./quorvel "$@"
    ;;
  test)
    bash scripts/install-deps.sh
    export QT_QPA_PLATFORM=offscreen
    status=0
    echo "== plain build"
    build build
    (cd build && ctest --output-on-failure -j "$jobs") || status=1
    echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
    build build-asan -DQUORVEL_SANITIZE=address
    (cd build-asan && ctest --output-on-failure -j "$jobs") || status=1
    echo "== ThreadSanitizer build (logging)"
    build build-tsan -DQUORVEL_SANITIZE=thread "-DQUORVEL_PARTS=kits/files;logging"
    (cd build-tsan && ctest --output-on-failure -j "$jobs" -L logging) || status=1
    echo "== Windows build (mingw-w64, tests under Wine)"
    build_windows
    (cd build-windows && ctest --output-on-failure -j "$jobs") || status=1
    echo "== fuzzing (libFuzzer with ASan+UBSan, clang-14), ${QUORVEL_FUZZ_SECONDS:-30} s per target"
    build build-fuzz -DQUORVEL_SANITIZE=fuzzer -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
    bash scripts/fuzz.sh build-fuzz "${QUORVEL_FUZZ_SECONDS:-30}" || status=1
    exit $status
    ;;
  windows)
    bash scripts/install-deps.sh
    build_windows
    ls -l build-windows/*.zip build-windows/*.msi
    ;;
  bench)
    bash scripts/install-deps.sh
    build build-bench -DCMAKE_BUILD_TYPE=Release
    for b in build-bench/bench/*; do
      [ -x "$b" ] && [ -f "$b" ] && "$b" "$@"
    done
    ;;
  package)
    bash scripts/install-deps.sh
    # Release with debug information, the program alone: the test and
    # benchmark libraries must not be needed, so they are not even looked for
    # (and CMake is not to warn that these switches went unused).
    build build-package --no-warn-unused-cli -DBUILD_TESTING=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_spdlog=ON
    (cd build-package && cpack -G DEB)
    ls -1 build-package/*.deb build-package/*.ddeb
    ;;
  *)
    echo "usage: scripts/quorvel.sh run|test|bench|package|windows [arguments]" >&2
    exit 2
    ;;
esac
