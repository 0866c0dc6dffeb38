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

# in_work_folder [editable-effects]: makes a fresh temporary folder the current
# one, with Data linked and camera.dat copied; it goes, and a demo still
# running as $pid is killed, when the script ends. With editable-effects the
# effects are a copy the script may change.
in_work_folder() {
  work=$(mktemp -d)
  trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
  if [ "${1:-}" = editable-effects ]; then
    mkdir "$work/Data"
    local entry
    for entry in "$data"/*; do
      [ "$(basename "$entry")" = CG ] || ln -s "$entry" "$work/Data/"
    done
    cp -rL "$data/CG" "$work/Data/CG"
  else
    ln -s "$data" "$work/Data"
  fi
  cp "$camera" "$work/camera.dat"
  cd "$work" || exit 1
}

# fail MESSAGE: the message and what the demo printed, then the test fails.
fail() {
  echo "$*" >&2
  cat out.txt err.txt 2>/dev/null >&2
  exit 1
}

# run_demo SECONDS ARGS...: runs the demo in the current folder with its output
# in out.txt (standard error in err.txt when SPLIT_OUTPUT is set) and sets
# exit_status; a demo still running after SECONDS fails the test.
run_demo() {
  local seconds=$1
  shift
  if [ -n "${SPLIT_OUTPUT:-}" ]; then
    "$program" "$@" >out.txt 2>err.txt &
  else
    "$program" "$@" >out.txt 2>&1 &
  fi
  pid=$!
  wait_for_exit "$pid" "$seconds" || fail "'$*' did not end within $((seconds * time_scale)) s"
  pid=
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
