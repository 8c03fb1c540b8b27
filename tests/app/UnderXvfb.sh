#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a program on Qt's xcb platform under an X server of its own, on
# the server's screen 0 or the screen given (made with Xvfb's -screen N):
#   UnderXvfb.sh [--on-screen N] [Xvfb option...] -- program [argument...]
set -eu
screen=0
if [ "${1:-}" = --on-screen ]; then
  screen=$2
  shift 2
fi
options=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  options="$options $1"
  shift
done
[ $# -gt 1 ] || { echo "usage: UnderXvfb.sh [--on-screen N] [Xvfb option...] -- program [argument...]" >&2; exit 2; }
shift
work=$(mktemp -d)
server=
trap '[ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }; rm -rf "$work"' EXIT
# The server writes its display's number once it takes connections; a
# server that ends before that closes the pipe instead.
mkfifo "$work/display"
# shellcheck disable=SC2086
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp $options 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
number=
read -r number <"$work/display" || true
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
status=0
DISPLAY=:$number.$screen QT_QPA_PLATFORM=xcb "$@" || status=$?
exit $status
