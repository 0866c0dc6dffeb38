#!/usr/bin/env bash
# Runs a command on a private Xvfb server (1280 x 1024, 24-bit, Mesa's software
# GL), never on whatever display the caller has. -displayfd lets the server pick
# a free display number itself, so parallel tests never collide.
set -uo pipefail

if [ $# -eq 0 ]; then
  echo "usage: with-xvfb.sh COMMAND [ARG ...]" >&2
  exit 2
fi

workdir=$(mktemp -d)
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -rf "$workdir"' EXIT
mkfifo "$workdir/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp +extension GLX +extension RANDR \
  3>"$workdir/displayfd" 2>"$workdir/xvfb.log" &
xvfb_pid=$!

if ! read -r -t 30 display_number <"$workdir/displayfd"; then
  echo "with-xvfb: Xvfb did not start" >&2
  cat "$workdir/xvfb.log" >&2
  exit 1
fi

unset WAYLAND_DISPLAY
export DISPLAY=":$display_number"
"$@"
exit $?
