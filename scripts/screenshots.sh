#!/usr/bin/env bash
# Renders the demo from several viewpoints of the opening flight and saves one
# PNG per viewpoint:
#   screenshots.sh [--quality Q] [--half] OUTDIR [VIEWPOINT[:FRAMES] ...] [-- DEMO OPTIONS]
# --quality picks the demo's quality preset (low, medium, high; default high),
# --half stores each picture at half size (640 x 512). Each shot is
# its own short run: start-up, then FRAMES frames of the flight from that
# viewpoint (default 3), each advancing the demo by a fixed 0.35 s so that the
# pictures show the same moments on any machine (one more character starts
# dancing per frame), and the last frame is saved. Uses the current display when there is one, otherwise a
# private Xvfb server. Demo options after -- go to every run (they come after
# the script's own, so --quality there wins). Expects a finished build
# (MOATLIGHT_BUILD_DIR, default build/).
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
usage="usage: screenshots.sh [--quality Q] [--half] OUTDIR [VIEWPOINT[:FRAMES] ...] [-- DEMO OPTIONS]"
out=${1:?$usage}
shift
viewpoints=() demo_options=()
while [ $# -gt 0 ]; do
  if [ "$1" = -- ]; then
    shift
    demo_options=("$@")
    break
  fi
  if ! [[ $1 =~ ^[0-9]+(:[0-9]+)?$ ]]; then
    echo "screenshots: '$1' is not a shot VIEWPOINT[:FRAMES] (demo options go after --)" >&2
    echo "$usage" >&2
    exit 2
  fi
  viewpoints+=("$1")
  shift
done
[ ${#viewpoints[@]} -gt 0 ] || viewpoints=(0:2 1:2 4:3 6:5 15:3 19:2)
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=${MOATLIGHT_BUILD_DIR:-$root/build}
cd "$build"
# Without a display: drawn offscreen where the GL can do without one (EGL),
# else in a window on a private Xvfb.
wrap=() mode=(--windowed)
if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
  if ./moatlight --offscreen --size 64x64 --frames 1 >/dev/null 2>&1; then
    mode=(--offscreen)
  else
    wrap=("$root/tests/with-xvfb.sh")
  fi
fi
for entry in "${viewpoints[@]}"; do
  v=${entry%%:*}
  frames=3
  [ "$entry" = "$v" ] || frames=${entry#*:}
  shot="$out/viewpoint-$v.png"
  if ! "${wrap[@]}" ./moatlight "${mode[@]}" --step 0.35 --quality "$quality" --viewpoint "$v" --frames "$frames" --screenshot "$shot" \
    "${demo_options[@]}" >"$out/viewpoint-$v.log" 2>&1; then
    echo "viewpoint $v failed:" >&2
    grep -v "^Using technique\|^ALSA lib\|^AL lib" "$out/viewpoint-$v.log" | tail -n 5 >&2
    exit 1
  fi
  rm -f "$out/viewpoint-$v.log"
  [ -z "$half" ] || "$build/tests/frame_compare" --shrink "$shot" "$shot"
  echo "$shot"
done
