# Helpers shared by the end-to-end scripts: their arguments, a working folder,
# start the demo, wait for its lines. Every script is called as
#   SCRIPT PROGRAM DATA CAMERA PROBE [MORE...]
# (tests/CMakeLists.txt: moatlight_e2e_test): the program under test, the
# generated Data folder, the generated camera.dat and the screen probe.
program=${1:-}
data=${2:-}
camera=${3:-}
probe=${4:-}
work=
pid=

# links_with_copy SOURCE TARGET PATH: TARGET a folder of links to SOURCE's
# entries, except that the folders on PATH's way are made again the same way
# and PATH itself is a copy; a second call for another PATH keeps the first.
links_with_copy() {
  local source=$1 target=$2 path=$3
  local first=${path%%/*} rest= entry name
  [ "$first" = "$path" ] || rest=${path#*/}
  mkdir -p "$target"
  for entry in "$source"/*; do
    name=${entry##*/}
    if [ "$name" != "$first" ]; then
      [ -e "$target/$name" ] || [ -L "$target/$name" ] || ln -s "$entry" "$target/$name"
    elif [ -n "$rest" ]; then
      [ -L "$target/$name" ] && rm "$target/$name"
      links_with_copy "$entry" "$target/$name" "$rest"
    else
      rm -rf "${target:?}/$name"
      cp -rL "$entry" "$target/$name"
    fi
  done
}

# data_with_copy DIR PATH...: DIR/Data as links to the generated Data, with
# each PATH inside it (CG, Models/castle/stone_height.tga, ...) a copy the
# script may change or remove.
data_with_copy() {
  local dir=$1 path
  shift
  for path in "$@"; do links_with_copy "$data" "$dir/Data" "$path"; done
}

# in_work_folder [editable-effects]: makes a fresh temporary folder the current
# one, with Data linked and camera.dat copied; it goes, and a demo still
# running as $pid is killed, when the script ends (KEEP_WORK=1 keeps the folder
# and names it, to look at what a failed test saw). With editable-effects the
# effects are a copy the script may change.
in_work_folder() {
  work=$(mktemp -d)
  if [ -n "${KEEP_WORK:-}" ]; then
    trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; echo "the work folder: $work" >&2' EXIT
  else
    trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  fi
  if [ "${1:-}" = editable-effects ]; then
    data_with_copy "$work" CG
  else
    ln -s "$data" "$work/Data"
  fi
  cp "$camera" "$work/camera.dat"
  # What a demo saves into the user's own folders stays in the test's folder,
  # never in the home of whoever runs the tests.
  export XDG_DATA_HOME=$work/user-data XDG_CACHE_HOME=$work/user-cache
  cd "$work" || exit 1
}

# fail MESSAGE: the message and what the demo printed (the files named in
# fail_shows, out.txt and err.txt unless a script says otherwise), then the
# test fails.
fail_shows="out.txt err.txt"
fail() {
  echo "$*" >&2
  local file
  for file in $fail_shows; do
    [ -s "$file" ] && { echo "--- $file:" >&2; cat "$file" >&2; }
  done
  exit 1
}

# start_demo ARGS...: the demo in the background in the current folder, its
# output in out.txt (standard error in err.txt when SPLIT_OUTPUT is set), its
# pid in pid; a demo still running when the script ends is killed. The files
# are emptied here, before the start: the shell opens them only in the child,
# and a wait for a line must never find it in an earlier run's output (a
# signal sent then would reach the child before it is the demo).
start_demo() {
  : >out.txt
  [ -z "${SPLIT_OUTPUT:-}" ] || : >err.txt
  if [ -n "${SPLIT_OUTPUT:-}" ]; then
    "$program" "$@" >out.txt 2>err.txt &
  else
    "$program" "$@" >out.txt 2>&1 &
  fi
  pid=$!
}

# run_demo SECONDS ARGS...: runs the demo as start_demo does and sets
# exit_status; a demo still running after SECONDS fails the test.
run_demo() {
  local seconds=$1
  shift
  start_demo "$@"
  wait_for_exit "$pid" "$seconds" || fail "'$*' did not end within $((seconds * time_scale)) s"
  pid=
}

# shot FILE ARGS...: one windowed run of the demo that saves its last frame
# as FILE (ARGS give the frames); a failed run fails the test.
shot() {
  local file=$1
  shift
  "$program" --windowed "$@" --screenshot "$file" >out.txt 2>&1 || fail "the run for $file ($*) failed"
}

# await_window PID: waits until the demo's window shows and gives it the
# focus: a key sent before the window is mapped goes nowhere (the start-up
# lines come before it on a busy machine).
await_window() {
  local window
  window=$(timeout $((120 * time_scale)) xdotool search --sync --onlyvisible --pid "$1" 2>/dev/null | head -1)
  [ -n "$window" ] || return 1
  xdotool windowfocus --sync "$window" 2>/dev/null || true
}

# press KEY...: each key held long enough for a frame to see it (the demo's
# window is the only one on its server, and has the focus).
press() {
  local key
  for key in "$@"; do
    xdotool keydown "$key"
    sleep 0.3
    xdotool keyup "$key"
  done
}

# Waits only bound a hang; a slow build (the sanitizers make every frame several
# times slower) stretches them by TEST_TIME_SCALE.
time_scale=${TEST_TIME_SCALE:-1}

# wait_for_line FILE TEXT SECONDS: succeeds once FILE holds TEXT.
wait_for_line() {
  local file=$1 text=$2 seconds=$(($3 * time_scale)) waited=0
  while ! grep -qF -- "$text" "$file" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    if [ "$waited" -ge $((seconds * 5)) ]; then
      echo "timed out waiting for '$text'; output so far:" >&2
      cat "$file" >&2
      return 1
    fi
  done
}

# wait_for_handler PID SIGNAL SECONDS: succeeds once PID catches SIGNAL. A
# script's background command starts with SIGINT ignored; until the demo puts
# its own handler in place, a signal sent to it would be lost or kill it early.
wait_for_handler() {
  local pid=$1 bit=$(($(kill -l "$2") - 1)) seconds=$(($3 * time_scale)) waited=0 caught
  while :; do
    caught=$(awk '$1 == "SigCgt:" { print $2 }' /proc/"$pid"/status 2>/dev/null)
    [ -n "$caught" ] && (((16#$caught >> bit) & 1)) && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.01
    waited=$((waited + 1))
    [ "$waited" -lt $((seconds * 100)) ] || return 1
  done
}

# describe_hang PID: where each thread of a process that did not end waits,
# so that a hang seen once on a busy machine can be told from slowness.
describe_hang() {
  local task
  for task in /proc/"$1"/task/*; do
    [ -r "$task/stat" ] || continue
    echo "  thread ${task##*/}: $(cut -d' ' -f2-3 "$task/stat"), waits in $(cat "$task/wchan" 2>/dev/null)"
  done
  if command -v gdb >/dev/null; then
    timeout 60 gdb -batch -p "$1" -ex 'thread apply all bt 12' 2>/dev/null | grep '^#\|^Thread'
  fi
}

# wait_for_exit PID SECONDS: sets exit_status, or fails when the process hangs.
# Must run in the shell that started PID (not in a command substitution).
wait_for_exit() {
  local pid=$1 seconds=$(($2 * time_scale)) waited=0
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
    waited=$((waited + 1))
    if [ "$waited" -ge $((seconds * 5)) ]; then
      echo "process $pid did not end in ${seconds}s" >&2
      describe_hang "$pid" >&2
      kill -9 "$pid" 2>/dev/null
      return 1
    fi
  done
  wait "$pid"
  exit_status=$?
}

# expect_in_order FILE LINE...: every line appears, each after the one before.
expect_in_order() {
  local file=$1
  shift
  local last=0 line number
  for line in "$@"; do
    number=$(grep -nxF -- "$line" "$file" | head -n 1 | cut -d: -f1)
    if [ -z "$number" ]; then
      echo "missing line '$line' in:" >&2
      cat "$file" >&2
      return 1
    fi
    if [ "$number" -le "$last" ]; then
      echo "line '$line' is out of order in:" >&2
      cat "$file" >&2
      return 1
    fi
    last=$number
  done
}

# start_recording FILE: the demo recording the flight into FILE at the low
# preset, under way once ffmpeg runs and its temporary file holds frames;
# the demo's pid in $pid, ffmpeg's in $ffmpeg.
start_recording() {
  "$program" --windowed --quality low --record "$1" --step 0.25 >out.txt 2>&1 &
  pid=$!
  ffmpeg=
  for _ in $(seq 1 $((300 * time_scale))); do
    ffmpeg=$(pgrep -P "$pid" -x ffmpeg)
    [ -n "$ffmpeg" ] && [ -n "$(find . -maxdepth 1 -name '.moatlight-*.mp4' -size +0)" ] && return
    sleep 0.2
  done
  fail "the recording of $1 did not start"
}
