#!/usr/bin/env bash
# The water moves: with the camera held still on the pool, two frames 0.5 s
# apart differ on the water far more than on the wall behind it.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

# Where the flight shows the pool (the "pool" reference frame), twice: the
# camera stays there, the pool fills the lower left.
pose="142.525 -98.91 204.1 -0.359926 -7.14852 0"
printf '%s 0.01\n%s 0.01\n' "$pose" "$pose" > camera.dat
for frames in 2 4; do
  "$program" --windowed --step 0.25 --frames $frames --screenshot "water-$frames.png" >out.txt 2>&1 ||
    fail "the run of $frames frames failed"
done
water=$("$probe" differ water-2.png water-4.png 100 700 500 200)
wall=$("$probe" differ water-2.png water-4.png 300 40 900 300)
awk -v w="$water" -v s="$wall" 'BEGIN { exit !(w > 0.1 && w > 4 * s) }' ||
  fail "0.5 s apart the pool changed in $water of its pixels, the wall in $wall"
echo "0.5 s apart: the pool differs in $water of its pixels, the wall in $wall"
