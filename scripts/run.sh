#!/usr/bin/env bash
# All set-up, then the demo: fullscreen on the current display when there is
# one (extra arguments go to the demo). Without a display the demo is rendered
# headless under Xvfb from several viewpoints of its flight and the pictures are
# saved as PNG (extra arguments then choose them: VIEWPOINT[:FRAMES] ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  cd build
  exec ./moatlight "$@"
fi
shots=$(pwd)/build/screenshots
echo "No display found: rendering the demo headless under Xvfb into $shots ..."
bash scripts/screenshots.sh "$shots" "$@"
echo "Screenshots of the demo are in $shots"
