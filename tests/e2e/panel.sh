#!/usr/bin/env bash
# The control panel (Tab) through the real window: opened by its key, a
# switch's check box and the preset clicked with the mouse, closed again.
# The demo's clock barely moves (a fixed step of 1e-9 s), so that frames taken
# at different moments of one run, and of two runs, show the same scene.
set -u
. "$(dirname "$0")/lib.sh"
# Two parts that ctest runs side by side: "still" (the clock held: switches,
# presets, the copy) and "running" (the light, the flight, typed values, the
# benchmark); without one both run.
only=${5:-}
part() { [ -z "$only" ] || [ "$only" = "$1" ]; }
in_work_folder

size=960x768
# The message log's lines (the switches say how they turned, and with the
# clock still they never leave) lie in a band across the window: frames are
# compared above and below it.
outside_messages() {
  local above below
  above=$("$probe" differ "$1" "$2" 0 0 960 215)
  below=$("$probe" differ "$1" "$2" 0 375 960 393)
  awk -v a="$above" -v b="$below" 'BEGIN { printf "%.4f\n", (a * 215 + b * 393) / 608 }'
}
still=(--windowed --size "$size" --viewpoint 6 --step 1e-9)

# said LINE: how many of the demo's lines so far begin with LINE.
said() { awk -v line="$1" 'index($0, line) == 1' out.txt | wc -l; }

# last LINE: the demo's last line that begins with LINE.
last() { awk -v line="$1" 'index($0, line) == 1' out.txt | tail -1; }

# expect_more LINE COUNT SECONDS: the demo says LINE more than COUNT times within SECONDS.
expect_more() {
  local line=$1 count=$2 waited=0
  while [ "$(said "$line")" -le "$count" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -le $(($3 * 5 * time_scale)) ] || fail "no \"$line\""
  done
}

# click LABEL LINE: the mouse to where the demo said the panel's control is,
# pressed and released there, until the demo says LINE once more (a frame may
# take long enough on a busy machine for a click to fall before the panel
# shows).
click() {
  local label=$1 line=$2 count place try
  count=$(said "$line")
  # The panel's first drawing (its GUI made at the first opening) may come
  # long after the line that says it opens: the control's place is waited for.
  wait_for_line out.txt "panel control \"$label\" at" 120 || fail "the panel never showed \"$label\""
  for try in 1 2 3 4 5; do
    place=$(grep -F "panel control \"$label\" at" out.txt | tail -1 | awk '{ print $(NF-1), $NF }')
    # shellcheck disable=SC2086 # x and y
    xdotool mousemove $place
    sleep 0.5
    xdotool mousedown 1
    sleep 0.5
    xdotool mouseup 1
    local waited=0
    while [ "$waited" -lt $((50 * time_scale)) ]; do
      [ "$(said "$line")" -gt "$count" ] && return 0
      sleep 0.2
      waited=$((waited + 1))
    done
  done
  fail "clicking \"$label\" never made the demo say \"$line\""
}

# panel open|close: Tab, and the demo says so; open, a frame with the panel is drawn.
# The wait only bounds a hang: after a preset switch the first frame makes the
# preset's images again (the sky's faces among them), which took over a minute
# once on two cores shared with a CPU hog and another test.
panel() {
  local line="showing control panel..."
  [ "$1" = close ] && line="not showing control panel..."
  local count
  count=$(said "$line")
  press Tab
  expect_more "$line" "$count" 240
  sleep 1
}

# screenshot NAME: F12, then the saved file copied to NAME.png once the demo says so.
screenshot() {
  local before saved waited=0
  before=$(grep -c "^saved screenshot " out.txt)
  press F12
  while [ "$(grep -c "^saved screenshot " out.txt)" -le "$before" ]; do
    sleep 0.2
    waited=$((waited + 1))
    [ "$waited" -le $((300 * time_scale)) ] || fail "F12 saved no screenshot for $1"
  done
  saved=$(grep "^saved screenshot " out.txt | tail -1 | cut -d' ' -f3-)
  cp "$saved" "$1.png"
}

if part still; then
# A clipboard manager that never answers: the demo's exit after a copy must
# not wait for it.
"$probe" silent-clipboard-manager >manager.txt &
manager=$!
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; kill "$manager" 2>/dev/null; rm -rf "$work"' EXIT
wait_for_line manager.txt owned 60 || fail "the silent clipboard manager did not start"
start_demo "${still[@]}" --trace
wait_for_line out.txt "Camera speed at 150" 120 || fail "no start-up"
# Keys and clicks go to the demo's window: it has the focus, as under a
# desktop (taking it recentres the hidden cursor, which turns nothing).
window=$(xdotool search --sync --name "Ostrel Tavrin" | head -1)
xdotool windowfocus --sync "$window"
sleep 1
screenshot plain

panel open
click F3 "wireframe mode enabled..."
panel close
screenshot wireframe

panel open
click F3 "wireframe mode disabled..."
panel close
screenshot closed

# The panel's screenshot button saves the demo's frame, not the panel over it.
panel open
click F12 "saved screenshot "
cp "$(grep "^saved screenshot " out.txt | tail -1 | cut -d' ' -f3-)" button.png
panel close

panel open
click low "preset low: shadow map 1024, water images 128, scene image 1/2 of the window"
click save "Saved the look to look.ini"
grep -qx "exposure = 1" look.ini || fail "the saved look.ini holds: $(cat look.ini)"
# The flight: a jump to the viewpoint the slider starts at (the current one),
# and the camera's pose copied as a camera.dat line: viewpoint 6's own, the
# clock having hardly moved (each frame moves the camera by some 1e-7).
click jump "flight from viewpoint 6"
click copy "copied: "
copied=$(last "copied: " | cut -d' ' -f2-)
expected="$(sed -n 7p camera.dat | cut -d' ' -f1-6) 1.000000"
echo "$copied" | awk -v want="$expected" '{ split(want, w, " "); if (NF != 7) exit 1
  for (i = 1; i <= 7; i++) if ($i - w[i] > 0.001 || w[i] - $i > 0.001) exit 1 }' ||
  fail "the copied pose '$copied' is not viewpoint 6's line '$expected'"
panel close
screenshot switched
# And up again: medium reads the sky's faces whole again (low keeps them at 1024²).
panel open
click medium "preset medium: shadow map 4096, water images 256, scene image 1/1 of the window"
panel close
screenshot switched-medium
press Escape
wait_for_exit "$pid" 60 || fail "Escape did not end the demo (after a copy, beside a clipboard manager that never answers)"
[ "$exit_status" = 0 ] || fail "the demo ended with $exit_status"
pid=
kill "$manager"

# The check box's switch is seen in the picture: the wireframe changes much of it.
changed=$(outside_messages plain.png wireframe.png)
awk -v c="$changed" 'BEGIN { exit !(c > 0.2) }' || fail "the wireframe check box changed only $changed of the frame"
# Closed again, with the switch off, the frame is the specified one.
left=$(outside_messages plain.png closed.png)
awk -v c="$left" 'BEGIN { exit !(c < 0.001) }' || fail "after the panel closed $left of the frame still differs"
echo "F3 from the panel: $changed of the frame changed; closed again, $left differs"
button=$(outside_messages closed.png button.png)
awk -v c="$button" 'BEGIN { exit !(c < 0.001) }' || fail "the panel's screenshot button saved $button of the frame otherwise"
echo "the panel's screenshot button: $button of the frame differs from the frame without the panel"

# The preset switched at run time draws the frame a run started with it draws.
# same_as_started PRESET SHOT: a run started at PRESET, its frame against SHOT.png.
same_as_started() {
  run_demo 180 "${still[@]}" --quality "$1" --frames 3 --screenshot "started-$1.png"
  [ "$exit_status" = 0 ] || fail "the run started at $1 ended with $exit_status"
  local differs
  differs=$(outside_messages "started-$1.png" "$2.png")
  awk -v c="$differs" 'BEGIN { exit !(c < 0.001) }' ||
    fail "$2 differs from a run started at $1 in $differs of the frame"
  echo "$2: $differs of the frame differs from a run started at $1"
}
same_as_started low switched
high=$(outside_messages plain.png switched.png)
awk -v c="$high" 'BEGIN { exit !(c > 0.01) }' || fail "the switch to low changed only $high of the frame"
echo "the switch from high to low changed $high of the frame"
same_as_started medium switched-medium

# In the smallest window the panel fits inside it (it scrolls what does not fit).
start_demo --windowed --size 640x480 --viewpoint 6 --step 1e-9 --trace
wait_for_line out.txt "Camera speed at 150" 120 || fail "no start-up at 640x480"
window=$(xdotool search --sync --name "Ostrel Tavrin" | head -1)
xdotool windowfocus --sync "$window"
panel open
wait_for_line out.txt "panel window at" 120 || fail "the panel at 640x480 never showed"
sleep 1
placed=$(last "panel window at")
panel close
press Escape
wait_for_exit "$pid" 60 || fail "Escape did not end the demo at 640x480"
pid=
echo "$placed" | awk '{ x = $4; y = $5; w = $7; h = $8
  exit !(x >= 0 && y >= 0 && w > 200 && h > 200 && x + w <= 640 && y + h <= 480) }' ||
  fail "the panel does not fit a 640x480 window: $placed"
echo "at 640x480: $placed"

fi

if part running; then
# The light and the flight held and let go while the clock runs (a fixed step
# of 1 ms at the low preset): a paused orbit and a paused flight stay where
# they were, and each step moves the flight on by one frame of its path.
# The run is a benchmark too: its CSV and summary name the preset switched
# and the flight held on the panel, each from its frame.
start_demo --windowed --size "$size" --quality low --viewpoint 6 --step 0.001 --trace --benchmark running.csv
wait_for_line out.txt "Camera speed at 150" 120 || fail "no start-up of the running clock"
xdotool windowfocus --sync "$(xdotool search --sync --name "Ostrel Tavrin" | head -1)"
sleep 1
panel open
click "pause the orbit" "light orbit paused at "
sleep 2
click "pause the orbit" "light orbit goes on from "
light=$(last "light orbit paused at " | awk '{ print $5 }')
again=$(last "light orbit goes on from " | awk '{ print $6 }')
[ "$light" = "$again" ] || fail "the light paused at $light degrees went on from $again"
click pause "flight paused at "
sleep 2
click pause "flight goes on from "
held=$(last "flight paused at " | cut -d' ' -f4-)
went=$(last "flight goes on from " | cut -d' ' -f5-)
[ "$held" = "$went" ] || fail "the flight paused at $held went on from $went"
sleep 1
click pause "flight paused at "
from=$(last "flight paused at " | cut -d' ' -f4-)
click "step a frame" "flight steps a frame from "
sleep 1
click "step a frame" "flight steps a frame from "
sleep 1
click pause "flight goes on from "
to=$(last "flight goes on from " | cut -d' ' -f5-)
percent() { echo "$1" | sed -E 's/.*, ([0-9.]+)% of the way/\1/'; }
# Viewpoint 6 flies at 0.3 of its way a second: 0.03 % a 1 ms frame.
awk -v a="$(percent "$from")" -v b="$(percent "$to")" 'BEGIN { d = b - a; exit !(d > 0.0599 && d < 0.0601) }' ||
  fail "two steps from $from ended at $to, not 0.06 % on"
[ "${from%%,*}" = "${to%%,*}" ] || fail "the steps left the viewpoint: $from, then $to"

# A value typed into a field (Ctrl and a click make the light's angle a text
# field): Return confirms it, clamped to the field's range, and saves no
# viewpoint; Escape cancels an edit and leaves the demo running (a click the
# demo answers afterwards shows it went on).
type_into() {  # type_into LABEL TEXT
  local place
  wait_for_line out.txt "panel control \"$1\" at" 120 || fail "the panel never showed \"$1\""
  place=$(grep -F "panel control \"$1\" at" out.txt | tail -1 | awk '{ print $(NF-1), $NF }')
  # shellcheck disable=SC2086 # x and y
  xdotool mousemove $place
  sleep 0.5
  xdotool keydown ctrl mousedown 1
  sleep 0.3
  xdotool mouseup 1 keyup ctrl
  sleep 0.5
  xdotool type --delay 100 "$2"
}
count=$(said "light at ")
type_into angle 1e39
press Return
expect_more "light at " "$count" 60
typed=$(last "light at " | awk '{ print $3 }')
awk -v a="$typed" 'BEGIN { exit !(a + 0 == a && a >= 0 && a <= 360) }' || fail "the typed angle 1e39 made the light $typed degrees"
type_into angle 90
press Escape
click pause "flight paused at "
kill -0 "$pid" 2>/dev/null || fail "Escape pressed in a field ended the demo"
! grep -q "viewpoint [0-9]* to camera.dat" out.txt || fail "Return pressed in a field saved a viewpoint"
echo "typed into the angle: 1e39 made the light $typed degrees, Return saved no viewpoint, Escape ended no demo"
click medium "preset medium: "
panel close
press Escape
wait_for_exit "$pid" 60 || fail "Escape did not end the running demo"
[ "$exit_status" = 0 ] || fail "the running demo ended with $exit_status"
pid=
header=$(head -1 running.csv)
for change in "flight paused" "flight goes on" "quality medium"; do
  [[ $header == *", $change from frame "[0-9]* ]] || [[ $header == *", $change from frame "[0-9]*,* ]] ||
    fail "the benchmark's CSV does not name '$change': $header"
done
grep -q "^benchmark: quality low, .*, quality medium from frame [0-9]*$" out.txt ||
  fail "the benchmark's summary does not name the preset switch"
frames=$(awk '$1 == "frames" { print $2 }' out.txt)
[ "$(grep -c '^[0-9]' running.csv)" = "$frames" ] || fail "the CSV does not hold the $frames frames of the summary"
echo "the benchmark names what the panel changed: ${header#*renderer }"
echo "the light held at $light degrees; the flight held at $went; two steps from $from to $to"
fi
