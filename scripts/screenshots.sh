#!/usr/bin/env bash
# Renders the demo from several viewpoints of the opening flight and saves one
# PNG per viewpoint: screenshots.sh [--quality Q] [--half] OUTDIR [VIEWPOINT[:FRAMES] ...].
# --quality picks the demo's quality preset (low, medium, high; default high),
# --half stores each picture at half size (640 x 512). Each shot is
# its own short run: start-up, then FRAMES frames of the flight from that
# viewpoint (default 3), each advancing the demo by a fixed 0.35 s so that the
# pictures show the same moments on any machine (one more character starts
# dancing per frame), and the last frame is saved. Uses the current display when there is one, otherwise a
# private Xvfb server. Expects a finished build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quality=high
half=
while [ $# -gt 0 ]; do
  case "$1" in
    --quality) quality=${2:?--quality needs low, medium or high}; shift 2 ;;
    --half) half=1; shift ;;
    *) break ;;
  esac
done
out=${1:?usage: screenshots.sh [--quality Q] [--half] OUTDIR [VIEWPOINT[:FRAMES] ...]}
shift
viewpoints=("$@")
[ ${#viewpoints[@]} -gt 0 ] || viewpoints=(0:2 1:2 4:3 6:5 15:3 19:2)
mkdir -p "$out"
out=$(cd "$out" && pwd)
cd "$root/build"
wrap=()
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  wrap=("$root/tests/with-xvfb.sh")
fi
for entry in "${viewpoints[@]}"; do
  v=${entry%%:*}
  frames=3
  [ "$entry" = "$v" ] || frames=${entry#*:}
  shot="$out/viewpoint-$v.png"
  if ! "${wrap[@]}" ./moatlight --windowed --step 0.35 --quality "$quality" --viewpoint "$v" --frames "$frames" --screenshot "$shot" >"$out/viewpoint-$v.log" 2>&1; then
    echo "viewpoint $v failed; see $out/viewpoint-$v.log" >&2
    exit 1
  fi
  rm -f "$out/viewpoint-$v.log"
  [ -z "$half" ] || "$root/build/tests/frame_compare" --shrink "$shot" "$shot"
  echo "$shot"
done
