#!/usr/bin/env bash
# The demo runs from any folder: the working folder when it holds Data (as
# always), else the folder beside the program, else the one --data or
# MOATLIGHT_DATA names; where none holds Data one line says where it looked,
# exit 2. A data folder it may not write (a read-only one here) is never
# written into: Enter appends to the user's copy of camera.dat and F12 saves
# into the working folder (the user's, started in the data folder), each
# saying where, or why not.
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

# An installed layout (the program in bin, its data in share/moatlight beside
# it, no level files beside the sky's faces, as the package ships it): the
# first start makes the six into the user's cache and says so, the next reads
# them from there without a word.
mkdir -p inst/bin inst/share/moatlight/Data
ln "$program" inst/bin/moatlight 2>/dev/null || cp "$program" inst/bin/moatlight
for file in "$data"/*; do [[ $file == *.mips ]] || ln -s "$file" inst/share/moatlight/Data/; done
cp "$camera" inst/share/moatlight/camera.dat
cache=$work/installed-cache
kept="^Note: the mipmap chain of Data/alpine_[a-z]*\.tga is made at this start and kept in $cache/moatlight/levels/alpine_[a-z]*-[0-9a-f]*\.mips for the next$"
for start in first next; do
  (XDG_CACHE_HOME=$cache exec inst/bin/moatlight --windowed --quality low --frames 1) >out.txt 2>&1 ||
    fail "the installed layout's $start start failed"
  grep -qx "Reading the demo's data from $(pwd -P)/inst/share/moatlight" out.txt ||
    fail "the installed layout's $start start read its data elsewhere"
  notes=$(grep -c "$kept" out.txt)
  [ "$notes" = "$([ $start = first ] && echo 6 || echo 0)" ] || fail "the installed layout's $start start said $notes times it keeps a level file"
  grep -q "mipmap chain" out.txt && [ $start = next ] && fail "the next start did not read the cached level files"
done
[ "$(find "$cache/moatlight/levels" -name 'alpine_*.mips' | wc -l)" = 6 ] || fail "no six level files in $cache"
echo "installed layout: the first start kept the sky's six level files in the user's cache, the next read them"

# A data folder the demo may not write, as an installed one: a read-only
# tmpfs, and one without camera.dat. Each row: the folder the demo starts in,
# --data, HOME and XDG_DATA_HOME ("-" unset), then what Enter and F12 must say.
keys_in() {  # keys_in FOLDER DATA HOME XDG: the demo started in FOLDER, Enter and F12, then Escape
  (
    cd "$1" || exit 1
    if [ "$3" = - ]; then unset HOME; else export HOME=$3; fi
    if [ "$4" = - ]; then unset XDG_DATA_HOME; else export XDG_DATA_HOME=$4; fi
    exec "$program" --windowed --quality low --step 0.25 --data "$2"
  ) >out.txt 2>&1 &
  pid=$!
  wait_for_line out.txt "Camera speed at" 120 || fail "the demo in $1 did not start"
  await_window $pid || fail "the demo in $1 showed no window"
  press Return F12
  wait_for_line out.txt "screenshot" 60 || fail "F12 gave no message in $1"
  wait_for_line out.txt "viewpoint" 60 || fail "Enter gave no message in $1"
  press Escape
  wait_for_exit $pid 60 || fail "Escape did not end the demo in $1"
  pid=
}
mkdir ro bare
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=1m tmpfs ro 2>/dev/null && mount -t tmpfs -o size=1m tmpfs bare; then
  trap 'umount "$work/empty/ro" "$work/empty/bare" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  ln -s "$data" ro/Data && cp "$camera" ro/camera.dat && mount -o remount,ro ro
  ln -s "$data" bare/Data && mount -o remount,ro bare
  here=$work/empty ro=$work/empty/ro bare=$work/empty/bare xdg=$work/xdg
  # The user's own data folder shared with another user, whose screenshots
  # folder this user cannot write: F12 saves into the user's own folder.
  mkdir "$work/screenshots" && mount -t tmpfs -o size=64k,ro tmpfs "$work/screenshots"
  # A full disk under the screenshots folder: the file is made, its picture not written.
  mkdir -p "$work/full/screenshots" && mount -t tmpfs -o size=8k tmpfs "$work/full/screenshots" &&
    { head -c 1m /dev/zero >"$work/full/screenshots/filler" 2>/dev/null || true; }
  trap 'umount "$work/empty/ro" "$work/empty/bare" "$work/screenshots" "$work/full/screenshots" 2>/dev/null
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  lines=$(grep -c '' "$camera")
  copy=$xdg/moatlight/camera.dat
  no_user="no folder of the user's to save into: HOME is not an absolute path"
  while IFS='|' read -r what folder data_folder home xdg_home enter f12; do
    [ -n "$what" ] || continue
    rm -rf "$xdg" "$here/screenshots"
    keys_in "$folder" "$data_folder" "$home" "$xdg_home"
    grep -qxF "$enter" out.txt || fail "$what: Enter did not say '$enter'"
    shot=$(sed -n 's/^saved screenshot //p' out.txt)
    if [ "$f12" = none ]; then
      grep -q "^Error: the screenshot was not saved: " out.txt || fail "$what: F12 did not say why it saved nothing"
      [ -z "$(find "$folder/screenshots" -name 'moatlight-*' 2>/dev/null)" ] || fail "$what: F12 left a file behind"
    else
      [[ $shot == $f12/moatlight-*.png ]] && [ -f "$shot" ] || fail "$what: F12 did not save into $f12: $shot"
    fi
    cmp -s "$camera" ro/camera.dat && [ ! -e bare/camera.dat ] || fail "$what: the data folder changed"
    [[ $enter != "Saved viewpoint $lines to $copy" ]] || [ "$(grep -c '' "$copy")" = $((lines + 1)) ] ||
      fail "$what: the copy is not one line more"
    echo "$what: $(grep -m1 'viewpoint' out.txt); F12: ${shot:-$(grep -m1 '^Error: the screenshot' out.txt)}"
  done <<ROWS
started elsewhere|$here|ro|$HOME|$xdg|Saved viewpoint $lines to $copy|$here/screenshots
started in the data folder|$ro|.|$HOME|$xdg|Saved viewpoint $lines to $copy|$xdg/moatlight/screenshots
no camera.dat in it|$here|bare|$HOME|$xdg|Could not save the viewpoint to $copy (cannot read $bare/camera.dat: no such file)|$here/screenshots
HOME unset|$here|ro|-|-|Could not save the viewpoint to camera.dat ($no_user)|$here/screenshots
HOME relative|$here|ro|home|-|Could not save the viewpoint to camera.dat ($no_user)|$here/screenshots
a shared folder's screenshots not writable|$work|.|$HOME|$xdg|Saved viewpoint $lines to camera.dat|$xdg/moatlight/screenshots
HOME relative, started in the data folder|$ro|.|home|-|Could not save the viewpoint to camera.dat ($no_user)|none
a full disk under the screenshots|$work/full|$ro|$HOME|$xdg|Saved viewpoint $lines to $copy|none
ROWS
  # The look the user saved for such a folder is read from the user's folder
  # (a bad line there named by its whole path), never from the data folder's
  # own look.ini.
  mkdir -p "$xdg/moatlight" && printf 'exposure = 40\n' >"$xdg/moatlight/look.ini"
  (cd "$here" && XDG_DATA_HOME=$xdg exec "$program" --windowed --quality low --frames 1 --data ro) >out.txt 2>&1 ||
    fail "the run with the user's look.ini failed"
  grep -qxF "Warning: $xdg/moatlight/look.ini line 1: exposure takes 0.25 to 4, not 40; exposure stays 1" out.txt ||
    fail "the user's look.ini was not read for a folder not the user's"
  echo "a folder not the user's: the look read from $xdg/moatlight/look.ini"
else
  echo "read-only data folder: not tried (no tmpfs can be mounted here)"
fi
