#!/usr/bin/env bash
# Renders one reference shot of the demo and compares it with its stored frame:
#   reference_frame.sh PROGRAM DATA CAMERA COMPARE REFDIR OUTDIR NAME VIEWPOINT FRAMES [KEYS]
# On a difference the frame and an image of the differences land in OUTDIR.
set -u
. "$(dirname "$0")/lib.sh"
program=$1 data=$2 camera=$3 compare=$4 refdir=$5 outdir=$6 name=$7 viewpoint=$8 frames=$9
keys=${10:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$data" "$work/Data"
cp "$camera" "$work/camera.dat"
mkdir -p "$outdir"
cd "$work"
args=(--windowed --step 0.35 --viewpoint "$viewpoint" --frames "$frames" --screenshot "$work/frame.png")
[ -z "$keys" ] || args+=(--press "$keys")
ALSOFT_DRIVERS=null "$program" "${args[@]}" >out.txt 2>&1 &
pid=$!
wait_for_exit $pid 240 || exit 1
if [ "$exit_status" != 0 ]; then
  echo "the demo ended with $exit_status:" >&2
  cat out.txt >&2
  exit 1
fi
"$compare" "$work/frame.png" "$refdir/$name.png" "$outdir"
