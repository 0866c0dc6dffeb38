#!/usr/bin/env bash
# All set-up, then the demo: fullscreen on the current display when there is
# one, otherwise a bounded headless run under Xvfb. Extra arguments go to the demo.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd build
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec ./moatlight "$@"
fi
frames=${MOATLIGHT_HEADLESS_FRAMES:-300}
echo "No display found: running headless under Xvfb for $frames frames; the demo ends by itself."
exec ../tests/with-xvfb.sh ./moatlight --frames "$frames" "$@"
