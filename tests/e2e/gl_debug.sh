#!/usr/bin/env bash
# --gl-debug over part of the opening flight, plainly and with every debug view
# and recompilation switched on: the GL reports no error at all. The fifth
# argument picks how much of the flight: "flight" (the deep tier: forty frames a
# second apart) or "sample" (the quick tier: ten frames four seconds apart).
set -u
. "$(dirname "$0")/lib.sh"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

run() {
  "$program" --windowed --gl-debug "$@" >"$out" 2>&1 &
  local pid=$!
  wait_for_exit $pid 240 || exit 1
  [ "$exit_status" = 0 ] || { echo "'$*' ended with $exit_status" >&2; cat "$out" >&2; exit 1; }
  if ! grep -qE "^GL debug: 0 errors in [0-9]+ frames" "$out"; then
    echo "'$*': the GL reported errors:" >&2
    grep -E "^GL (error|debug)" "$out" >&2
    exit 1
  fi
}
# Forty seconds of the flight, over many viewpoints.
if [ "${5:-flight}" = sample ]; then
  run --frames 10 --step 4
else
  run --frames 40 --step 1
fi
run --frames 12 --step 2 --quality low --press F1,F2,F3,F6,F7,F8,F9
echo "no GL error over 40 s of the flight, nor with the debug views, recompilation and low quality"
