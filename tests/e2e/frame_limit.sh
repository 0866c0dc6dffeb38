#!/usr/bin/env bash
# --frames N ends the demo by itself with exit code 0, fullscreen and windowed.
set -u
. "$(dirname "$0")/lib.sh"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

for mode in "" "--windowed"; do
  "$program" $mode --frames 3 >"$out" 2>&1 &
  pid=$!
  wait_for_exit $pid 60 || exit 1
  status=$exit_status
  if [ "$status" != 0 ]; then
    echo "'--frames 3 $mode' ended with $status" >&2
    cat "$out" >&2
    exit 1
  fi
  expect_in_order "$out" "initialized glfw..." "glfw window opened..." "initialized glew..." || exit 1
done
# The low quality preset runs too, and then nothing points at it.
"$program" --windowed --quality low --frames 3 >"$out" 2>&1 &
pid=$!
wait_for_exit $pid 60 || exit 1
[ "$exit_status" = 0 ] || { echo "'--quality low' ended with $exit_status" >&2; cat "$out" >&2; exit 1; }
if grep -q "quality low" "$out"; then echo "the low preset still suggested itself" >&2; exit 1; fi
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
[ "$streams" = "/dev/null /dev/null" ] ||
  { echo "with standard output and error closed, they came to lead to: $streams" >&2; exit 1; }
echo "--frames 3 ended by itself with 0 (fullscreen, windowed, low quality); with standard streams closed they lead to /dev/null"
