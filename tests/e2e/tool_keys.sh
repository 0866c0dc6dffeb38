#!/usr/bin/env bash
# The tool keys through the input seam (--press): F4 shows the profiler over
# the frame and hides it again; F12 saves the finished frame as
# screenshots/moatlight-YYYYMMDD-HHMMSS.png beside camera.dat.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

shot() {  # shot NAME FRAMES [OPTIONS...]: a fixed-step run that saves its last frame
  local name=$1 frames=$2
  shift 2
  run_demo 120 --windowed --quality low --step 0.1 --frames "$frames" --screenshot "$name" "$@"
  [ "$exit_status" = 0 ] || fail "'$*' ended with $exit_status"
}

# The profiler's panel sits in the lower left (from the top left of the picture).
panel="20 800 580 200"
shot plain.png 3
shot profiler.png 3 --press F4
grep -q "^showing profiler...$" out.txt || fail "F4 did not say it shows the profiler"
changed=$("$probe" differ plain.png profiler.png $panel)
awk -v c="$changed" 'BEGIN { exit !(c > 0.5) }' || fail "F4: only $changed of the panel changed"
shot hidden.png 3 --press F4,F4
grep -q "^not showing profiler...$" out.txt || fail "the second F4 did not say it hides the profiler"
left=$("$probe" differ plain.png hidden.png $panel)
awk -v c="$left" 'BEGIN { exit !(c < 0.01) }' || fail "F4 twice: $left of the panel still differs"
echo "F4: $changed of the panel covered, after a second F4 $left"

# A last frame that cannot be written is an error and exit 1, never "saved".
"$program" --windowed --quality low --frames 1 --screenshot /dev/full >out.txt 2>&1
status=$?
[ "$status" = 1 ] || fail "--screenshot /dev/full ended with $status"
grep -q "^Error: could not write the screenshot /dev/full (No space left on device)$" out.txt || fail "no message for /dev/full"
grep -q "^saved" out.txt && fail "/dev/full was reported saved"
echo "--screenshot /dev/full: exit 1 with the reason"

# F12 before the first frame: that frame is saved, the same picture --screenshot reads.
shot first.png 1 --press F12
saved=$(ls screenshots/moatlight-*.png 2>/dev/null)
[ "$(echo "$saved" | wc -l)" = 1 ] && [ -n "$saved" ] || fail "expected one screenshot, found: $saved"
[[ $(basename "$saved") =~ ^moatlight-[0-9]{8}-[0-9]{6}\.png$ ]] || fail "screenshot name $saved"
grep -q "^saved screenshot $saved$" out.txt || fail "no message naming $saved"
[ "$("$probe" size "$saved")" = 1280x1024 ] || fail "the screenshot is $("$probe" size "$saved")"
same=$("$probe" differ first.png "$saved" 0 0 1280 1024)
[ "$same" = 0.0000 ] || fail "the screenshot differs from the frame in $same of its pixels"
# A second run saves beside it, never over it.
shot again.png 1 --press F12
[ "$(ls screenshots | wc -l)" = 2 ] || fail "the second F12 did not add a file: $(ls screenshots)"
"$probe" differ first.png "$saved" 0 0 1280 1024 | grep -q '^0.0000$' ||
  fail "the first screenshot was changed"
echo "F12: $saved, the frame itself; a second one beside it"

# F5 switches the anti-aliasing of the final pass off: hard edges come back and
# nothing else changes much (the full preset, a view with walls and dancers).
"$program" --windowed --step 0.35 --viewpoint 6 --frames 3 --screenshot smooth.png >out.txt 2>&1 ||
  fail "the anti-aliased run failed"
"$program" --windowed --step 0.35 --viewpoint 6 --frames 3 --press F5 --screenshot hard.png >out.txt 2>&1 ||
  fail "the run without anti-aliasing failed"
grep -q "^anti-aliasing off...$" out.txt || fail "F5 did not say anti-aliasing is off"
smooth=$("$probe" steps smooth.png)
hard=$("$probe" steps hard.png)
awk -v s="$smooth" -v h="$hard" 'BEGIN { exit !(s < 0.85 * h) }' ||
  fail "anti-aliasing left $smooth hard edge pixels of $hard"
changed=$("$probe" differ smooth.png hard.png 0 0 1280 1024)
awk -v c="$changed" 'BEGIN { exit !(c < 0.1) }' || fail "anti-aliasing changed $changed of the frame, not just edges"
echo "F5: hard edge pixels $smooth with anti-aliasing, $hard without; $changed of the frame differs"
# The low preset starts without it (its half-size image stretched onto the
# window is soft already); F5 there switches it on.
"$program" --windowed --quality low --step 0.35 --viewpoint 6 --frames 3 --screenshot low.png >out.txt 2>&1 ||
  fail "the low run failed"
"$program" --windowed --quality low --step 0.35 --viewpoint 6 --frames 3 --press F5 --screenshot low-aa.png >out.txt 2>&1 ||
  fail "the low run with F5 failed"
grep -q "^anti-aliasing on...$" out.txt || fail "F5 at the low preset did not say anti-aliasing is on"
low_changed=$("$probe" differ low.png low-aa.png 0 0 1280 1024)
awk -v c="$low_changed" 'BEGIN { exit !(c > 0.001 && c < 0.1) }' || fail "F5 at low changed $low_changed of the frame"
echo "F5 at low: anti-aliasing on, $low_changed of the frame differs"
