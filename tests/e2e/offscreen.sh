#!/usr/bin/env bash
# --offscreen with no X server at all (DISPLAY unset, no Xvfb): every
# reference shot drawn into the offscreen image matches its stored frame
# with the reference frames' own tolerance, and a benchmark and a recording
# run to their end; a window's options say what they need.
#   offscreen.sh PROGRAM DATA CAMERA PROBE COMPARE REFDIR OUTDIR
set -u
. "$(dirname "$0")/lib.sh"
compare=$5 refdir=$6 outdir=$7
mkdir -p "$outdir"
in_work_folder
unset DISPLAY WAYLAND_DISPLAY

shots=0
while read -r name viewpoint frames keys; do
  [[ -z $name || $name == \#* ]] && continue
  args=(--offscreen --step 0.35 --viewpoint "$viewpoint" --frames "$frames" --screenshot "$work/$name.png")
  [ -z "$keys" ] || args+=(--press "$keys")
  ALSOFT_DRIVERS=null run_demo 240 "${args[@]}"
  [ "$exit_status" = 0 ] || fail "$name offscreen: exit $exit_status: $(cat err.txt 2>/dev/null) $(tail -3 out.txt)"
  "$compare" "$work/$name.png" "$refdir/$name.png" "$outdir" >"$work/compare.txt" ||
    fail "$name offscreen differs from its reference frame: $(cat "$work/compare.txt")"
  shots=$((shots + 1))
done <"$refdir/shots.txt"
[ "$shots" -ge 7 ] || fail "only $shots reference shots were drawn"
expect_in_order() {  # LINE...: each of them in out.txt, in this order
  local last=0 line number
  for line in "$@"; do
    number=$(grep -nxF -- "$line" out.txt | head -n 1 | cut -d: -f1)
    [ -n "$number" ] && [ "$number" -gt "$last" ] || return 1
    last=$number
  done
}
expect_in_order "initialized EGL (no display)..." "offscreen image opened (1280 x 1024; no keys and no control panel)..." \
  "initialized glew..." "Camera speed at 150" || fail "the offscreen start-up lines: $(head -5 out.txt)"
echo "$shots reference shots offscreen, each within the reference tolerance"

printf '%s\n' '0 0 400 0 0 0 1' '-190 -40 440 -0.5 -0.6 0 1' '55 -112 340 -0.1 0.35 0 1' > three.dat
ALSOFT_DRIVERS=null run_demo 300 --offscreen --size 640x480 --quality low --benchmark run.csv --flight three.dat --step 0.25
[ "$exit_status" = 0 ] && grep -q "^  frames        8$" out.txt && [ "$(grep -c '' run.csv)" = 10 ] ||
  fail "the offscreen benchmark: exit $exit_status, $(cat out.txt)"
if command -v ffprobe >/dev/null; then
  ALSOFT_DRIVERS=null run_demo 300 --offscreen --size 320x240 --quality low --record flight.mp4 --flight three.dat --step 0.25
  [ "$exit_status" = 0 ] &&
    [ "$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames,width -of csv=p=0 flight.mp4)" = "320,8" ] ||
    fail "the offscreen recording: exit $exit_status, $(cat err.txt)"
fi
echo "offscreen: a benchmark of 8 frames and a recording of 8 frames at 320 x 240"

"$program" --offscreen --vsync >out.txt 2>err.txt
status=$?
[ "$status" = 2 ] && [ "$(head -n 1 err.txt)" = "moatlight: --vsync waits for a display, which --offscreen has not" ] ||
  fail "--offscreen --vsync: $status, $(cat err.txt)"
echo "--offscreen --vsync: refused, status 2"
