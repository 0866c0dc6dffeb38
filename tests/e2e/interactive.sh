#!/usr/bin/env bash
# The whole demo as a user meets it on a private Xvfb screen: start-up messages
# in order with the music, the flight with the characters starting one after
# another and the block jumping, F2 (fps counter), F3 (wireframe, checked on the
# screen itself), Enter (a viewpoint appended to camera.dat), Escape (exit 0).
# Then a start without any sound device: one warning, and the demo still runs.
set -u
. "$(dirname "$0")/lib.sh"
# Data as the build made it, with a copy of the effects that the test may edit.
in_work_folder editable-effects

# OpenAL's null device: a sound device that plays into nothing. A fixed step of
# 0.35 s starts one character per frame however long frames take (two tests at
# once on a software renderer), so the waits below only bound a hang.
ALSOFT_DRIVERS=null start_demo --trace --step 0.35
wait_for_line out.txt "Camera speed at 150" 90 || fail "no start-up"
expect_in_order out.txt "Playing sound Data/music/epic.wav looping 1" "initialized glfw..." \
  "glfw window opened..." "initialized glew..." "Using technique Lit." "Camera speed at 150" ||
  fail "start-up messages out of order"
# Where the system hands out huge pages on request, the demo started itself
# again (the same process, under its own name) to have its large blocks in them.
if grep -q '\[madvise\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null; then
  tr '\0' '\n' </proc/$pid/environ | grep -qx 'GLIBC_TUNABLES=glibc.malloc.hugetlb=1' ||
    fail "the demo runs without the huge-page tunable"
  [ "$(cat /proc/$pid/comm)" = moatlight ] || fail "the demo runs as $(cat /proc/$pid/comm)"
fi

# The characters start one after another, in index order, and the block jumps
# to its second place when the flight reaches viewpoint 2.
wait_for_line out.txt "character 9 starts dancing" 240 || fail "not all characters started"
order=$(grep -o "^character [0-9]* starts" out.txt | awk '{print $2}' | tr '\n' ' ')
[ "$order" = "1 2 3 4 5 6 7 8 9 " ] || fail "characters started in the order $order"
times=$(grep "^character [0-9]* starts dancing at" out.txt | awk '{print $6}')
echo "$times" | awk 'NR > 1 && $1 <= last { bad = 1 } { last = $1 } END { exit bad }' ||
  fail "characters did not start one after another: $times"
# The first frame (at 0.35 s on the fixed step) starts character 1 and places the block.
first_block=$(grep -m 1 "^block moves" out.txt)
[ "$first_block" = "block moves at viewpoint 0 at 0.35 s" ] || fail "the first frame did not place the block: $first_block"
[ "$(grep -m 1 "^character" out.txt)" = "character 1 starts dancing at 0.35 s" ] ||
  fail "the first frame did not start character 1"
wait_for_line out.txt "block moves at viewpoint 2" 240 || fail "the block did not jump at viewpoint 2"

# F2: the fps counter.
press F2
wait_for_line out.txt "showing fps..." 30 || fail "F2 was not answered"

# F3: every drawing turns to lines, so most of the screen goes dark.
"$probe" grab filled.png || fail "could not read the screen"
press F3
wait_for_line out.txt "wireframe mode enabled..." 30 || fail "F3 was not answered"
# A frame can take seconds on a software renderer: look until the lines show.
filled=$("$probe" dark filled.png)
for attempt in $(seq 40); do
  sleep 1
  "$probe" grab lines.png || fail "could not read the screen"
  lines=$("$probe" dark lines.png)
  awk -v l="$lines" 'BEGIN { exit !(l > 0.6) }' && break
done
# Mostly the black background between the lines, but the lines are there.
awk -v f="$filled" -v l="$lines" 'BEGIN { exit !(f < 0.2 && l > 0.6 && l < 0.99) }' ||
  fail "wireframe did not show: dark fraction $filled before F3, $lines after"
[ -n "${MOATLIGHT_E2E_SHOTS:-}" ] && cp filled.png "$MOATLIGHT_E2E_SHOTS/filled.png" && cp lines.png "$MOATLIGHT_E2E_SHOTS/lines.png"

# F1 after an edit that leaves the lit effect without a technique this GL
# validates: the red line, and the demo goes on with the effect it had.
sed -i 's/^technique Skinned {/technique Skinned {\n    Require = "GL_NV_no_such_extension";/' Data/CG/skinningshader.glfx
grep -q "GL_NV_no_such_extension" Data/CG/skinningshader.glfx || fail "could not edit the effect"
press F1
wait_for_line out.txt 'Error: shader "cg_skinningshader" didn'"'"'t compile!' 60 || fail "F1 on an unusable effect was not reported"
wait_for_line out.txt "Successfully recompiled shader \"cg_bloom\"" 60 || fail "the other effects were not recompiled"
kill -0 $pid 2>/dev/null || fail "the demo ended on F1"
cp "$data/CG/skinningshader.glfx" Data/CG/skinningshader.glfx  # the next start must find it whole

# Enter: the current pose is appended to camera.dat, on a line of its own even
# when the file (edited by hand) does not end with a line break.
printf '%s' "$(cat camera.dat)" >camera.tmp && mv camera.tmp camera.dat
before=$(grep -c '' camera.dat)
last=$(tail -n 1 camera.dat)
press Return
waited=0
while [ "$(grep -c '' camera.dat)" -le "$before" ] && [ $waited -lt 150 ]; do sleep 0.2; waited=$((waited + 1)); done
[ "$(grep -c '' camera.dat)" -eq $((before + 1)) ] || fail "Enter did not append one line to camera.dat"
[ "$(sed -n "${before}p" camera.dat)" = "$last" ] || fail "the file's last line changed: $(sed -n "${before}p" camera.dat)"
tail -n 1 camera.dat | grep -Eq '^(-?[0-9]+\.[0-9]{6} ){6}1\.000000$' || fail "appended line: $(tail -n 1 camera.dat)"

press Escape
wait_for_exit $pid 60 || fail "Escape did not end the demo"
[ "$exit_status" = 0 ] || fail "Escape ended the demo with $exit_status"

# No sound device at all: one clear warning, and the demo still runs.
ALSOFT_DRIVERS=none start_demo --frames 2
wait_for_exit $pid 90 || fail "the demo without sound did not end"
[ "$exit_status" = 0 ] || fail "the demo without sound ended with $exit_status"
[ "$(grep -c "no sound device" out.txt)" = 1 ] || fail "expected one warning about the missing sound device"
if grep -q "^Playing sound" out.txt; then fail "music claimed to play without a device"; fi

echo "start-up in order with music; characters 1-9 started at $(echo $times | tr '\n' ' ')s; block jumped at viewpoint 2;" \
  "F2 fps, F3 wireframe (dark $filled -> $lines), F1 on an unusable effect kept running, Enter appended a viewpoint, Escape 0; silent start without a device"
