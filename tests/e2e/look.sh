#!/usr/bin/env bash
# The water moves: with the camera held still on the pool, two frames 0.5 s
# apart differ on the water far more than on the wall behind it. Far water is
# a sheen, not glitter: few single bright dots on the moat from viewpoint 1.
# Where the sun is reflected, the pool glints.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

# Where the flight shows the pool (the "pool" reference frame), twice: the
# camera stays there, the pool fills the lower left.
pose="142.525 -98.91 204.1 -0.359926 -7.14852 0"
printf '%s 0.01\n%s 0.01\n' "$pose" "$pose" > camera.dat
for frames in 2 4; do
  shot "water-$frames.png" --step 0.25 --frames $frames
done
water=$("$probe" differ water-2.png water-4.png 100 700 500 200)
wall=$("$probe" differ water-2.png water-4.png 300 40 900 300)
awk -v w="$water" -v s="$wall" 'BEGIN { exit !(w > 0.1 && w > 4 * s) }' ||
  fail "0.5 s apart the pool changed in $water of its pixels, the wall in $wall"
echo "0.5 s apart: the pool differs in $water of its pixels, the wall in $wall"

# Viewpoint 1 looks along the moat: its far part, without the sparkles of
# glints that alias (single pixels brighter than their neighbourhood).
cp "$camera" camera.dat
shot moat.png --step 0.35 --viewpoint 1 --frames 3
dots=$("$probe" dots moat.png 400 574 700 448)
awk -v d="$dots" 'BEGIN { exit !(d <= 0.001) }' || fail "the far moat has $dots of its pixels as single bright dots"
echo "far moat: $dots of its pixels are single bright dots"

# Above the pool, looking down the way the light comes from: 1 s into the
# demo the light stands high in +x and its reflection breaks into glints on
# the water; 30 s in, it has moved on round its orbit and the same water from
# the same place has none.
pose="150 -100 180 -1.2 -1.5708 0"
printf '%s 0.01\n%s 0.01\n' "$pose" "$pose" > camera.dat
for step in 0.35 10; do
  shot "pool-$step.png" --step $step --frames 3
done
toward=$("$probe" bright pool-0.35.png 230 40 200 400 500)
later=$("$probe" bright pool-10.png 230 40 200 400 500)
awk -v s="$toward" -v l="$later" 'BEGIN { exit !(s >= 0.01 && s > 10 * l) }' ||
  fail "the pool has $toward of its pixels bright with the sun reflected in it, $later without"
echo "glints: with the sun reflected $toward of the pool bright, without $later"
