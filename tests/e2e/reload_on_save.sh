#!/usr/bin/env bash
# Effects follow their files while the demo runs: an effect saved in place or
# by renaming a new file onto it is recompiled and its change shows on the
# screen; a save that does not compile keeps the running effect.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder editable-effects
bloom=Data/CG/bloom.glfx
cp "$bloom" original.glfx

# The last pass writes the picture; a version of it that paints it red.
grep -q 'fragColor = vec4(shoulder((scene + glow \* BloomIntensity) \* Exposure), 1.0);' original.glfx || fail "bloom.glfx changed its last line"
sed 's/fragColor = vec4(shoulder((scene + glow \* BloomIntensity) \* Exposure), 1.0);/fragColor = vec4(1.0, 0.0, 0.0, 1.0);/' original.glfx > red.glfx

start_demo --windowed --quality low
wait_for_line out.txt "Camera speed at" 120 || exit 1
sleep $((2 * time_scale))

redness() {  # redness NAME: the screen's red minus its green, after a few frames
  sleep $((2 * time_scale))
  "$probe" grab "$1.png" || fail "cannot grab the screen"
  "$probe" mean "$1.png" | awk '{ printf "%d\n", $1 - $2 }'
}
successes() { grep -c 'Successfully recompiled shader "cg_bloom"' out.txt; }

before=$(redness before)

# Saved in place: the same file written again.
cat red.glfx > "$bloom"
wait_for_line out.txt 'Successfully recompiled shader "cg_bloom"' 30 || exit 1
red=$(redness red)
[ "$red" -gt 150 ] || fail "after the in-place save the screen is not red (red - green $red, before $before)"

# A save that does not compile: the red effect stays and the demo runs on.
echo "this is no effect {" > "$bloom"
wait_for_line out.txt 'Error: shader "cg_bloom" didn'"'"'t compile!' 30 || exit 1
kept=$(redness kept)
[ "$kept" -gt 150 ] || fail "a broken save did not keep the running effect (red - green $kept)"
kill -0 $pid 2>/dev/null || fail "the demo ended after a broken save"

# Saved by rename: a new file written beside it and moved onto its name.
cp original.glfx Data/CG/.bloom.glfx.swp
mv Data/CG/.bloom.glfx.swp "$bloom"
for _ in $(seq 1 $((150 * time_scale))); do [ "$(successes)" -ge 2 ] && break; sleep 0.2; done
[ "$(successes)" -ge 2 ] || fail "the renamed save was not recompiled"
after=$(redness after)
[ "$after" -lt 100 ] || fail "after the renamed save the screen is still red (red - green $after)"

# An include saved in place (the same text written again): every effect is
# recompiled, since any of them may use it.
effects=$(sed -n "1,/^Camera speed at/p" out.txt | grep -c "^Using technique ")
recompiled=$(grep -c '^Successfully recompiled shader' out.txt)
include=Data/CG/include/fullscreen.glfxh
text=$(cat "$include")
printf '%s\n' "$text" > "$include"
for _ in $(seq 1 $((300 * time_scale))); do
  [ "$(grep -c '^Successfully recompiled shader' out.txt)" -ge $((recompiled + effects)) ] && break
  sleep 0.2
done
by_include=$(($(grep -c '^Successfully recompiled shader' out.txt) - recompiled))
[ "$by_include" = "$effects" ] || fail "saving $include recompiled $by_include effects of $effects"
grep '^Successfully recompiled shader' out.txt | tail -n +$((recompiled + 1)) |
  grep -q '"cg_skinningshader"' ||
  fail "saving $include did not recompile the skinning effect"

# The folder replaced by a copy (as a checkout or a sync tool does): the
# watch follows the name, and a save into the new folder is recompiled.
mv Data/CG Data/CG.old && cp -r Data/CG.old Data/CG
wait_for_line out.txt "Watching Data/CG again" 30 || exit 1
grep -q "Warning: Data/CG was moved or deleted" out.txt || fail "the folder's move was not reported"
before_copy=$(successes)
cat red.glfx > "$bloom"
for _ in $(seq 1 $((150 * time_scale))); do [ "$(successes)" -gt "$before_copy" ] && break; sleep 0.2; done
replaced=$(redness replaced)
[ "$replaced" -gt 150 ] || fail "a save into the replaced folder did not show (red - green $replaced)"
kill $pid 2>/dev/null
echo "red - green: before $before, saved in place $red, broken save $kept, saved by rename $after," \
  "saved into the replaced folder $replaced; an include saved recompiled all $effects effects"
