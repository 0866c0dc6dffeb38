#!/usr/bin/env bash
# Without a display the demo must not go on into GL: a clear message on
# standard error and exit code 999 (seen by the shell as 999 mod 256 = 231).
# It says how to run headless. The sound
# libraries print nothing of their own: without a sound device the demo's one
# warning is the only line about it.
set -u
. "$(dirname "$0")/lib.sh"
err=$(mktemp)
trap 'rm -f "$err"' EXIT
fail_shows=$err

for options in "" "--benchmark" "--record video.mp4"; do
  # shellcheck disable=SC2086
  DISPLAY= "$program" $options >/dev/null 2>"$err"
  status=$?
  [ "$status" = 231 ] || fail "'$options': expected exit status 231 (999), got $status"
  grep -q "^Error: " "$err" || fail "'$options': expected an error message on standard error"
  grep -qxF "Without a display (DISPLAY is not set), run it with --offscreen (no window: frames, screenshots, benchmarks, videos) or on a virtual one: xvfb-run -a moatlight [OPTIONS] (from the source folder, bash scripts/run.sh renders its shots and video headless)" "$err" ||
    fail "'$options': no hint at running it headless"
  if grep -q "^ALSA lib\|^AL lib" "$err"; then fail "'$options': the sound libraries printed their own lines"; fi
  [ "$(grep -c "no sound device" "$err")" -le 1 ] || fail "'$options': more than one warning about the sound device"
done
echo "no display: '$(grep "^Error: " "$err" | tail -n 1)', status 231 (999), with the way to run it headless"

# A mistake on the command line: its one line and where to read more, not the whole help.
DISPLAY= "$program" --qualty low >/dev/null 2>"$err"
status=$?
[ "$status" = 2 ] || fail "a misspelt option ended with $status"
[ "$(cat "$err")" = "moatlight: unknown option '--qualty' (did you mean --quality?)
see moatlight --help" ] || fail "a misspelt option printed: $(cat "$err")"
echo "a misspelt option: two lines, status 2"
