#!/usr/bin/env bash
# --frames N ends the demo by itself with exit code 0, fullscreen and windowed.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

for mode in "" "--windowed"; do
  # shellcheck disable=SC2086
  run_demo 60 $mode --frames 3
  [ "$exit_status" = 0 ] || fail "'--frames 3 $mode' ended with $exit_status"
  expect_in_order out.txt "initialized glfw..." "glfw window opened..." "initialized glew..." || exit 1
done
# A screenshot named .jpg is a JPEG, one named .png a PNG.
run_demo 60 --windowed --quality low --frames 2 --screenshot shot.jpg
[ "$exit_status" = 0 ] && [ "$(head -c 3 shot.jpg | od -An -tx1 | tr -d ' \n')" = ffd8ff ] ||
  fail "--screenshot shot.jpg: exit $exit_status, not a JPEG"
# The low quality preset runs too, and then nothing points at it.
run_demo 60 --windowed --quality low --frames 3
[ "$exit_status" = 0 ] || fail "'--quality low' ended with $exit_status"
if grep -q "quality low" out.txt; then fail "the low preset still suggested itself"; fi
# With standard output and error closed the demo runs as usual: nothing it
# opens later takes their numbers (the X connection did, and hung). Once its
# connection to the X server is open, both numbers lead to /dev/null.
"$program" --windowed --quality low --frames 100000 >&- 2>&- &
pid=$!
for _ in $(seq 600); do
  ls -l /proc/$pid/fd 2>/dev/null | grep -q "socket:" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
streams="$(readlink /proc/$pid/fd/1) $(readlink /proc/$pid/fd/2)"
kill -TERM $pid 2>/dev/null
wait_for_exit $pid 60 || exit 1
pid=
[ "$streams" = "/dev/null /dev/null" ] || fail "with standard output and error closed, they came to lead to: $streams"
echo "--frames 3 ended by itself with 0 (fullscreen, windowed, low quality); with standard streams closed they lead to /dev/null"
