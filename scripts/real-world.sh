#!/usr/bin/env bash
# Our readers over real files that nobody here wrote, from Debian packages
# fetched with apt-get download into a temporary folder (nothing is installed):
#   gdk-pixbuf-tests   TGA images with reference PNGs, and broken images
#   assimp-testmodels  OBJ, DirectX and COLLADA models
#   alsa-utils         WAV files
# Every file must be read or refused without a crash; decoded TGA images must
# match their reference PNGs. Run it with the sanitizer build to catch what a
# crash would not show: scripts/real-world.sh build-fuzz.
# Usage: scripts/real-world.sh [BUILD_DIR]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
if [ -z "${DISPLAY:-}" ] && [ -z "${REAL_WORLD_UNDER_XVFB:-}" ]; then
  REAL_WORLD_UNDER_XVFB=1 exec "$root/tests/with-xvfb.sh" "$0" "$build"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
for package in gdk-pixbuf-tests assimp-testmodels alsa-utils; do
  apt-get download "$package" >/dev/null 2>&1 || { echo "real-world: cannot download $package" >&2; exit 1; }
done
for deb in *.deb; do dpkg -x "$deb" files; done

status=0
# A crash ends the reader with a signal; the sanitizers' own reports end it with 1.
check() {
  local what=$1 code=$2
  if [ "$code" -gt 128 ] || { [ "$code" != 0 ] && [ "$what" != tga ]; }; then
    echo "real-world: the $what reader failed with $code" >&2
    status=1
  fi
}
images=files/usr/libexec/installed-tests/gdk-pixbuf/test-images
find "$images" -name "*.tga" | sort >tga.list
xargs "$build/tests/read_files" tga <tga.list >tga.out 2>&1
code=$?
check tga $code
refused=$(grep -c ": refused" tga.out)
matched=$(grep -c "reference matches" tga.out)
differs=$(grep -c "reference DIFFERS" tga.out)
echo "TGA: $(wc -l <tga.list) files, $matched match their reference PNG, $differs differ, $refused refused"
grep "DIFFERS" tga.out >&2 && status=1
[ "$code" -le 1 ] || status=1

find files -iname "*.obj" | sort >obj.list
xargs "$build/tests/read_files" obj <obj.list >obj.out 2>obj.err
check obj $?
echo "OBJ: $(wc -l <obj.list) files, $(grep -c "triangles" obj.out) read, $(grep -c "left out" obj.err) warnings of faces left out"

find files -iname "*.wav" | sort >wav.list
ALSOFT_DRIVERS=null xargs "$build/tests/read_files" wav <wav.list >wav.out 2>&1
check wav $?
echo "WAV: $(wc -l <wav.list) files, $(grep -c " Hz" wav.out) read, $(grep -c ": refused" wav.out) refused"

# Models through the demo's own loader, each with a time limit.
read=0 refused=0 crashed=0
while read -r model; do
  timeout -k 5 120 "$build/moatlight-modelinfo" "$model" >model.out 2>&1
  code=$?
  if [ $code = 0 ]; then read=$((read + 1)); elif [ $code = 1 ]; then refused=$((refused + 1)); else
    crashed=$((crashed + 1))
    echo "real-world: $model ended the model reader with $code" >&2
    tail -n 20 model.out >&2
    status=1
  fi
done < <(find files/usr/share/assimp/models -type f \( -iname "*.x" -o -iname "*.dae" \) | sort)
echo "Models (.x, .dae): $read read, $refused refused by the loader, $crashed crashed or hung"
exit $status
