#!/usr/bin/env bash
# A long run: at least FRAMES frames (default 600) with RECOMPILES presses of F1
# (default 50, each recompiling the five effects F1 reloads) while the demo draws, then
# Escape. Prints resident memory and the GL objects alive after the first frames
# and at the end, and fails when the GL objects changed or the heap in use grew
# by more than GROWTH_KB (default 1024). Resident memory is shown too, but not
# judged: the driver's threads keep malloc arenas whose pages come and go. Runs on a private Xvfb screen when there is no display.
# Usage: scripts/long-run.sh [FRAMES] [RECOMPILES] [MOATLIGHT] [DATA_DIR]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tests/e2e/lib.sh"
frames=${1:-600}
recompiles=${2:-50}
program=${3:-$root/build/moatlight}
data=${4:-$(dirname "$program")}
growth_kb=${GROWTH_KB:-1024}
if [ -z "${DISPLAY:-}" ] && [ -z "${LONG_RUN_UNDER_XVFB:-}" ]; then
  LONG_RUN_UNDER_XVFB=1 exec "$root/tests/with-xvfb.sh" "$0" "$frames" "$recompiles" "$program" "$data"
fi
out=$(mktemp)
pid=
trap '[ -n "$pid" ] && kill -9 $pid 2>/dev/null; rm -f "$out"' EXIT
cd "$data"
fail() { echo "long run: $*" >&2; grep -v "^Using technique\|recompiled" "$out" | tail -20 >&2; exit 1; }

# Mesa keeps an index of every program it has compiled (its shader cache), so
# each recompilation would add some tens of kB of the driver's own; without the
# cache what remains is ours. A fixed step keeps the flight going however
# slowly the frames come.
MESA_SHADER_CACHE_DISABLE=${MESA_SHADER_CACHE_DISABLE:-true} "$program" --windowed --quality low --step 0.5 --report-resources >"$out" 2>&1 &
pid=$!
press_f1() {
  # Held long enough for a frame to see it; the press recompiles five effects in
  # the next frame.
  xdotool keydown F1
  sleep 0.3
  xdotool keyup F1
  local waited=0
  while [ "$(grep -c '^Successfully recompiled shader' "$out")" -lt $((5 * $1)) ]; do
    sleep 0.1
    waited=$((waited + 1))
    [ $waited -lt 600 ] || fail "recompilation $1 did not happen"
    kill -0 $pid 2>/dev/null || fail "the demo ended during recompilation $1"
  done
}
# The first hundred frames (fifty seconds of the flight) and the first few
# recompilations warm up: the driver compiles and allocates what each view and
# each new program needs once. From then on nothing may grow.
warmup=$((recompiles < 5 ? recompiles : 5))
wait_for_line "$out" "resources at frame 10:" 300 || fail "no first report"
for ((i = 1; i <= warmup; i++)); do press_f1 $i; done
wait_for_line "$out" "resources at frame 100:" 300 || fail "no report at frame 100"
for ((i = warmup + 1; i <= recompiles; i++)); do press_f1 $i; done
# Then on to the frame count, counted from the warm-up on.
while :; do
  last=$(grep -o "^resources at frame [0-9]*" "$out" | tail -n 1 | awk '{print $4}')
  [ "${last:-0}" -ge $((frames + 100)) ] && break
  kill -0 $pid 2>/dev/null || fail "the demo ended early"
  sleep 0.5
done
xdotool keydown Escape
sleep 0.3
xdotool keyup Escape
wait_for_exit $pid 60 || fail "no exit after Escape"
pid=
[ "$exit_status" = 0 ] || fail "exit $exit_status"

grep "^resources at frame 100:" "$out"
grep "^resources at frame [0-9]*00:" "$out" | tail -n 1
first=$(grep "^resources at frame 100:" "$out")
# Both figures come from the reports taken at the same point of a frame (every
# 100 frames), not from the one after Escape: that one may catch the driver's
# threads mid-allocation on a busy machine (seen once: 24 MB more at the end
# than two frames before).
final=$(grep "^resources at frame [0-9]*00:" "$out" | tail -n 1)
objects() { echo "$1" | sed 's/.* kB, textures/textures/'; }
resident() { echo "$1" | sed 's/.*resident \([0-9]*\) kB.*/\1/'; }
heap() { echo "$1" | sed 's/.*heap \([0-9]*\) kB.*/\1/'; }
grown=$(($(heap "$final") - $(heap "$first")))
resident_grown=$(($(resident "$final") - $(resident "$first")))
drawn=$(echo "$final" | awk '{print $4}' | tr -d :)
echo "$drawn frames, $recompiles presses of F1: the heap in use grew by $grown kB (resident memory by $resident_grown kB)"
[ "$(objects "$first")" = "$(objects "$final")" ] || fail "GL objects changed: $(objects "$first") -> $(objects "$final")"
[ "$grown" -le "$growth_kb" ] || fail "the heap in use grew by $grown kB (more than $growth_kb)"
echo "GL objects unchanged: $(objects "$final")"
