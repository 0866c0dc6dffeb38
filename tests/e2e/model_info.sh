#!/usr/bin/env bash
# moatlight-modelinfo on the demo's models, an OBJ, a broken file and wrong arguments.
set -u
. "$(dirname "$0")/lib.sh"
tool=$program
out=$(mktemp)
fail_shows=$out
trap 'rm -f "$out"' EXIT

"$tool" "$data/Models/Characters/Dwarf.x" --scale 0.2 --root 1 --frames >"$out" 2>&1 || fail "the dwarf could not be read"
for line in "meshes: 8" "bones: 20" '  bone 1 (parent 0) "middle" joint (0.000, 38.000, 0.000)' \
  '  animation 0 "base": 11 steps' "  channels of the first animation: 20 used, 0 skipped"; do
  grep -qxF -- "$line" "$out" || fail "missing line '$line'"
done
grep -q 'colour map "Data/Models/Characters/dwarf_skin.tga" found' "$out" || fail "no colour map found"
steps=$(grep -c "^  step [0-9]* at " "$out")
[ "$steps" = 11 ] || fail "expected a box for each of the 11 steps, saw $steps"
# The dancing dwarf keeps its feet near the ground and its size: nothing flies off.
awk '/^  step [0-9]* at / { gsub(/[(),]/, " "); low = $7; height = $16; if (low < -0.5 || low > 2 || height > 20) bad = 1 }
     END { exit bad }' "$out" || fail "a step's box is off the ground or too tall"

"$tool" "$data/Models/castle/castle_tex_f.DAE" >"$out" 2>&1 || fail "the castle could not be read"
grep -qxF "meshes: 11" "$out" || fail "the castle has not 11 meshes"
grep -q 'relief map "Data/Models/castle/stone_height.tga" found' "$out" || fail "the walls have no relief map"

"$tool" "$data/skybox.obj" >"$out" 2>&1 || fail "the sky box OBJ could not be read"
grep -q "(Wavefront OBJ)" "$out" || fail "no OBJ summary"

# An OBJ elsewhere finds its library and texture beside it, not in the working folder.
objdir=$(mktemp -d)
trap 'rm -f "$out"; rm -rf "$objdir"' EXIT
cp "$data/alpine_up.tga" "$objdir/sky.tga"
printf 'newmtl s\nmap_Kd sky.tga\n' >"$objdir/t.mtl"
printf 'mtllib t.mtl\nusemtl s\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n' >"$objdir/t.obj"
"$tool" "$objdir/t.obj" >"$out" 2>&1 || fail "an OBJ beside its library could not be read"
grep -q 'colour map "sky.tga" found' "$out" || fail "the texture beside the OBJ was not found"

printf 'not a model at all\n' >"$out.broken.x"
"$tool" "$out.broken.x" >"$out" 2>&1
status=$?
rm -f "$out.broken.x"
[ "$status" = 1 ] || fail "a broken file gave $status, not 1"
[ -s "$out" ] || fail "a broken file gave no message"

"$tool" >"$out" 2>&1
[ $? = 2 ] || fail "no arguments should give 2"
"$tool" x.dae --scale nope >"$out" 2>&1
[ $? = 2 ] || fail "a bad scale should give 2"
echo "read the dwarf (20 bones, 11 steps on the ground), the castle, the sky box OBJ; broken file 1, bad arguments 2"
