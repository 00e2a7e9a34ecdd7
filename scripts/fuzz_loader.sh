#!/usr/bin/env bash
# Builds the fuzz targets of the game-file loader and of the saved-game reader with clang
# and libFuzzer (their own build folder, build-fuzz/) and runs each for a bounded time: the
# loader on seed files packed by gamepack, the save reader on inputs it turns into changes
# of a save it makes itself.
# Usage: scripts/fuzz_loader.sh [SECONDS] [GAMEPACK] [SAVE_SECONDS]
#        (defaults: 30, build/gamepack, SECONDS)
set -euo pipefail
cd "$(dirname "$0")/.."
RUN_SECONDS=${1:-30}
GAMEPACK=${2:-build/gamepack}
SAVE_SECONDS=${3:-$RUN_SECONDS}
BUILD=${RUNNER_FUZZ_BUILD:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz_loader: clang++ is not installed (scripts/setup.sh installs it); nothing to run"
  exit 0
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNNER_SANITIZE=ON -DRUNNER_FUZZ=ON \
    -DRUNNER_TESTS=OFF -DRUNNER_BENCH=OFF > /dev/null
fi
cmake --build "$BUILD" -j "${RUNNER_JOBS:-4}" --target loader_fuzz save_fuzz

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
for version in 4 7 8 10 12 13 14; do
  "$GAMEPACK" tests/gamedata/minimal_game -o "$corpus/minimal_v$version.ios" --source --version "$version"
done
"$GAMEPACK" tests/gamedata/minimal_game -o "$corpus/minimal_bytecode.ios"
# Crashes are written to the corpus folder's parent as crash-*; the run fails on the first.
"$BUILD/fuzz/loader_fuzz" -max_total_time="$RUN_SECONDS" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="${FUZZ_ARTIFACTS:-$PWD/$BUILD/}" -print_final_stats=1 "$corpus"

saves=$(mktemp -d)
trap 'rm -rf "$corpus" "$saves"' EXIT
"$BUILD/fuzz/save_fuzz" -max_total_time="$SAVE_SECONDS" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="${FUZZ_ARTIFACTS:-$PWD/$BUILD/}save-" -print_final_stats=1 "$saves"
