#!/usr/bin/env bash
# The demo runs from any folder: the working folder when it holds Data (as
# always), else the folder beside the program, else the one --data or
# MOATLIGHT_DATA names; where none holds Data one line says where it looked,
# exit 2. From a data folder it may not write (a read-only one here), Enter
# appends to the user's copy of camera.dat and F12 saves into the working
# folder, each saying where.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder
export ALSOFT_DRIVERS=null
build=$(cd "$(dirname "$program")" && pwd -P)
mkdir empty && cd empty || exit 1

# From an empty folder: the build folder beside the program; the picture is
# saved where the demo was started.
run_demo 120 --windowed --quality low --frames 2 --screenshot shot.png
[ "$exit_status" = 0 ] || fail "from an empty folder: exit $exit_status"
grep -qx "Reading the demo's data from $build" out.txt || fail "from an empty folder: no line naming $build"
[ -f shot.png ] || fail "from an empty folder: the screenshot is not in the working folder"
echo "from an empty folder: $(grep '^Reading' out.txt), shot.png saved here"

# Named: --data and MOATLIGHT_DATA.
run_demo 120 --windowed --quality low --frames 1 --data "$work"
[ "$exit_status" = 0 ] && grep -qx "Reading the demo's data from $(cd "$work" && pwd -P)" out.txt || fail "--data: exit $exit_status"
MOATLIGHT_DATA=$work run_demo 120 --windowed --quality low --frames 1
[ "$exit_status" = 0 ] && grep -qx "Reading the demo's data from $(cd "$work" && pwd -P)" out.txt || fail "MOATLIGHT_DATA: exit $exit_status"
echo "--data and MOATLIGHT_DATA name the data folder"

# Nowhere: the program alone in a folder, started from an empty one.
mkdir alone && cp "$program" alone/moatlight
(exec alone/moatlight --windowed --frames 1) >out.txt 2>&1
status=$?
[ "$status" = 2 ] || fail "no data anywhere: exit $status"
[ "$(wc -l <out.txt)" = 1 ] && grep -q "^Error: no Data folder in .*; name the folder that holds Data and camera.dat with --data DIR or MOATLIGHT_DATA=DIR$" out.txt ||
  fail "no data anywhere: not one line saying where it looked"
echo "no data anywhere: exit 2, $(cut -c1-60 out.txt)..."

# A data folder the demo may not write, as an installed one: a read-only tmpfs.
mkdir ro
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=1m tmpfs ro 2>/dev/null; then
  trap 'umount "$work/empty/ro" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  ln -s "$data" ro/Data && cp "$camera" ro/camera.dat && mount -o remount,ro ro
  export XDG_DATA_HOME=$work/xdg
  start_demo --windowed --quality low --step 0.25 --data ro
  wait_for_line out.txt "Camera speed at" 120 || fail "the demo from a read-only folder did not start"
  press Return F12
  wait_for_line out.txt "saved screenshot" 60 || fail "F12 gave no message"
  press Escape
  wait_for_exit $pid 60 || fail "Escape did not end the demo"
  pid=
  copy=$XDG_DATA_HOME/moatlight/camera.dat
  grep -qx "Saved viewpoint $(grep -c '' "$camera") to $copy" out.txt || fail "Enter did not save into the user's copy"
  [ "$(grep -c '' "$copy")" = $(($(grep -c '' "$camera") + 1)) ] || fail "the user's copy does not hold one line more"
  cmp -s "$camera" ro/camera.dat || fail "the read-only camera.dat changed"
  shot=$(sed -n 's/^saved screenshot //p' out.txt)
  [[ $shot == $work/empty/screenshots/moatlight-*.png ]] && [ -f "$shot" ] || fail "F12 did not save into the working folder: $shot"
  echo "read-only data folder: $(grep '^Saved viewpoint' out.txt); F12 into $(dirname "$shot")"
else
  echo "read-only data folder: not tried (no tmpfs can be mounted here)"
fi
