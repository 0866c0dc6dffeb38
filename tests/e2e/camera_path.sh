#!/usr/bin/env bash
# The demo follows camera.dat from its working folder, and a missing or damaged
# camera.dat neither stalls nor crashes it.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

run() {
  run_demo 300 --windowed --frames 5 --report-camera "$@"
  if [ "$exit_status" != 0 ]; then
    echo "ended with $exit_status" >&2
    cat out.txt >&2
    exit 1
  fi
  grep "^camera at " out.txt
}

# Two viewpoints 100 apart along x: the camera leaves the first towards the second.
printf '0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.100000\n100.000000 0.000000 0.000000 0.000000 0.000000 0.000000 1.000000\n' > camera.dat
line=$(run)
x=$(echo "$line" | awk '{print $3}')
if ! awk -v x="$x" 'BEGIN { exit !(x > 0 && x < 100) }'; then
  echo "expected the camera between the two viewpoints, got: $line" >&2
  exit 1
fi

# With a fixed step the flight no longer depends on how long frames take:
# 5 frames of 0.5 s are the same place on every run, and a longer step gets further.
stepped=$(run --step 0.5)
[ "$(run --step 0.5)" = "$stepped" ] || { echo "two runs with --step 0.5 ended apart" >&2; exit 1; }
further=$(run --step 1)
xs=$(echo "$stepped" | awk '{print $3}')
xf=$(echo "$further" | awk '{print $3}')
awk -v a="$xs" -v b="$xf" 'BEGIN { exit !(a > 0 && b > a && b < 100) }' ||
  { echo "fixed steps: 0.5 s gave $stepped, 1 s gave $further" >&2; exit 1; }

# The first frame looks where the flight says: two viewpoints turned alike,
# and after one frame the camera is turned just so (the mouse has not moved).
printf '0 0 400 0.25 -0.5 0 1\n100 0 400 0.25 -0.5 0 1\n' > camera.dat
first=$(run --frames 1 --step 0.25)
[ "$(echo "$first" | awk '{print $7, $8, $9}')" = "0.25 -0.5 0" ] || { echo "the first frame: $first" >&2; exit 1; }

# A viewpoint where no flight can start is refused with 2, naming the range:
# the demo's flight of 24 viewpoints starts at 0 to 22.
cp "$camera" camera.dat
for bad in 23 99; do
  "$program" --windowed --frames 1 --viewpoint $bad >out.txt 2>&1
  status=$?
  [ "$status" = 2 ] && grep -q "^Error: --viewpoint takes 0 to 22 (camera.dat holds 24 viewpoints; the last ends the flight), not $bad$" out.txt ||
    { echo "--viewpoint $bad ended with $status:" >&2; cat out.txt >&2; exit 1; }
done
run --viewpoint 22 >/dev/null

# A damaged file: bad lines are skipped, one viewpoint is no flight. Without a
# flight only the mouse turns the camera, and the mouse has not moved: mouse
# look starts from where the cursor is when the window opens.
still="camera at 0 0 400 turned 0 0 0"
printf 'not numbers at all\n1 2 3\n5.0 6.0 7.0 0 0 0 1\n' > camera.dat
line=$(run)
[ "$line" = "$still" ] || { echo "damaged file: $line" >&2; exit 1; }

# Lines that would stall the flight for ever (NaN, infinity, a negative speed)
# are skipped with a warning each: the flight runs over the good ones and ends
# at the last, where the unmoved mouse leaves it.
printf '0 0 0 0 0 0 1\nnan 0 0 0 0 0 1\n0 inf 0 0 0 0 1\n50 0 0 0 0 0 -1\n100 0 0 0 0 0 1\n200 0 0 0 0 0 1\n' > camera.dat
line=$(run --step 1)
[ "$line" = "camera at 100 0 0 turned 0 0 0" ] || { echo "bad lines: $line" >&2; cat out.txt >&2; exit 1; }
for n in 2 3 4; do
  grep -q "^Warning: camera.dat line $n: " out.txt || { echo "no warning for line $n" >&2; cat out.txt >&2; exit 1; }
done

# No file at all.
rm camera.dat
line=$(run)
[ "$line" = "$still" ] || { echo "missing file: $line" >&2; exit 1; }
echo "followed a two-point flight ($x; fixed steps $xs and $xf); damaged and missing camera.dat start at (0, 0, 400)"
