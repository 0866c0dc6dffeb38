#!/usr/bin/env bash
# --frames N ends the demo by itself with exit code 0, fullscreen and windowed.
set -u
. "$(dirname "$0")/lib.sh"
program=$1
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
echo "--frames 3 ended by itself with 0 (fullscreen and windowed)"
