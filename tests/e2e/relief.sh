#!/usr/bin/env bash
# The walls show their relief: the keep's face seen up close (viewpoint 9 of
# the flight) with the stone's height map and with a flat one in its place
# differs over a large part of the wall, where the bent normals catch the light.
set -u
program=$1
data=$2
camera=$3
probe=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; cat "$work/out.txt" >&2 2>/dev/null; exit 1; }

# Two trees that differ in one file: the real Data, and a copy made of links
# whose stone height map is a flat grey 2 x 2 image.
mkdir -p "$work/real" "$work/flat/Data/Models/castle"
ln -s "$data" "$work/real/Data"
for entry in "$data"/*; do
  [ "$(basename "$entry")" = Models ] || ln -s "$entry" "$work/flat/Data/"
done
ln -s "$data/Models/Characters" "$work/flat/Data/Models/"
for entry in "$data/Models/castle"/*; do
  [ "$(basename "$entry")" = stone_height.tga ] || ln -s "$entry" "$work/flat/Data/Models/castle/"
done
{ printf '\0\0\2\0\0\0\0\0\0\0\0\0\2\0\2\0\30\0'; printf '\200\200\200%.0s' 1 2 3 4; } \
  > "$work/flat/Data/Models/castle/stone_height.tga"

for tree in real flat; do
  cp "$camera" "$work/$tree/camera.dat"
  (cd "$work/$tree" && "$program" --windowed --step 0.35 --viewpoint 9 --frames 2 --screenshot keep.png) \
    >"$work/out.txt" 2>&1 || fail "the run with the $tree height map failed"
done
grep -q "stone_height" "$work/out.txt" && fail "the flat height map was not read"
# The keep's face fills the middle of the frame.
wall=$("$probe" differ "$work/real/keep.png" "$work/flat/keep.png" 340 360 520 600)
sky=$("$probe" differ "$work/real/keep.png" "$work/flat/keep.png" 0 0 300 300)
awk -v w="$wall" -v s="$sky" 'BEGIN { exit !(w > 0.15 && s < 0.01) }' ||
  fail "the relief changed $wall of the wall's pixels and $sky of the sky's"
echo "the height map changes $wall of the wall's pixels (the sky's: $sky)"
