#!/usr/bin/env bash
# --record FILE.mp4: every frame of the opening flight goes to ffmpeg; the video
# has one frame per step of the flight at the window's size. Without ffmpeg the
# demo says so before its window opens.
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

run() {
  PATH=${DEMO_PATH:-$PATH} run_demo 300 --windowed --quality low "$@"
}

# Three viewpoints at speed 1 and a step of 0.25 s: 8 frames at 4 per second.
printf '%s\n' '0 0 400 0 0 0 1' '-190 -40 440 -0.5 -0.6 0 1' '55 -112 340 -0.1 0.35 0 1' > camera.dat
run --record flight.mp4 --step 0.25
[ "$exit_status" = 0 ] || fail "--record ended with $exit_status"
grep -q "^recorded 8 frames to flight.mp4$" out.txt || fail "no line saying 8 frames were recorded"
probe=$(ffprobe -v error -count_frames -select_streams v:0 \
  -show_entries stream=nb_read_frames,width,height,r_frame_rate -of csv=p=0 flight.mp4)
[ "$probe" = "1280,1024,4/1,8" ] || fail "ffprobe reads '$probe', expected 1280,1024,4/1,8"
echo "flight.mp4: $probe (width, height, rate, frames)"

# A file that cannot be written: the demo says why before its window opens and ends with 1.
run --record no-such-folder/flight.mp4 --step 0.25
[ "$exit_status" = 1 ] || fail "an unwritable video ended with $exit_status"
grep -q "^Error: cannot write the video no-such-folder/flight.mp4 (No such file or directory)$" out.txt ||
  fail "no message for the unwritable video"
grep -q "glfw window opened" out.txt && fail "the window opened for a video that cannot be written"

# No ffmpeg on the PATH: a clear error before the window opens.
mkdir empty
DEMO_PATH=$work/empty run --record flight.mp4
[ "$exit_status" = 1 ] || fail "without ffmpeg --record ended with $exit_status"
grep -q "^Error: --record needs ffmpeg, which is not installed" out.txt || fail "no message about the missing ffmpeg"
grep -q "glfw window opened" out.txt && fail "the window opened although ffmpeg is missing"
echo "unwritable video and missing ffmpeg: exit 1 with the reason"
