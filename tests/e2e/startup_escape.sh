#!/usr/bin/env bash
# Starts the real demo on the current (private) display, waits for its start-up
# lines, presses Escape and expects a clean exit.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

SPLIT_OUTPUT=1 start_demo
wait_for_line out.txt "Camera speed at 150" 60 || fail "no start-up"
expect_in_order out.txt "initialized glfw..." "glfw window opened..." "initialized glew..." \
  "Using technique Lit." "Camera speed at 150" || fail "start-up lines out of order"
techniques=$(grep -c "^Using technique " out.txt)
[ "$techniques" = 11 ] || fail "expected 11 'Using technique' lines, saw $techniques"

# Mesa's software renderer here: one line on standard error points at the
# low quality preset; the start-up lines stay the demo's own.
wait_for_line err.txt "is a software one" 30 || fail "no word about the software renderer"
[ "$(grep -c "is a software one: --quality low makes the demo move" err.txt)" = 1 ] ||
  fail "expected one hint at --quality low on a software renderer"
! grep -q "is a software one" out.txt || fail "the hint went to standard output"

# Once the window shows, hold Escape long enough for a frame to see it.
await_window $pid || fail "the demo showed no window"
window=$(xdotool search --name "Ostrel Tavrin/Dunsel Winter 2011" | head -n 1)
[ -n "$window" ] || fail "no window with the demo's title"
press Escape

wait_for_exit $pid 30 || fail "Escape did not end the demo"
pid=
[ "$exit_status" = 0 ] || fail "expected exit code 0, got $exit_status"
echo "started, saw the start-up lines in order with 11 effects, ended on Escape with 0"
