#!/usr/bin/env bash
# Installs what building and playing need, builds the runner and the game-file writer,
# packs the bundled game, Rock Rain, from its source folder (demo/) and plays it until its
# window is closed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNNER_TESTS=OFF -DRUNNER_BENCH=OFF
fi
cmake --build build -j "$(nproc)" --target runner gamepack
./build/gamepack demo -o build/demo.ios
exec ./build/runner -game build/demo.ios "$@"
