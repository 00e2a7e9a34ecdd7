#!/usr/bin/env bash
# Installs what is needed, builds the runner and plays the bundled demo game.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNNER_TESTS=OFF
fi
cmake --build build -j "$(nproc)"
exec ./build/runner "$@"
