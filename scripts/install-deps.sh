#!/usr/bin/env bash
# Installs every Debian 12 package the build, the demo and the tests need;
# with --run only those the demo and its build need (scripts/run.sh).
# Idempotent: packages already present are left alone and apt is not asked again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libglfw3-dev libglew-dev libglu1-mesa-dev libgl1-mesa-dri libgl-dev
  libegl-dev  # --offscreen: a GL context without a display
  libassimp-dev
  libopenal-dev libalut-dev
  libstb-dev
  nlohmann-json3-dev  # the benchmark's JSON summary
  libimgui-dev  # the control panel (Tab); its GLFW and OpenGL 3 back ends are built from its sources
  xvfb xauth x11-utils libx11-dev
  ffmpeg
  fonts-dejavu-core  # the data generator draws the bitmap font from DejaVu Sans
)
if [ "${1:-}" != --run ]; then
  packages+=(
    assimp-utils
    libgtest-dev libgmock-dev
    libglm-dev
    xdotool
    clang libclang-rt-14-dev
    locales gnuplot-nox
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
