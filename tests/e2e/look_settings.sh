#!/usr/bin/env bash
# look.ini, the look the control panel saves, read at start: each parameter
# reaches the picture, and a bad line is refused with a message naming the
# file and the line while the demo runs on with the tuned value.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

frame=(--windowed --size 640x512 --quality low --viewpoint 0 --step 0.35 --frames 3)
run_demo 120 "${frame[@]}" --screenshot tuned.png
[ "$exit_status" = 0 ] || fail "the run without look.ini ended with $exit_status"

# Each parameter away from its tuned value changes the frame. The water's
# parameters show on the moat (the bottom of the frame from the opening
# viewpoint), the final picture's on all of it.
water="0 400 640 112" all="0 0 640 512"
for row in "wave_strength = 3|$water" "wave_scale = 4|$water" "glint_size = 3|$water" "exposure = 2|$all" \
  "bloom_strength = 1.5|$all"; do
  setting=${row%|*} rect=${row#*|}
  echo "$setting" >look.ini
  run_demo 120 "${frame[@]}" --screenshot changed.png
  [ "$exit_status" = 0 ] || fail "the run with '$setting' ended with $exit_status"
  grep -q "^Warning: .*look.ini" out.txt && fail "'$setting' was refused"
  # shellcheck disable=SC2086 # the rectangle's four numbers
  changed=$("$probe" differ tuned.png changed.png $rect)
  awk -v c="$changed" 'BEGIN { exit !(c > 0.003) }' || fail "'$setting' changed only $changed of $rect"
  echo "$setting: $changed of the rectangle $rect changed"
done

# A bad value is refused by name and line; the frame is the tuned one.
printf '# too bright\nexposure = 40\n' >look.ini
run_demo 120 "${frame[@]}" --screenshot refused.png
[ "$exit_status" = 0 ] || fail "the run with a refused line ended with $exit_status"
grep -qx "Warning: $(pwd)/look.ini line 2: exposure takes 0.25 to 4, not 40; exposure stays 1" out.txt ||
  grep -qx "Warning: look.ini line 2: exposure takes 0.25 to 4, not 40; exposure stays 1" out.txt ||
  fail "no warning for the refused exposure"
same=$("$probe" differ tuned.png refused.png 0 0 640 512)
[ "$same" = 0.0000 ] || fail "a refused line still changed $same of the frame"
echo "exposure = 40: refused with its line, the frame as tuned"
