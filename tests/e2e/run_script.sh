#!/usr/bin/env bash
# scripts/run.sh routes its arguments: demo options go to the demo with a
# display and to every headless shot without one; VIEWPOINT[:FRAMES] picks the
# shots; a word that is neither is refused. Runs on the finished build, without
# the set-up (MOATLIGHT_NO_SETUP).
set -u
. "$(dirname "$0")/lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
export MOATLIGHT_NO_SETUP=1 MOATLIGHT_BUILD_DIR
in_work_folder
# A build folder of links to the real one, with the generated flight: the real
# one's camera.dat may hold a user's viewpoints.
build=$(dirname "$program")
mkdir "$work/build"
for entry in moatlight tests Data; do ln -s "$build/$entry" "$work/build/$entry"; done
cp "$camera" "$work/build/camera.dat"
MOATLIGHT_BUILD_DIR=$work/build
export MOATLIGHT_SHOTS_DIR=$work/shots

# run_script DISPLAY_OR_NONE ARGS...: the script's output in script.txt, its status in status.
run_script() {
  local display=$1
  shift
  if [ "$display" = none ]; then
    (unset DISPLAY; timeout $((300 * time_scale)) bash "$root/scripts/run.sh" "$@") >script.txt 2>&1
  else
    timeout $((300 * time_scale)) "$root/tests/with-xvfb.sh" bash "$root/scripts/run.sh" "$@" >script.txt 2>&1
  fi
  status=$?
}
size() { "$probe" size "$1"; }

# Without a display: options reach every shot (two shots at 320 x 240, low).
run_script none --quality low --size 320x240 19:1 0:1
[ "$status" = 0 ] || { cat script.txt >&2; fail "headless with options ended with $status"; }
grep -q "^No display found: rendering the demo headless (offscreen) into " script.txt ||
  { cat script.txt >&2; fail "headless, but not offscreen"; }
for v in 19 0; do
  [ "$(size "$work/shots/viewpoint-$v.png")" = 320x240 ] || { cat script.txt >&2; fail "shot $v: $(size "$work/shots/viewpoint-$v.png")"; }
done
# A word that is neither an option nor a shot.
run_script none --quality low nineteen
[ "$status" = 2 ] && grep -q "'nineteen' is not a shot VIEWPOINT\[:FRAMES\]" script.txt ||
  { cat script.txt >&2; fail "a word that is no shot: status $status"; }
# A value the demo refuses is named.
run_script none --viewpoint 99 19:1
[ "$status" != 0 ] && grep -q "^Error: --viewpoint takes 0 to 22" script.txt ||
  { cat script.txt >&2; fail "--viewpoint 99 headless: status $status"; }
# --data takes its folder (the demo's own table says it takes a value), named
# from where the script was started.
mkdir -p "$work/elsewhere"
ln -s "$build/Data" "$work/elsewhere/Data"
cp "$camera" "$work/elsewhere/camera.dat"
cd "$work"
run_script none --data elsewhere --quality low --size 320x240 0:1
[ "$status" = 0 ] && [ "$(size "$work/shots/viewpoint-0.png")" = 320x240 ] ||
  { cat "$work/script.txt" >&2; fail "--data DIR headless: status $status"; }
# With a display the options go to the demo itself.
run_script xvfb --windowed --size 320x240 --frames 1 --screenshot "$work/direct.png"
[ "$status" = 0 ] && [ "$(size "$work/direct.png")" = 320x240 ] || { cat script.txt >&2; fail "with a display: status $status"; }
echo "run.sh: options reach the headless shots and the demo on a display; a word that is no shot is refused with 2"
