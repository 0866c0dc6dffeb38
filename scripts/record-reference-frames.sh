#!/usr/bin/env bash
# Records the reference frames again after a deliberate change of the picture:
# renders every shot of tests/reference/shots.txt and stores it at half size in
# tests/reference/NAME.png. Look at them before committing.
#   bash scripts/record-reference-frames.sh [NAME ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/build.sh" >/dev/null
cd "$root/build"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$root/build/Data" "$work/Data"
cp "$root/build/camera.dat" "$work/camera.dat"
grep -E '^[a-z]' "$root/tests/reference/shots.txt" | while read -r name viewpoint frames keys; do
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  args=(--windowed --step 0.35 --viewpoint "$viewpoint" --frames "$frames" --screenshot "$work/frame.png")
  [ -z "${keys:-}" ] || args+=(--press "$keys")
  (cd "$work" && ALSOFT_DRIVERS=null "$root/tests/with-xvfb.sh" "$root/build/moatlight" "${args[@]}" >"$work/out.txt" 2>&1) ||
    { cat "$work/out.txt" >&2; exit 1; }
  "$root/build/tests/frame_compare" --shrink "$work/frame.png" "$root/tests/reference/$name.png"
  echo "recorded tests/reference/$name.png"
done
