#!/usr/bin/env bash
# What the demo writes (the benchmark's CSV, the screenshot of the last frame,
# the video, camera.dat by Enter) is written whole or not at all. Each row of
# the table is one writer in one hostile situation: the exit status and the
# message it must give, and what must be in the file afterwards ("kept": the
# file that was there, untouched; "none": no file; a check name otherwise).
# No run leaves a temporary file behind.
set -u
. "$(dirname "$0")/lib.sh"
# The script runs in parts that ctest runs side by side (files, stops, enter,
# names); without one it runs them all.
only=${5:-}
part() { [ -z "$only" ] || [ "$only" = "$1" ]; }
in_work_folder
export ALSOFT_DRIVERS=null

# The flight of three viewpoints: 8 frames at a step of 0.25 s. The last line
# has no line break, as a file edited by hand may end.
flight() { printf '0 0 400 0 0 0 1\n-190 -40 440 -0.5 -0.6 0 1\n55 -112 340 -0.1 0.35 0 1'; }

# A working folder with the demo's files in which no file can be made, also
# for root: a tmpfs mounted read-only where mounting is allowed, else a folder
# without write permission; sysfs when neither works (then $ro_works is empty).
make_readonly_folder() {  # sets ro and ro_works
  mkdir -p ro
  ro=$work/ro
  ro_works=yes
  if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=1m tmpfs ro 2>/dev/null; then
    trap 'umount "$work/ro" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
    # Files to lay other files over (mount --bind) once the folder is read-only.
    ln -s "$data" ro/Data && flight > ro/camera.dat && touch ro/bound.csv ro/bound.png ro/bound.mp4 &&
      mount -o remount,ro "$work/ro" && return
  fi
  ln -sf "$data" ro/Data && flight > ro/camera.dat
  chmod a-w ro ro/camera.dat
  if touch ro/probe 2>/dev/null; then
    ro=/sys
    ro_works=
  fi
}
make_readonly_folder
ro_reason='\((Permission denied|Read-only file system)\)'

flight > camera.dat

command_for() {  # command_for WRITER TARGET: the demo's options that write TARGET
  case $1 in
    csv) echo "--benchmark $2 --step 0.25" ;;
    png) echo "--frames 2 --step 0.25 --screenshot $2" ;;
    mp4) echo "--record $2 --step 0.25" ;;
  esac
}

leftovers() {  # temporary files left in the folders a writer used
  find . "$ro" -maxdepth 1 -name '.moatlight-*' 2>/dev/null
}

check_file() {  # check_file WRITER FILE EXPECTATION
  local writer=$1 file=$2 expected=$3
  case $expected in
    kept) [ "$(cat "$file" 2>/dev/null)" = "an earlier run" ] || fail "$file was not kept: $(head -c 100 "$file")" ;;
    none) [ ! -e "$file" ] || fail "$file was left behind" ;;
    whole)
      case $writer in
        csv) [ "$(grep -c '^[0-9]' "$file")" = 8 ] || fail "$file does not hold the 8 frames" ;;
        png) [ "$("$probe" size "$file")" = 1280x1024 ] || fail "$file is not a whole picture" ;;
        mp4) [ "$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
          -of csv=p=0 "$file")" = 8 ] || fail "$file does not hold 8 frames" ;;
      esac ;;
  esac
}

if part files; then
flight > camera.dat
# WRITER; SITUATION; TARGET; EXIT; MESSAGE (an extended regular expression); FILE AFTERWARDS
rows=$(cat <<EOF
csv;full device;/dev/full;1;^Error: could not write the benchmark file /dev/full \(No space left on device\)$;
png;full device;/dev/full;1;^Error: could not write the screenshot /dev/full \(No space left on device\)$;
csv;read-only folder;$ro/run.csv;1;^Error: cannot write the benchmark file $ro/run.csv $ro_reason$;none
png;read-only folder;$ro/shot.png;1;^Error: cannot write the screenshot $ro/shot.png $ro_reason$;none
mp4;read-only folder;$ro/flight.mp4;1;^Error: cannot write the video $ro/flight.mp4 $ro_reason$;none
csv;missing folder;gone/run.csv;1;^Error: cannot write the benchmark file gone/run.csv \(No such file or directory\)$;none
csv;written over;over.csv;0;^wrote 8 frames to over.csv$;whole
png;written over;over.png;0;^saved the last frame to over.png$;whole
mp4;written over;over.mp4;0;^recorded 8 frames to over.mp4$;whole
EOF
)

while IFS=';' read -r writer situation target expected message after; do
  [ -n "$writer" ] || continue
  # Every target that may exist holds an earlier run first.
  case $target in /dev/*) ;; *) { echo "an earlier run" >"$target"; } 2>/dev/null ;; esac
  # shellcheck disable=SC2046 # the options are words
  run_demo 300 --windowed --quality low $(command_for "$writer" "$target")
  [ "$exit_status" = "$expected" ] || fail "$writer, $situation: exit $exit_status, expected $expected"
  grep -Eq -- "$message" out.txt || fail "$writer, $situation: no line matching '$message'"
  [ "$expected" = 0 ] || ! grep -Eq "^(saved|wrote|recorded) " out.txt || fail "$writer, $situation: reported saved"
  [ -z "$after" ] || check_file "$writer" "$target" "$after"
  [ -z "$(leftovers)" ] || fail "$writer, $situation: left $(leftovers)"
  echo "$writer, $situation: exit $exit_status, $(grep -E -- "$message" out.txt)"
done <<<"$rows"

# A run that fails after the start keeps the files that were there: a start
# viewpoint the flight lacks ends it with 2 after the window opened.
for writer in csv png mp4; do
  echo "an earlier run" >"kept.$writer"
  # shellcheck disable=SC2046
  run_demo 300 --windowed --quality low $(command_for $writer "kept.$writer") --viewpoint 5
  [ "$exit_status" = 2 ] || fail "$writer: a failed run ended with $exit_status"
  check_file $writer "kept.$writer" kept
done
[ -z "$(leftovers)" ] || fail "a failed run left $(leftovers)"
echo "a run that fails after the start keeps the CSV, the picture and the video that were there"

fi

if part stops; then
# A stop signal in the middle of a benchmark (SIGTERM, SIGINT, SIGHUP): the run
# ends cleanly with the frames so far, their summary and CSV, and the exit
# status of that signal.
printf '0 0 400 0 0 0 0.02\n-190 -40 440 -0.5 -0.6 0 1\n' > camera.dat
for signal in TERM INT HUP; do
  echo "an earlier run" > stopped.csv
  start_demo --windowed --quality low --benchmark stopped.csv --step 0.25
  wait_for_line out.txt "benchmark: frame " 120 || fail "no progress line"
  kill -$signal $pid
  wait_for_exit $pid 60 || fail "the benchmark did not end after SIG$signal"
  pid=
  expected=$((128 + $(kill -l $signal)))
  [ "$exit_status" = $expected ] || fail "SIG$signal: exit $exit_status, expected $expected"
  grep -q "^Stopped by SIG$signal before the flight's end: what was measured so far is kept$" out.txt ||
    fail "SIG$signal: no line saying the run was stopped"
  frames=$(awk '$1 == "frames" { print $2 }' out.txt)
  [ -n "$frames" ] && [ "$frames" -gt 0 ] || fail "SIG$signal: no summary"
  [ "$(grep -c '^[0-9]' stopped.csv)" = "$frames" ] || fail "SIG$signal: the CSV does not hold the $frames frames"
  grep -q "^wrote $frames frames to stopped.csv$" out.txt || fail "SIG$signal: no line saying the CSV was written"
  echo "SIG$signal mid-benchmark: exit $expected, $frames frames in the summary and the CSV"
done

# Standard output closed: the demo's lines go nowhere, never into the CSV.
"$program" --windowed --quality low --benchmark closed.csv --step 0.25 --frames 40 >&- 2>err.txt &
pid=$!
wait_for_exit $pid 300 || fail "the benchmark with standard output closed did not end"
pid=
[ "$(grep -vc '^[0-9]' closed.csv)" = 2 ] || fail "closed standard output: the CSV holds other lines: $(head -5 closed.csv)"
[ "$(grep -c '^[0-9]' closed.csv)" -gt 0 ] || fail "closed standard output: the CSV holds no frame"
echo "standard output closed: the CSV holds its header and frames only"

# Standard output a pipe whose reader has gone (a pager quit early): the demo
# stops as at a stop signal, by its own exit with 141 (not killed by SIGPIPE,
# neither while starting nor at a later line), its CSV written.
echo "an earlier run" > piped.csv
python3 - "$program" <<'PY' || fail "standard output a closed pipe: $(head -c 2000 piped-err.txt)"
import os, resource, subprocess, sys
read_end, write_end = os.pipe()
os.close(read_end)
# A megabyte of messages at most: a demo that says the same thing without end is stopped by SIGXFSZ.
limit = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (1 << 20, 1 << 20))
run = subprocess.run([sys.argv[1], "--windowed", "--quality", "low", "--benchmark", "piped.csv", "--step", "0.25"],
                     stdout=write_end, stderr=open("piped-err.txt", "w"), preexec_fn=limit, timeout=120)
err = open("piped-err.txt").read(1 << 16)
assert run.returncode == 141, f"exit {run.returncode}"
assert "during start-up" not in err and "Stopped by SIGPIPE before the flight's end" in err, err
assert open("piped.csv").readline().startswith("# moatlight benchmark: "), "no CSV"
PY
echo "standard output a closed pipe: the demo stops by its own exit 141, its CSV written"

# A long flight for the runs that are stopped in the middle: 200 frames.
printf '0 0 400 0 0 0 0.02\n-190 -40 440 -0.5 -0.6 0 1\n' > camera.dat

# ffmpeg killed mid-recording: said at once, exit 1, the video that was there
# kept, nothing partial left.
echo "an earlier run" > killed.mp4
start_recording killed.mp4
kill -KILL "$ffmpeg"
wait_for_exit $pid 60 || fail "the demo went on after ffmpeg was killed"
pid=
[ "$exit_status" = 1 ] || fail "ffmpeg killed: exit $exit_status"
grep -Eq "^Error: the recording killed.mp4 stopped at frame [0-9]+ \(ffmpeg was killed \(signal 9\)\); no video is written$" out.txt ||
  fail "ffmpeg killed: no message"
check_file mp4 killed.mp4 kept
[ -z "$(leftovers)" ] || fail "ffmpeg killed: left $(leftovers)"
echo "ffmpeg killed: exit 1, $(grep '^Error: the recording' out.txt)"

# ffmpeg stopped (SIGSTOP): the window still answers, and Escape ends the demo at once.
start_recording stopped.mp4
kill -STOP "$ffmpeg"
sleep 1
press Escape
wait_for_exit $pid 30 || fail "Escape did not end the demo while ffmpeg was stopped"
pid=
[ "$exit_status" = 1 ] || fail "ffmpeg stopped: exit $exit_status"
grep -q "the recording was ended while ffmpeg took nothing); no video is written$" out.txt || fail "ffmpeg stopped: no message"
kill -0 "$ffmpeg" 2>/dev/null && fail "the stopped ffmpeg was left behind"
[ ! -e stopped.mp4 ] && [ -z "$(leftovers)" ] || fail "ffmpeg stopped: a video was left"
echo "ffmpeg stopped: Escape ends the demo, exit 1, $(grep -o 'stopped at frame [0-9]*' out.txt)"

# SIGTERM mid-recording: ffmpeg finishes the frames so far into a playable video.
start_recording interrupted.mp4
sleep 1
kill -TERM $pid
wait_for_exit $pid 60 || fail "the recording did not end after SIGTERM"
pid=
[ "$exit_status" = 143 ] || fail "SIGTERM mid-recording: exit $exit_status"
frames=$(sed -n 's/^recorded \([0-9]*\) frames to interrupted.mp4$/\1/p' out.txt)
[ -n "$frames" ] || fail "SIGTERM mid-recording: no line saying what was recorded"
played=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 interrupted.mp4)
[ "$played" = "$frames" ] || fail "SIGTERM mid-recording: the video holds $played frames, the demo said $frames"
echo "SIGTERM mid-recording: exit 143, a playable video of its $frames frames"

# The window made smaller in the middle of a benchmark and a recording: the
# video keeps its size with the frame scaled into it (not a corner of it), and
# the CSV's header names the new size from the frame it changed at. The flight
# is far longer than the run: it is stopped once a progress line after the
# resize shows frames drawn at the new size, however fast the machine.
printf '0 0 400 0 0 0 0.0004\n0 0 400 0 0 0 1\n' > camera.dat
start_demo --windowed --quality low --record resized.mp4 --benchmark resized.csv --step 0.25
wait_for_line out.txt "benchmark: frame " 120 || fail "no progress line"
xdotool search --sync --pid $pid --name . windowsize %@ 640 480 || fail "could not resize the window"
progress=$(grep -c "benchmark: frame " out.txt)
waited=0
while [ "$(grep -c "benchmark: frame " out.txt)" -le $((progress + 1)) ]; do
  sleep 0.2
  waited=$((waited + 1))
  [ "$waited" -lt $((600 * time_scale)) ] || fail "no progress after the resize"
done
kill -TERM $pid
wait_for_exit $pid 300 || fail "the resized run did not end"
pid=
[ "$exit_status" = 143 ] || fail "the resized run ended with $exit_status"
grep -Eq "^# moatlight benchmark: quality low, 1280x1024 then 640x480 from frame [0-9]+, " resized.csv ||
  fail "the CSV does not name the new size: $(head -1 resized.csv)"
[ "$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 resized.mp4)" = 1280,1024 ] ||
  fail "the video changed its size"
ffmpeg -v error -i resized.mp4 -vf "select=eq(n\,0)" -frames:v 1 first.png
ffmpeg -v error -sseof -0.5 -i resized.mp4 -update 1 -frames:v 1 last.png
first=$("$probe" mean first.png | awk '{ print $1 + $2 + $3 }')
last=$("$probe" mean last.png | awk '{ print $1 + $2 + $3 }')
# The same view before and after: the scaled frame loses only the bars above and below it.
awk -v f="$first" -v l="$last" 'BEGIN { exit !(l > 0.8 * f) }' || fail "the last frame is darker ($last) than the first ($first)"
echo "window resized: $(head -1 resized.csv | cut -d, -f2); the video stays 1280x1024, brightness $first then $last"

fi

if part enter; then
# Enter adds the pose as the last viewpoint of camera.dat and says so, or
# says why not; camera.dat is never left with a part of a line.
enter_in() {  # enter_in FOLDER: the demo in FOLDER, Enter once, then Escape
  : >out.txt  # emptied before the start, as start_demo does
  (cd "$1" && exec "$program" --windowed --quality low --step 0.25) >out.txt 2>&1 &
  pid=$!
  wait_for_line out.txt "Camera speed at" 300 || fail "the demo did not start in $1"
  await_window $pid || fail "the demo in $1 showed no window"
  press Return
  wait_for_line out.txt "viewpoint" 300 || fail "Enter gave no message in $1"
  press Escape
  wait_for_exit $pid 300 || fail "Escape did not end the demo in $1"
  pid=
  [ "$exit_status" = 0 ] || fail "the demo in $1 ended with $exit_status"
}
mkdir enter && ln -s "$data" enter/Data && flight > enter/camera.dat
enter_in enter
grep -q "^Saved viewpoint 3 to camera.dat$" out.txt || fail "Enter: no line saying viewpoint 3 was saved"
[ "$(head -3 enter/camera.dat)" = "$(flight)" ] || fail "Enter changed the viewpoints that were there"
[ "$(wc -l < enter/camera.dat)" = 4 ] && [ "$(tail -1 enter/camera.dat | wc -w)" = 7 ] ||
  fail "Enter did not add one whole line: $(cat enter/camera.dat)"
echo "Enter: $(grep '^Saved viewpoint' out.txt), $(tail -1 enter/camera.dat)"

rm enter/camera.dat && mkdir enter/camera.dat
enter_in enter
grep -q "^Could not save the viewpoint to camera.dat (it is a folder)$" out.txt || fail "Enter into a folder: no message"
echo "Enter with camera.dat a folder: $(grep '^Could not save' out.txt)"

if [ -n "$ro_works" ]; then
  # A plain run from a read-only folder too: it reads everything it needs,
  # and Enter saves into the user's own copy, made from the folder's flight.
  enter_in "$ro"
  copy=$XDG_DATA_HOME/moatlight/camera.dat
  grep -qx "Saved viewpoint 3 to $copy" out.txt || fail "Enter in a read-only folder: not saved into the user's copy"
  [ "$(head -3 "$copy")" = "$(flight)" ] && [ "$(wc -l <"$copy")" = 4 ] || fail "the user's copy: $(cat "$copy")"
  [ "$(cat "$ro/camera.dat")" = "$(flight)" ] || fail "Enter in a read-only folder changed camera.dat"
  rm -r "$XDG_DATA_HOME"
  echo "Enter in a read-only folder: $(grep '^Saved viewpoint' out.txt)"
else
  echo "Enter in a read-only folder: not tried (no folder here is read-only for this user)"
fi

if [ "$(id -u)" = 0 ] && mkdir full && mount -t tmpfs -o size=256k tmpfs full 2>/dev/null; then
  trap 'umount "$work/full" "$work/ro" 2>/dev/null; [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  ln -s "$data" full/Data && flight > full/camera.dat
  dd if=/dev/zero of=full/filler bs=4k 2>/dev/null
  enter_in full
  grep -q "^Could not save the viewpoint to camera.dat (No space left on device)$" out.txt ||
    fail "Enter on a full disk: no message"
  [ "$(cat full/camera.dat)" = "$(flight)" ] || fail "Enter on a full disk changed camera.dat"
  [ -z "$(find full -name '.moatlight-*')" ] || fail "Enter on a full disk left a temporary file"
  echo "Enter on a full disk: $(grep '^Could not save' out.txt)"
else
  echo "Enter on a full disk: not tried (no tmpfs can be mounted here)"
fi

fi

if part names; then
flight > camera.dat
# Checked at the start, never failed at the end: a name longer than the file
# system takes, and a writable file in a folder that takes no new file (the
# writer's temporary file could not be made), are refused before the window
# opens, and the file that was there is kept.
long=$(printf 'n%.0s' $(seq 300))
for writer in csv png mp4; do
  # shellcheck disable=SC2046
  run_demo 120 --windowed --quality low $(command_for $writer "$long.$writer")
  [ "$exit_status" = 1 ] || fail "$writer, name too long: exit $exit_status"
  grep -q "(File name too long)$" out.txt || fail "$writer, name too long: no message"
  ! grep -q "^Camera speed at" out.txt || fail "$writer, name too long: refused only after the start"
done
echo "names too long for the file system: refused before the window opens"
if [ -n "$ro_works" ] && mountpoint -q "$ro"; then
  # A file of another (writable) file system laid over one of the read-only folder.
  for writer in csv png mp4; do
    echo "an earlier run" > "bound.$writer"
    mount --bind "bound.$writer" "$ro/bound.$writer" || continue
    # shellcheck disable=SC2046
    run_demo 120 --windowed --quality low $(command_for $writer "$ro/bound.$writer")
    umount "$ro/bound.$writer"
    [ "$exit_status" = 1 ] || fail "$writer, writable file in a read-only folder: exit $exit_status"
    grep -q "(Read-only file system)$" out.txt || fail "$writer, writable file in a read-only folder: no message"
    ! grep -q "^Camera speed at" out.txt || fail "$writer, writable file in a read-only folder: refused only after the start"
    check_file $writer "bound.$writer" kept
  done
  echo "a writable file in a read-only folder: refused before the window opens, the file kept"
fi

# A video follows the same rules as the other writers: a link is followed (the
# file it names is replaced, the link stays), the permissions of a replaced
# file are kept, a target that is not a regular file is refused at the start,
# and an odd window size is recorded (padded to even sides).
flight > camera.dat
for mode in 644 600; do
  echo "an earlier run" > "real$mode.mp4" && chmod $mode "real$mode.mp4" && ln -sf "real$mode.mp4" "link$mode.mp4"
  run_demo 300 --windowed --quality low --record "link$mode.mp4" --step 0.25
  [ "$exit_status" = 0 ] || fail "record through a link: exit $exit_status"
  [ -L "link$mode.mp4" ] || fail "record through a link: the link was replaced"
  check_file mp4 "real$mode.mp4" whole
  [ "$(stat -c %a "real$mode.mp4")" = $mode ] || fail "record over a $mode file: mode $(stat -c %a "real$mode.mp4")"
done
mkfifo pipe.mp4
run_demo 120 --windowed --quality low --record pipe.mp4 --step 0.25
[ "$exit_status" = 1 ] && grep -q "^Error: cannot write the video pipe.mp4 (not a regular file; a video is written into one)$" out.txt ||
  fail "record into a FIFO: exit $exit_status"
[ -p pipe.mp4 ] || fail "record into a FIFO: the FIFO was replaced"
run_demo 300 --windowed --quality low --size 161x121 --record odd.mp4 --step 0.25
[ "$exit_status" = 0 ] || fail "record at 161x121: exit $exit_status"
[ "$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 odd.mp4)" = 162,122 ] ||
  fail "record at 161x121: the video is not 162x122"
check_file mp4 odd.mp4 whole
[ -z "$(leftovers)" ] || fail "the recordings left $(leftovers)"
echo "video: through a link (modes 644 and 600 kept), a FIFO refused, 161x121 recorded as 162x122"

# A benchmark whose flight could not end within the limit is refused before
# the window opens, with 2.
run_demo 60 --windowed --quality low --benchmark --step 1e-7
[ "$exit_status" = 2 ] && grep -q "^Error: the opening flight of camera.dat would take more than 1000000 frames at a step of 1e-07 s; take a larger --step$" out.txt ||
  fail "--step 1e-7: exit $exit_status"
! grep -q "^Camera speed at" out.txt || fail "--step 1e-7: refused only after the start"
echo "--benchmark --step 1e-7: $(grep '^Error' out.txt)"

fi

if part enter; then
# Enter with a writable camera.dat (the user's copy) in a folder that takes
# no new file: the line is appended in place.
if [ -n "$ro_works" ] && mountpoint -q "$ro" && mkdir -p xdg-ro/moatlight &&
  mount -t tmpfs -o size=256k tmpfs xdg-ro/moatlight; then
  trap 'umount "$work/xdg-ro/moatlight/camera.dat" "$work/xdg-ro/moatlight" "$work/full" "$work/ro" 2>/dev/null
    [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  flight > bound.dat
  touch xdg-ro/moatlight/camera.dat
  mount -o remount,ro xdg-ro/moatlight
  mount --bind bound.dat xdg-ro/moatlight/camera.dat
  XDG_DATA_HOME=$work/xdg-ro enter_in "$ro"
  umount xdg-ro/moatlight/camera.dat xdg-ro/moatlight
  grep -qx "Saved viewpoint 3 to $work/xdg-ro/moatlight/camera.dat" out.txt ||
    fail "Enter in place: no line saying viewpoint 3 was saved"
  [ "$(head -3 bound.dat)" = "$(flight)" ] && [ "$(wc -l < bound.dat)" = 4 ] && [ "$(tail -1 bound.dat | wc -w)" = 7 ] ||
    fail "Enter in place did not add one whole line: $(cat bound.dat)"
  echo "Enter with camera.dat writable in a read-only folder: appended in place, $(tail -1 bound.dat)"
fi

fi

if part names; then
# An ffmpeg that takes every frame and then fails, or dies, at the end: the
# video is not put in place, the one that was there is kept, and the reason is
# ffmpeg's status.
mkdir fake
flight > camera.dat
for ending in "exit 3;ffmpeg failed (exit status 3)" "kill -9 \$\$;ffmpeg was killed (signal 9)"; do
  printf '#!/bin/sh\ncat >/dev/null\necho partial > "$(eval echo \\${$#})"\n%s\n' "${ending%%;*}" > fake/ffmpeg
  chmod +x fake/ffmpeg
  echo "an earlier run" > failed.mp4
  PATH=$work/fake:$PATH run_demo 300 --windowed --quality low --record failed.mp4 --step 0.25
  [ "$exit_status" = 1 ] || fail "ffmpeg ending with '${ending%%;*}': exit $exit_status"
  grep -qF "Error: the video failed.mp4 was not written: ${ending#*;}" out.txt ||
    fail "ffmpeg ending with '${ending%%;*}': no message naming its status"
  ! grep -q "^recorded " out.txt || fail "ffmpeg ending with '${ending%%;*}': reported written"
  check_file mp4 failed.mp4 kept
  [ -z "$(leftovers)" ] || fail "ffmpeg ending with '${ending%%;*}': left $(leftovers)"
  echo "ffmpeg ending with '${ending%%;*}': exit 1, $(grep '^Error: the video' out.txt)"
done
fi
