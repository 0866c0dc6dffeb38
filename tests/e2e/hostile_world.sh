#!/usr/bin/env bash
# The world around the demo turns hostile while it runs: a signal during the
# start, the X server killed in the middle of a benchmark or a recording, the
# program stopped (Ctrl-Z) and continued during the start, a level file
# copied over while the start reads it. The demo never crashes, never hangs,
# and keeps what it made. Runs its own Xvfb servers (the display is killed).
# HOSTILE_WORLD_DEEP=1 adds the slow rows (a stop of 35 s, repeated copies).
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder
export ALSOFT_DRIVERS=null
xvfb_pid=
copier=
trap '[ -n "$copier" ] && kill -9 "$copier" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill -9 "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

start_xvfb() {  # a private server; its pid in xvfb_pid, DISPLAY set
  rm -f displayfd && mkfifo displayfd
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp +extension GLX 3>displayfd 2>/dev/null &
  xvfb_pid=$!
  read -r -t 30 number <displayfd || fail "Xvfb did not start"
  export DISPLAY=":$number"
}
stop_xvfb() { kill -9 "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; xvfb_pid=; }
leftovers() { find . -maxdepth 1 -name '.moatlight-*'; }

# A flight long enough to be in the middle of: 200 frames at a step of 0.25 s.
long_flight() { printf '0 0 400 0 0 0 0.02\n-190 -40 440 -0.5 -0.6 0 1\n' > camera.dat; }

start_xvfb

# SIGTERM and SIGINT during the start end the demo at once, by the signal,
# with one line; nothing was made that a stop could keep.
for signal in TERM INT; do
  start_demo --windowed --quality low --frames 2
  wait_for_handler $pid $signal 60 || fail "SIG$signal during the start: the demo never caught it"
  sleep 0.1
  kill -$signal $pid
  wait_for_exit $pid 5 || fail "SIG$signal during the start: still running after 5 s"
  pid=
  expected=$((128 + $(kill -l $signal)))
  [ "$exit_status" = $expected ] || fail "SIG$signal during the start: exit $exit_status, expected $expected"
  grep -q "^Stopped by SIG$signal during start-up$" out.txt || fail "SIG$signal during the start: no line saying so"
  echo "SIG$signal during the start: exit $exit_status, $(grep '^Stopped by' out.txt)"
done

# A benchmark whose display is killed: its rows, summary and CSV are kept, one
# line says why, the exit status is not 0.
long_flight
echo "an earlier run" > lost.csv
start_demo --windowed --quality low --benchmark lost.csv --step 0.25
wait_for_line out.txt "benchmark: frame " 120 || fail "no progress line"
stop_xvfb
wait_for_exit $pid 30 || fail "the benchmark did not end when its display went away"
pid=
[ "$exit_status" = 1 ] || fail "display lost mid-benchmark: exit $exit_status, expected 1"
grep -q "^Error: the connection to the display was lost; the run ends here$" out.txt || fail "no line saying the display was lost"
grep -q "^The display went away before the flight's end: what was measured so far is kept$" out.txt ||
  fail "display lost mid-benchmark: no line saying what was kept"
frames=$(awk '$1 == "frames" { print $2 }' out.txt)
[ -n "$frames" ] && [ "$frames" -gt 0 ] || fail "display lost: no summary"
[ "$(grep -c '^[0-9]' lost.csv)" = "$frames" ] || fail "display lost: the CSV does not hold the $frames frames"
[ -z "$(leftovers)" ] || fail "display lost: left $(leftovers)"
echo "display lost mid-benchmark: exit 1, $frames frames in the summary and the CSV"

# A recording whose display is killed: a playable video of the frames so far,
# ffmpeg gone, no hidden file.
start_xvfb
start_recording lost.mp4
stop_xvfb
wait_for_exit $pid 60 || fail "the recording did not end when its display went away"
pid=
[ "$exit_status" = 1 ] || fail "display lost mid-recording: exit $exit_status, expected 1"
grep -q "^Error: the connection to the display was lost; the run ends here$" out.txt || fail "no line saying the display was lost"
! kill -0 "$ffmpeg" 2>/dev/null || fail "ffmpeg is still running after the demo ended"
recorded=$(sed -n 's/^recorded \([0-9]*\) frames to lost.mp4$/\1/p' out.txt)
[ -n "$recorded" ] || fail "display lost: no line saying the video was written"
[ "$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 lost.mp4)" = "$recorded" ] ||
  fail "display lost: lost.mp4 does not hold its $recorded frames"
[ -z "$(leftovers)" ] || fail "display lost mid-recording: left $(leftovers)"
echo "display lost mid-recording: exit 1, a playable video of $recorded frames, ffmpeg gone"

# An interactive run whose display is killed: the loss is said, and nothing
# about a flight the run was never to end with.
start_xvfb
cp "$camera" camera.dat
start_demo --windowed --quality low
wait_for_line out.txt "Camera speed at" 120 || fail "the interactive run did not start"
stop_xvfb
wait_for_exit $pid 30 || fail "the interactive run did not end when its display went away"
pid=
[ "$exit_status" = 1 ] || fail "display lost in an interactive run: exit $exit_status, expected 1"
grep -q "^Error: the connection to the display was lost; the run ends here$" out.txt || fail "no line saying the display was lost"
! grep -q "flight's end" out.txt || fail "display lost in an interactive run: a line about a flight's end"
echo "display lost in an interactive run: exit 1, said, no flight named"

# A demo killed outright (SIGKILL) while it records takes ffmpeg with it.
start_xvfb
start_recording killed.mp4
kill -9 $pid
wait $pid 2>/dev/null
pid=
for _ in $(seq 1 50); do kill -0 "$ffmpeg" 2>/dev/null || break; sleep 0.1; done
! kill -0 "$ffmpeg" 2>/dev/null || fail "ffmpeg outlived the killed demo"
rm -f .moatlight-*.mp4
echo "demo killed mid-recording: ffmpeg ended with it"

# Stopped (Ctrl-Z stops the whole process group: the demo and its model
# trials) during the start for longer than the trials' limit, then continued:
# the start goes on as if nothing happened.
if [ -n "${HOSTILE_WORLD_DEEP:-}" ]; then
  cp "$camera" camera.dat
  setsid "$program" --windowed --quality low --frames 2 >out.txt 2>&1 &
  pid=$!
  # Stopped while a model's trial import runs in its child process.
  # A trial may last a few milliseconds and a busy machine may take long to
  # get there: the kernel's list of children, read without starting a
  # process, until the start ends.
  seen=
  while [ -z "$seen" ] && [ -d /proc/$pid ]; do
    for list in /proc/$pid/task/*/children; do
      # The list ends without a newline: read says so, having read it.
      children=
      { read -r children <"$list"; } 2>/dev/null
      [ -n "$children" ] && seen=1 && break
    done
  done
  [ -n "$seen" ] || fail "no model trial was seen to start"
  kill -STOP -- -$pid
  sleep 35
  kill -CONT -- -$pid
  wait_for_exit $pid 120 || fail "the start stopped for 35 s did not end"
  pid=
  [ "$exit_status" = 0 ] || fail "the start stopped for 35 s ended with $exit_status"
  echo "stopped for 35 s during the start, then continued: exit 0"

  # A level file copied over (the same bytes) again and again while the demo
  # starts: never a crash; a file caught changing is refused with a warning.
  data_with_copy copied alpine_up.mips && cp "$camera" copied/camera.dat
  refused=0
  for round in 1 2 3 4 5 6; do
    (cd copied && exec "$program" --windowed --frames 2) >out.txt 2>&1 &
    pid=$!
    # A pause between copies: a copier that never rests starves a busy
    # machine's disk; each copy still truncates the file the start reads.
    (while :; do cp "$data/alpine_up.mips" copied/Data/alpine_up.mips; sleep 0.2; done) &
    copier=$!
    wait_for_exit $pid 300 || fail "level file copied over during the start, round $round: no end"
    kill $copier; wait $copier 2>/dev/null
    copier=
    pid=
    [ "$exit_status" = 0 ] || fail "level file copied over during the start, round $round: exit $exit_status"
    grep -q "alpine_up.mips is left unused" out.txt && refused=$((refused + 1))
  done
  echo "level file copied over during the start six times: exit 0 each time," \
    "$refused of 6 starts caught it changing"
fi
echo "the hostile world: every run ended as it should"
