#!/usr/bin/env bash
# All set-up, then the demo: fullscreen on the current display when there is
# one (extra arguments go to the demo). Without a display the demo is rendered
# headless under Xvfb from several viewpoints of its flight and the pictures are
# saved as PNG (extra arguments then choose them: VIEWPOINT[:FRAMES] ...).
# --video records the opening flight instead, as build/flight.mp4 (on the
# display when there is one, otherwise under Xvfb); further arguments go to the
# demo (--quality low makes it quicker on a software renderer).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ "${1:-}" = "--video" ]; then
  shift
  cd build
  wrap=()
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then wrap=(../tests/with-xvfb.sh); fi
  echo "Recording the opening flight into $(pwd)/flight.mp4 (a software renderer takes minutes) ..."
  "${wrap[@]}" ./moatlight --windowed --record flight.mp4 "$@"
  exit
fi
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  cd build
  exec ./moatlight "$@"
fi
shots=$(pwd)/build/screenshots
echo "No display found: rendering the demo headless under Xvfb into $shots ..."
bash scripts/screenshots.sh "$shots" "$@"
echo "Screenshots of the demo are in $shots"
