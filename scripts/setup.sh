#!/usr/bin/env bash
# Installs every Debian package the runner, its tools and its test suite need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libx11-dev libgl-dev libgl1-mesa-dri libglx-mesa0 mesa-utils
  libopenal-dev libalut-dev libogg-dev libvorbisidec-dev
  libxfixes-dev libpng-dev zlib1g-dev libzip-dev libjson-c-dev libbox2d-dev
  libcurl4-openssl-dev libfreetype-dev libssl-dev
  xvfb xauth xdotool xfonts-base
  googletest libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  zip unzip imagemagick lua5.4 luajit love
  python3
  xdg-utils
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
