#!/usr/bin/env bash
# --gl-debug over part of the opening flight, plainly and with every debug view
# and recompilation switched on: the GL reports no error at all. The fifth
# argument picks how much of the flight: "flight" (the deep tier: forty frames a
# second apart) or "sample" (the quick tier: ten frames four seconds apart).
set -u
. "$(dirname "$0")/lib.sh"
in_work_folder

run() {
  run_demo 240 --windowed --gl-debug "$@"
  [ "$exit_status" = 0 ] || fail "'$*' ended with $exit_status"
  grep -qE "^GL debug: 0 errors in [0-9]+ frames" out.txt || fail "'$*': the GL reported errors"
}
# Forty seconds of the flight, over many viewpoints.
if [ "${5:-flight}" = sample ]; then
  run --frames 10 --step 4
else
  run --frames 40 --step 1
fi
run --frames 12 --step 2 --quality low --press F1,F2,F3,F6,F7,F8,F9
echo "no GL error over 40 s of the flight, nor with the debug views, recompilation and low quality"
