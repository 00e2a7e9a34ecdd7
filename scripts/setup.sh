#!/usr/bin/env bash
# Installs the Debian packages the runner needs, in two sets:
#   scripts/setup.sh        what building the runner and gamepack and playing a game need
#   scripts/setup.sh test   those and what the test suite, the fuzz targets and the
#                           benchmarks need (scripts/test.sh installs these)
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

# Building and playing: the compiler and build tools, the libraries the runner links
# (window, OpenGL and its Mesa driver, sound, images, archives, JSON, physics, HTTP,
# digests), FreeType for gamepack's fonts, and xdg-open for url_open.
PLAY=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libgl-dev libgl1-mesa-dri libglx-mesa0
  libopenal-dev libalut-dev libogg-dev libvorbisidec-dev libmpg123-dev libsndfile1-dev
  libpng-dev zlib1g-dev libzip-dev libjson-c-dev libbox2d-dev
  libcurl4-openssl-dev libfreetype-dev libssl-dev
  xdg-utils
)
# Testing: the headless display and the tools that play a person at it, GoogleTest,
# clang with libFuzzer, the archive and image tools and the Python servers some tests
# talk to, and the benchmarks' peers (Lua 5.4, LuaJIT, LOVE).
TEST=(
  git libx11-dev libxfixes-dev mesa-utils
  xvfb xauth xdotool xfonts-base
  googletest libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  zip unzip imagemagick python3
  lua5.4 luajit love
)

case "${1:-play}" in
  play) PACKAGES=("${PLAY[@]}") ;;
  test) PACKAGES=("${PLAY[@]}" "${TEST[@]}") ;;
  *) echo "usage: scripts/setup.sh [play|test]" >&2; exit 2 ;;
esac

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
