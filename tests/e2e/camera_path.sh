#!/usr/bin/env bash
# The demo follows camera.dat from its working folder, and a missing or damaged
# camera.dat neither stalls nor crashes it.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

run() {
  "$program" --windowed --frames 5 --report-camera "$@" >out.txt 2>&1 &
  local pid=$!
  wait_for_exit $pid 60 || exit 1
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

# A damaged file: bad lines are skipped, one viewpoint is no flight. Without a
# flight nothing overwrites the first frame's mouse look: the previous cursor
# position starts at the window corner and the hidden cursor sits in the middle
# of the 1280 x 1024 window, so the camera turns by -0.001 * (512, 640).
still="camera at 0 0 400 turned -0.512 -0.64 0"
printf 'not numbers at all\n1 2 3\n5.0 6.0 7.0 0 0 0 1\n' > camera.dat
line=$(run)
[ "$line" = "$still" ] || { echo "damaged file: $line" >&2; exit 1; }

# Lines that would stall the flight for ever (NaN, infinity, a negative speed)
# are skipped with a warning each: the flight runs over the good ones and ends,
# then the mouse look takes over as above.
printf '0 0 0 0 0 0 1\nnan 0 0 0 0 0 1\n0 inf 0 0 0 0 1\n50 0 0 0 0 0 -1\n100 0 0 0 0 0 1\n200 0 0 0 0 0 1\n' > camera.dat
line=$(run --step 1)
[ "$line" = "camera at 100 0 0 turned -0.512 -0.64 0" ] || { echo "bad lines: $line" >&2; cat out.txt >&2; exit 1; }
for n in 2 3 4; do
  grep -q "^Warning: camera.dat line $n: " out.txt || { echo "no warning for line $n" >&2; cat out.txt >&2; exit 1; }
done

# No file at all.
rm camera.dat
line=$(run)
[ "$line" = "$still" ] || { echo "missing file: $line" >&2; exit 1; }
echo "followed a two-point flight ($x; fixed steps $xs and $xf); damaged and missing camera.dat start at (0, 0, 400)"
