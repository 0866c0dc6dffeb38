#!/usr/bin/env bash
# Renders one reference shot of the demo and compares it with its stored frame:
#   reference_frame.sh PROGRAM DATA CAMERA PROBE COMPARE REFDIR OUTDIR NAME VIEWPOINT FRAMES [KEYS]
# On a difference the frame and an image of the differences land in OUTDIR.
set -u
. "$(dirname "$0")/lib.sh"
compare=$5 refdir=$6 outdir=$7 name=$8 viewpoint=$9 frames=${10}
keys=${11:-}
mkdir -p "$outdir"
in_work_folder
args=(--windowed --step 0.35 --viewpoint "$viewpoint" --frames "$frames" --screenshot "$work/frame.png")
[ -z "$keys" ] || args+=(--press "$keys")
ALSOFT_DRIVERS=null run_demo 240 "${args[@]}"
if [ "$exit_status" != 0 ]; then
  echo "the demo ended with $exit_status:" >&2
  cat out.txt >&2
  exit 1
fi
"$compare" "$work/frame.png" "$refdir/$name.png" "$outdir"
