#!/usr/bin/env bash
# All set-up, then the demo: fullscreen on the current display when there is
# one. Without a display the demo is rendered headless (offscreen) from several
# viewpoints of its flight and the pictures are saved as PNG.
#   bash scripts/run.sh [DEMO OPTIONS] [VIEWPOINT[:FRAMES] ...]
# Demo options (--quality low, --size 800x600, ...) go to the demo either way;
# VIEWPOINT[:FRAMES] arguments pick shots, rendered as pictures on the display
# or, without one, offscreen (bash scripts/run.sh --quality low 19:2 6:10).
# --video records the opening flight instead, as build/flight.mp4 (on the
# display when there is one, otherwise under Xvfb); the other options go to the
# demo (--quality low makes it quicker on a software renderer).
# MOATLIGHT_NO_SETUP=1 skips the set-up and build, MOATLIGHT_BUILD_DIR names
# another build folder and MOATLIGHT_SHOTS_DIR another folder for the shots.
set -euo pipefail
started=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
[ -n "${MOATLIGHT_NO_SETUP:-}" ] || bash scripts/build.sh --demo
build=${MOATLIGHT_BUILD_DIR:-$root/build}

# The demo's options that take a value, from the demo's own table, so that a
# value is never read as a shot.
with_value=" $("$build/moatlight" --list-options | awk '$2 == "value" { printf "%s ", $1 }') "
video= options=() shots=()
while [ $# -gt 0 ]; do
  case $1 in
    --video) video=1 ;;
    --benchmark)
      options+=("$1")
      if [ $# -gt 1 ] && [[ $2 == *.csv ]]; then options+=("$2"); shift; fi ;;
    --data)
      # The demo runs in the build folder: the data folder is named whole.
      options+=("$1")
      if [ $# -gt 1 ]; then options+=("$(cd "$started" && realpath -m -- "$2")"); shift; fi ;;
    -*)
      options+=("$1")
      if [[ $with_value == *" $1 "* ]] && [ $# -gt 1 ]; then options+=("$2"); shift; fi ;;
    *) shots+=("$1") ;;
  esac
  shift
done

display=
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then display=1; fi
cd "$build"
# Without a display: offscreen where the GL can do without one (EGL), else on a private Xvfb.
wrap=() mode=(--windowed) headless="under Xvfb"
if [ -z "$display" ]; then
  if ./moatlight --offscreen --size 64x64 --frames 1 >/dev/null 2>&1; then
    mode=(--offscreen) headless="offscreen"
  else
    wrap=("$root/tests/with-xvfb.sh")
  fi
fi
if [ -n "$video" ]; then
  echo "Recording the opening flight into $(pwd)/flight.mp4 (a software renderer takes minutes) ..."
  exec "${wrap[@]}" ./moatlight "${mode[@]}" --record flight.mp4 "${options[@]}"
fi
if [ -n "$display" ] && [ ${#shots[@]} = 0 ]; then
  exec ./moatlight "${options[@]}"
fi
shots_dir=${MOATLIGHT_SHOTS_DIR:-$build/screenshots}
[ -n "$display" ] || echo "No display found: rendering the demo headless ($headless) into $shots_dir ..."
MOATLIGHT_BUILD_DIR=$build bash "$root/scripts/screenshots.sh" "$shots_dir" "${shots[@]}" -- "${options[@]}"
echo "Screenshots of the demo are in $shots_dir"
