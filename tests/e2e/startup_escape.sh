#!/usr/bin/env bash
# Starts the real demo on the current (private) display, waits for its start-up
# lines, presses Escape and expects a clean exit.
set -u
. "$(dirname "$0")/lib.sh"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$program" >"$out" 2>&1 &
pid=$!
wait_for_line "$out" "Camera speed at 150" 60 || { kill -9 $pid; exit 1; }
expect_in_order "$out" "initialized glfw..." "glfw window opened..." "initialized glew..." \
  "Using technique Lit." "Camera speed at 150" || exit 1
techniques=$(grep -c "^Using technique " "$out")
if [ "$techniques" != 11 ]; then
  echo "expected 11 'Using technique' lines, saw $techniques:" >&2
  cat "$out" >&2
  kill -9 $pid
  exit 1
fi

# Mesa's software renderer here: one line points at the low quality preset.
wait_for_line "$out" "is a software one" 30 || { kill -9 $pid; exit 1; }
[ "$(grep -c "is a software one: --quality low makes the demo move" "$out")" = 1 ] ||
  { echo "expected one hint at --quality low on a software renderer:" >&2; cat "$out" >&2; kill -9 $pid; exit 1; }

# Let a few frames run, then hold Escape long enough for a frame to see it.
sleep 1
window=$(xdotool search --name "Ostrel Tavrin/Dunsel Winter 2011" | head -n 1)
[ -n "$window" ] || { echo "no window with the demo's title" >&2; kill -9 $pid; exit 1; }
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape

wait_for_exit $pid 30 || exit 1
status=$exit_status
if [ "$status" != 0 ]; then
  echo "expected exit code 0, got $status" >&2
  cat "$out" >&2
  exit 1
fi
echo "started, saw the start-up lines in order with 11 effects, ended on Escape with 0"
