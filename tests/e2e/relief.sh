#!/usr/bin/env bash
# The walls show their relief: the keep's face seen up close (viewpoint 9 of
# the flight) with the stone's height map and with a flat one in its place
# differs over a large part of the wall, where the bent normals catch the light.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

# Two trees that differ in one file: the real Data, and a copy made of links
# whose stone height map is a flat grey 2 x 2 image.
mkdir real flat
ln -s "$data" real/Data
data_with_copy flat Models/castle/stone_height.tga
{ printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\30\0'; printf '\200\200\200%.0s' 1 2 3 4; } \
  > flat/Data/Models/castle/stone_height.tga

for tree in real flat; do
  cp "$camera" "$tree/camera.dat"
  (cd "$tree" && shot keep.png --step 0.35 --viewpoint 9 --frames 2) || exit 1
  cp "$tree/out.txt" out.txt
done
grep -q "stone_height" out.txt && fail "the flat height map was not read"
# The keep's face fills the middle of the frame.
wall=$("$probe" differ real/keep.png flat/keep.png 340 360 520 600)
sky=$("$probe" differ real/keep.png flat/keep.png 0 0 300 300)
awk -v w="$wall" -v s="$sky" 'BEGIN { exit !(w > 0.15 && s < 0.01) }' ||
  fail "the relief changed $wall of the wall's pixels and $sky of the sky's"
echo "the height map changes $wall of the wall's pixels (the sky's: $sky)"
