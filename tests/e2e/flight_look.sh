#!/usr/bin/env bash
# The flight's look at each of its viewpoints FIRST to LAST:
#   flight_look.sh PROGRAM DATA CAMERA PROBE FIRST LAST
# With the magnification view on (F10: magenta where a surface's finest map is
# magnified beyond two pixels a texel), the first frame from each viewpoint
# shows no magenta (close-ups keep texture), and at most 0.5 % of it is full
# white (the exposure's shoulder keeps lit surfaces and their bloom from
# clipping).
set -u
. "$(dirname "$0")/lib.sh"
first=${5:?first viewpoint} last=${6:?last viewpoint}
in_work_folder
status=0
for viewpoint in $(seq "$first" "$last"); do
  ALSOFT_DRIVERS=null shot "view-$viewpoint.png" --step 0.35 --viewpoint "$viewpoint" --frames 1 --press F10
  magnified=$("$probe" near "view-$viewpoint.png" 236 0 236 40)
  white=$("$probe" bright "view-$viewpoint.png" 255)
  echo "viewpoint $viewpoint: magnified beyond 2 pixels a texel $magnified, full white $white"
  awk -v m="$magnified" -v w="$white" 'BEGIN { exit !(m <= 0.0005 && w <= 0.005) }' || status=1
done
[ "$status" = 0 ] || fail "a viewpoint shows magnified textures (above 0.0005) or clipped whites (above 0.005)"
