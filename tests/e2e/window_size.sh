#!/usr/bin/env bash
# Any window size: --size 800x600 draws the whole frame at that size with the
# sky at the top and the HUD in its 1280 x 1024 units stretched over it; bad
# sizes end with 2; F11 goes fullscreen (the frame then fills the screen) and
# back to the window.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

shot() {  # shot NAME [OPTIONS...]: four fixed-step frames, the last one saved
  local name=$1
  shift
  run_demo 120 --windowed --quality low --step 0.1 --frames 4 --screenshot "$name" "$@"
  [ "$exit_status" = 0 ] || fail "'$*' ended with $exit_status"
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

shot small.png --size 800x600
shot small-profiler.png --size 800x600 --press F4
[ "$("$probe" size small.png)" = 800x600 ] || fail "--size 800x600 gave $("$probe" size small.png)"
dark=$("$probe" dark small.png)
above 0.02 "$dark" || fail "$dark of the 800x600 frame is black: it does not fill the window"
read -r r g b <<<"$("$probe" mean small.png 0 0 800 50)"
above "$b" "$g" && above "$b" 120 || fail "the top of the 800x600 frame is not sky (mean $r $g $b)"
# The profiler's panel (HUD units 10..630 x 10..250 from the bottom left) lands
# where those units put it on 800 x 600, not at the same pixels.
inside=$("$probe" differ small.png small-profiler.png 20 470 360 110)
above "$inside" 0.5 || fail "the HUD panel is not where its units put it ($inside changed)"
outside=$("$probe" differ small.png small-profiler.png 20 360 360 80)
above 0.05 "$outside" || fail "the HUD panel reaches above its place ($outside changed)"
echo "800x600: black $dark, sky at the top ($r $g $b), HUD panel in place ($inside inside, $outside above)"

for bad in 10x10 800 abcxdef 0x600 20000x600; do
  "$program" --size "$bad" >out.txt 2>&1
  status=$?
  [ "$status" = 2 ] || fail "--size $bad ended with $status"
  grep -q "size takes WIDTHxHEIGHT" out.txt || fail "no message for --size $bad"
done
echo "bad sizes end with 2"

# F11: fullscreen at the screen's mode, the frame filling it; twice: the window again.
shot full.png --size 640x480 --press F11
grep -q "^fullscreen...$" out.txt || fail "F11 did not say fullscreen"
screen=$(xdpyinfo | awk '/dimensions:/ { print $2 }')
[ "$("$probe" size full.png)" = "$screen" ] || fail "fullscreen frame $("$probe" size full.png), screen $screen"
dark=$("$probe" dark full.png)
above 0.02 "$dark" || fail "$dark of the fullscreen frame is black: it does not fill the screen"
shot back.png --size 640x480 --press F11,F11
grep -q "^windowed...$" out.txt || fail "the second F11 did not say windowed"
[ "$("$probe" size back.png)" = 640x480 ] || fail "after F11 twice the frame is $("$probe" size back.png)"
echo "F11: fullscreen $screen (black $dark), then the 640x480 window again"
