#!/usr/bin/env bash
# Cross-builds moatlight for 64-bit Windows and makes what a Windows user
# downloads: a portable zip and an installer, in build-windows/.
#   bash scripts/build-windows.sh [--test]
# Installs the MinGW-w64 toolchain, Wine and NSIS from Debian's packages,
# fetches the libraries' sources from Debian's archive (each checked against
# the checksum Debian publishes), builds them into a prefix kept for the next
# run (keyed by their versions and the way they are built), then the demo,
# moatlight-modelinfo and the tests, with warnings as errors. The Data it
# ships is the one the Linux build generates (the generator's output is the
# same bytes on every run). --test then runs the Windows tests under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
out=$root/build-windows
jobs=$(nproc)
archive=${MOATLIGHT_DEBIAN_ARCHIVE:-http://deb.debian.org/debian/pool}
run_tests=false
[ "${1:-}" = --test ] && run_tests=true

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 nsis zip curl
          ca-certificates libstb-dev libutfcpp-dev libglm-dev nlohmann-json3-dev cmake make patch xvfb xauth)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=()
  [ "$(id -u)" = 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Linux build makes Data and the flight (and, for the tests, the frame comparer).
if $run_tests; then
  bash scripts/build.sh
else
  bash scripts/build.sh --demo
fi

started=$SECONDS
key=$( (cat scripts/windows/sources.txt scripts/windows/dependencies.sh cmake/mingw-w64.cmake \
        cmake/stb_implementations.c; x86_64-w64-mingw32-g++-posix --version | head -1) | sha256sum | cut -c1-12)
prefix=$out/libraries-$key
if [ ! -f "$prefix/.complete" ]; then
  rm -rf "$out"/libraries-* "$out/sources" "$out/work"
  mkdir -p "$out/downloads" "$out/sources" "$out/work"
  sources=$out/sources work=$out/work
  # shellcheck source=windows/dependencies.sh
  . scripts/windows/dependencies.sh
  names=()
  while read -r name version path sha; do
    [[ -z $name || $name == \#* ]] && continue
    file=$out/downloads/$(basename "$path")
    if ! echo "$sha  $file" | sha256sum -c --status 2>/dev/null; then
      curl -fsSL --retry 3 -o "$file.part" "$archive/$path"
      if ! echo "$sha  $file.part" | sha256sum -c --status; then
        echo "Error: $archive/$path is not the file Debian published (checksum differs)" >&2
        exit 1
      fi
      mv "$file.part" "$file"
    fi
    mkdir -p "$sources/$name"
    tar -xf "$file" -C "$sources/$name" --strip-components=1
    names+=("$name")
    echo "library $name $version"
  done <scripts/windows/sources.txt
  build_headers
  for name in "${names[@]}"; do
    "build_$name"
  done
  # Every library's licence, to ship beside the programs.
  mkdir -p "$prefix/licences"
  for licence in glfw3/LICENSE.md glew/LICENSE.txt openal-soft/COPYING freealut/COPYING zlib/LICENSE \
                 assimp/LICENSE imgui/LICENSE.txt; do
    cp "$sources/$licence" "$prefix/licences/${licence%%/*}.txt"
  done
  cp /usr/share/doc/libstb-dev/copyright "$prefix/licences/stb.txt"
  touch "$prefix/.complete"
  echo "the libraries took $((SECONDS - started)) s"
else
  echo "the libraries of $prefix are reused"
fi

build=$out/build
export MOATLIGHT_WINDOWS_PREFIX=$prefix
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DMOATLIGHT_WERROR=ON -DMOATLIGHT_WINDOWS_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j"$jobs"

version=$(sed -n 's/^project(moatlight VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=moatlight-$version-win64
stage=$out/$name
rm -rf "$stage" "$out/$name.zip" "$out/$name-setup.exe"
mkdir -p "$stage/licences"
cp "$build/moatlight.exe" "$build/moatlight-modelinfo.exe" "$prefix/bin/OpenAL32.dll" "$prefix/lib/libalut.dll" \
   "$stage/"
cp -rL build/Data "$stage/Data"
rm -f "$stage/Data/.generated"
cp build/camera.dat.generated "$stage/camera.dat"
cp build/camera.dat.generated "$stage/camera.dat.generated"  # the flight a benchmark flies
cp README.md "$stage/README.md"
cp LICENSE "$stage/LICENSE.txt"
cp "$prefix"/licences/* "$stage/licences/"
(cd "$out" && zip -qr "$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out/$name-setup.exe" scripts/windows/installer.nsi
echo "made $out/$name.zip ($(du -k "$out/$name.zip" | cut -f1) kB) and $out/$name-setup.exe" \
     "($(du -k "$out/$name-setup.exe" | cut -f1) kB) in $((SECONDS - started)) s"

if $run_tests; then
  bash tests/windows/run.sh "$build" "$stage" "$out/$name-setup.exe"
fi
