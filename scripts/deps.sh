#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, the outside programs the tests run among them
# (file, ffprobe, identify, sox, python3, Xvfb); silent when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xauth
  libgl-dev libglu1-mesa-dev freeglut3-dev libglew-dev
  libxrandr-dev libxext-dev libxss-dev libfltk1.3-dev libjpeg-dev libfreetype-dev fonts-dejavu-core
  libode-dev
  libsdl2-dev libvorbis-dev libogg-dev sox
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev ffmpeg
  libsdl2-dev libhidapi-dev libxtst-dev
  libimagequant-dev libstb-dev
  libmeshoptimizer-dev
  liblua5.4-dev
  bison
  imagemagick
  file python3
  clang libclang-rt-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
