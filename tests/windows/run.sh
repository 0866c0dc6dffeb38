#!/usr/bin/env bash
# The Windows build under Wine, on a private virtual screen and a private
# Wine folder: the unit tests, then the portable folder and the installer as
# a user meets them.
#   tests/windows/run.sh BUILD PORTABLE-FOLDER INSTALLER
# The Linux build (build/) gives the frame comparer and the reference frames'
# tolerance, the same as the Linux reference tests use.
set -euo pipefail
build=$(cd "$1" && pwd) portable=$(cd "$2" && pwd) installer=$(cd "$(dirname "$3")" && pwd)/$(basename "$3")
root=$(cd "$(dirname "$0")/../.." && pwd)
compare=$root/build/tests/frame_compare
if [ -z "${MOATLIGHT_WINE_SCREEN:-}" ]; then
  # A screen taller than the window: Windows keeps a window's frame on the screen.
  MOATLIGHT_WINE_SCREEN=1 exec xvfb-run -a -s "-screen 0 1400x1200x24" bash "$0" "$@"
fi
work=$(mktemp -d /tmp/moatlight-wine-XXXXXX)
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEARCH=win64
# No .NET or HTML prompts; Wine's ALSA driver off (no sound device here).
export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv=d"
started=$SECONDS
wineboot -i >/dev/null 2>&1
appdata=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
pass() { echo "ok: $*"; }

expect_in_order() {  # FILE LINE...
  local file=$1 last=0 line number
  shift
  for line in "$@"; do
    number=$(grep -nxF -- "$line" "$file" | head -n 1 | cut -d: -f1)
    [ -n "$number" ] && [ "$number" -gt "$last" ] || return 1
    last=$number
  done
}

# Runs the demo at most LIMIT seconds: exit_status, out.txt and err.txt in the working folder.
run_demo() {  # LIMIT PROGRAM ARGS...
  local limit=$1
  shift
  exit_status=0
  timeout "$limit" wine "$@" >out.txt 2>err.txt || exit_status=$?
  tr -d '\r' <out.txt >out.unix && mv out.unix out.txt
  tr -d '\r' <err.txt >err.unix && mv err.unix err.txt
}

# Waits (bounded) for the demo's window and gives it the keyboard.
await_window() {
  window=$(timeout 120 xdotool search --sync --onlyvisible --class moatlight.exe | head -n 1)
  [ -n "$window" ] && xdotool windowfocus --sync "$window"
}

# Waits at most two minutes for a demo told to end; one that has not is killed (and fails its check).
end_demo() {  # PID
  local deadline=$((SECONDS + 120))
  while kill -0 "$1" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

wait_for_line() {  # FILE TEXT LIMIT
  local deadline=$((SECONDS + $3))
  until grep -qF -- "$2" "$1" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || return 1
    sleep 0.2
  done
}

# The portable folder, as unpacked from the zip.
copy=$work/portable
cp -r "$portable" "$copy"
cd "$copy"

# The unit tests, in the portable folder (the GL tests read its Data).
for test in "$build"/*_tests.exe; do
  if timeout 300 wine "$test" --gtest_brief=1 >"$work/unit.txt" 2>&1; then
    pass "$(basename "$test") ($(grep -o '[0-9]* tests\? from' "$work/unit.txt" | tail -1 | cut -d' ' -f1) tests)"
  else
    fail "$(basename "$test")"
    cat "$work/unit.txt" >&2
  fi
done
run_demo 300 moatlight.exe --windowed --frames 3
[ "$exit_status" = 0 ] && expect_in_order out.txt "initialized glfw..." "glfw window opened..." "initialized glew..." \
  "Using technique Lit." "Using technique Bloom." "Camera speed at 150" &&
  pass "--frames 3: the start-up lines in order, exit 0" || fail "--frames 3 ended with $exit_status: $(cat out.txt err.txt)"

# Every reference frame, within the Linux tests' tolerance.
while read -r name viewpoint frames keys; do
  [[ -z $name || $name == \#* ]] && continue
  args=(--windowed --step 0.35 --viewpoint "$viewpoint" --frames "$frames" --screenshot "$work/$name.png")
  [ -z "${keys:-}" ] || args+=(--press "$keys")
  run_demo 300 moatlight.exe "${args[@]}"
  if [ "$exit_status" = 0 ] && "$compare" "$work/$name.png" "$root/tests/reference/$name.png" "$work/differences" \
      >"$work/compare.txt"; then
    pass "reference frame $(cat "$work/compare.txt")"
  else
    fail "reference frame $name (exit $exit_status): $(cat "$work/compare.txt" 2>/dev/null)"
  fi
done <"$root/tests/reference/shots.txt"

# The benchmark's CSV, summary and JSON over a flight of three viewpoints.
cp camera.dat camera.dat.flight
printf '%s\n' '0 0 400 0 0 0 1' '-190 -40 440 -0.5 -0.6 0 1' '55 -112 340 -0.1 0.35 0 1' >camera.dat
run_demo 300 moatlight.exe --windowed --size 640x480 --quality low --benchmark run.csv --benchmark-json run.json \
  --flight camera.dat --step 0.25
rows=$(tr -d '\r' <run.csv 2>/dev/null | awk -F, 'NR > 2 && NF == 9 { n++ } END { print n + 0 }')
[ "$exit_status" = 0 ] && grep -q "^  frames        8$" out.txt && [ "$rows" = 8 ] &&
  [ "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["frames"])' run.json)" = 8 ] &&
  pass "--benchmark: 8 frames in the summary, 8 CSV rows and the JSON" ||
  fail "--benchmark ended with $exit_status, $rows rows: $(cat out.txt)"

# --record: frames through a pipe to ffmpeg.exe on the PATH (a stand-in that
# counts what it gets: Debian has no Windows ffmpeg), the file put in place
# when it finished; without one on the PATH, refused before the window opens.
WINEPATH='C:\nowhere' run_demo 120 moatlight.exe --windowed --size 640x480 --quality low --record flight.mp4
[ "$exit_status" = 1 ] && grep -q "^Error: --record needs ffmpeg, which is not installed (put ffmpeg.exe in a folder on the PATH)$" err.txt &&
  pass "--record without ffmpeg.exe: refused, exit 1" || fail "--record without ffmpeg.exe: exit $exit_status: $(cat err.txt)"
mkdir -p "$work/tools"
cp "$build/stand-in/ffmpeg.exe" "$work/tools/"
WINEPATH=$(winepath -w "$work/tools") run_demo 300 moatlight.exe --windowed --size 640x480 --quality low \
  --record flight.mp4 --step 0.25
[ "$exit_status" = 0 ] && grep -q "^recorded 8 frames to flight.mp4$" out.txt &&
  [ "$(tr -d '\r' <flight.mp4)" = "rgba 640x480 $((8 * 640 * 480 * 4))" ] && [ -z "$(ls -A . | grep '^\.moatlight-')" ] &&
  pass "--record: 8 whole frames through the pipe, the video put in place" ||
  fail "--record: exit $exit_status: $(cat out.txt err.txt flight.mp4 2>/dev/null)"
mv camera.dat.flight camera.dat

# Offscreen needs a GL without a window, which Windows' has not: one clear line.
run_demo 120 moatlight.exe --offscreen --frames 1
# 999, which Wine hands to the shell as 999 mod 256.
[ "$exit_status" = 231 ] &&
  grep -q "^Error: --offscreen could not make its GL context: this build draws only into a window" err.txt &&
  pass "--offscreen: refused with its reason, exit 999 (231 here)" || fail "--offscreen: exit $exit_status: $(cat err.txt)"

# A stop request (Ctrl+C: Wine turns SIGINT into the console's event) in the
# middle of a benchmark keeps the rows measured so far. Wine starts the
# console's handler thread from inside its SIGINT handler, which now and then
# deadlocks the interrupted thread in Wine itself (it waits on a lock, idle,
# for good): a run that has not ended two minutes after the signal is killed
# and the stop tried once more with a new run, so that a hang never holds the
# suite and a demo that ignores the stop still fails.
stop_mid_benchmark() {
  : >out.txt
  : >err.txt
  rm -f stopped.csv
  wine moatlight.exe --windowed --size 640x480 --quality low --benchmark stopped.csv >out.txt 2>err.txt &
  demo=$!
  if wait_for_line err.txt "benchmark: frame" 300; then
    kill -INT "$demo"
  fi
  local deadline=$((SECONDS + 120))
  while kill -0 "$demo" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
  if kill -0 "$demo" 2>/dev/null; then
    end_demo "$demo"
    return 2
  fi
  exit_status=0
  wait "$demo" || exit_status=$?
  rows=$(tr -d '\r' <stopped.csv 2>/dev/null | awk -F, 'NR > 2 && NF == 9 { n++ } END { print n + 0 }')
}
stop_mid_benchmark || { echo "note: the stopped run did not end within 2 minutes of SIGINT; once more"; stop_mid_benchmark; } ||
  exit_status="no end within 2 minutes of SIGINT, twice" rows=0
[ "$exit_status" = 130 ] && grep -q "Stopped by SIGINT before the flight's end" err.txt && [ "$rows" -gt 0 ] &&
  grep -q "wrote $rows frames to stopped.csv" out.txt &&
  pass "a stop mid-benchmark: exit 130, $rows rows kept" || fail "a stop mid-benchmark: exit $exit_status, $rows rows"

# F12 and Enter through the window: the picture and the viewpoint land in the
# portable folder, which is the user's own.
lines_before=$(wc -l <camera.dat)
: >out.txt
wine moatlight.exe --windowed --size 640x480 --quality low >out.txt 2>err.txt &
demo=$!
if wait_for_line out.txt "Camera speed at" 300 && await_window; then
  xdotool key --window "$window" F12
  wait_for_line out.txt "saved screenshot" 60 || true
  xdotool key --window "$window" Return
  wait_for_line out.txt "Saved viewpoint" 60 || true
  xdotool key --window "$window" Escape
fi
end_demo "$demo"
shots=$(ls screenshots/moatlight-*.png 2>/dev/null | wc -l)
[ "$shots" = 1 ] && [ "$(wc -l <camera.dat)" = $((lines_before + 1)) ] &&
  pass "F12 saved $(ls screenshots), Enter added line $((lines_before + 1)) to camera.dat" ||
  fail "F12 and Enter: $shots pictures, camera.dat has $(wc -l <camera.dat) lines: $(cat out.txt)"

# moatlight-modelinfo reads the dancer through the loader (its trial import a
# child process) as it does on Linux.
run_demo 120 moatlight-modelinfo.exe Data/Models/Characters/Dwarf.x --scale 0.2 --root 1
[ "$exit_status" = 0 ] && grep -qxF "meshes: 8" out.txt && grep -qxF "bones: 20" out.txt &&
  pass "moatlight-modelinfo: the dwarf's 8 meshes and 20 bones" || fail "moatlight-modelinfo: exit $exit_status: $(cat out.txt err.txt)"

# A folder whose name is not ASCII (a user's name, say), the demo started from
# elsewhere: it finds its data beside itself and writes where it was started.
named=$work/Jörg
cp -r "$copy" "$named"
mkdir -p "$work/started"
cd "$work/started"
run_demo 300 "$named/moatlight.exe" --windowed --frames 3 --screenshot shot.png
[ "$exit_status" = 0 ] && grep -q "^Reading the demo's data from .*Jörg$" out.txt && [ -s shot.png ] &&
  pass "from a folder named Jörg: its data found, the picture written where it was started" ||
  fail "from a folder named Jörg: exit $exit_status: $(cat out.txt err.txt)"
cd "$copy"

# Without its Data folder: one line that says where it looked, and exit 2.
mkdir "$work/alone"
cp moatlight.exe OpenAL32.dll libalut.dll "$work/alone/"
cd "$work/alone"
run_demo 120 moatlight.exe --frames 3
[ "$exit_status" = 2 ] && [ "$(grep -c . err.txt)" = 1 ] && grep -q "^Error: no Data folder in " err.txt &&
  pass "no Data folder: one line, exit 2" || fail "no Data folder: exit $exit_status: $(cat err.txt)"

# The installer, silent; the installed demo run from an empty folder; the
# user's files in %APPDATA%; the uninstaller removes everything else.
installed=$(winepath -u 'C:\Program Files\moatlight')
timeout 300 wine "$installer" /S >/dev/null 2>&1 || true
[ -f "$installed/moatlight.exe" ] && [ -f "$installed/Data/CG/watershader.glfx" ] &&
  pass "the installer put the demo and its Data in C:\\Program Files\\moatlight" || fail "the installer installed nothing"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
run_demo 300 "$installed/moatlight.exe" --windowed --frames 3
[ "$exit_status" = 0 ] && pass "the installed demo runs from an empty folder" ||
  fail "the installed demo ended with $exit_status: $(cat err.txt)"
: >out.txt
wine "$installed/moatlight.exe" --windowed --size 640x480 --quality low >out.txt 2>err.txt &
demo=$!
if wait_for_line out.txt "Camera speed at" 300 && await_window; then
  xdotool key --window "$window" Return
  wait_for_line out.txt "Saved viewpoint" 60 || true
  xdotool key --window "$window" Escape
fi
end_demo "$demo"
[ -f "$appdata/moatlight/camera.dat" ] && [ "$(wc -l <"$installed/camera.dat")" = "$lines_before" ] &&
  pass "Enter in the installed demo saved into %APPDATA%\\moatlight\\camera.dat" ||
  fail "Enter in the installed demo: $(cat out.txt err.txt)"
# The uninstaller copies itself away and returns at once: wait for the folder to go.
timeout 120 wine "$installed/uninstall.exe" /S >/dev/null 2>&1 || true
deadline=$((SECONDS + 120))
while [ -e "$installed" ] && [ $SECONDS -lt $deadline ]; do sleep 0.5; done
[ ! -e "$installed" ] && [ -f "$appdata/moatlight/camera.dat" ] &&
  pass "the uninstaller removed the installed folder and kept the user's camera.dat" ||
  fail "after the uninstaller: $(ls -R "$installed" 2>&1 | head -5)"

echo "Wine tests: $((SECONDS - started)) s, $failures failed"
[ "$failures" = 0 ]
