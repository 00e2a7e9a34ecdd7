#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (their own build folder, build-fuzz/)
# and runs each for a bounded time on its seeds: games packed by gamepack for the loader,
# and for the other readers what fuzz_seeds writes (with the runner's own writers where
# it has them) and the sounds of the tests' games.
# Usage: scripts/fuzz.sh [LOADER_SECONDS] [GAMEPACK] [OTHER_SECONDS] [TARGET...]
#   (defaults: 30, build/gamepack, 15, every target; a target is a fuzz/<name>_fuzz.cpp)
# A finding stops the run with a failure and leaves crash-* (or timeout-*, oom-*) in
# $FUZZ_ARTIFACTS (default build-fuzz/); once mended, the input joins
# fuzz/regressions/<target>/, which every run starts from.
set -euo pipefail
cd "$(dirname "$0")/.."
LOADER_SECONDS=${1:-30}
GAMEPACK=${2:-build/gamepack}
OTHER_SECONDS=${3:-15}
shift $(( $# < 3 ? $# : 3 ))
BUILD=${RUNNER_FUZZ_BUILD:-build-fuzz}
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (scripts/setup.sh test installs it); nothing to run"
  exit 0
fi
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  # ccache, where the machine has it, spares a rebuild of every fuzz target each time the folder is new.
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNNER_SANITIZE=ON -DRUNNER_FUZZ=ON \
    -DRUNNER_TESTS=OFF -DRUNNER_BENCH=OFF "${launcher[@]}" > /dev/null
fi
cmake --build "$BUILD" -j "${RUNNER_JOBS:-4}" --target fuzz_all

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do targets+=("$(basename "$source" _fuzz.cpp)"); done
fi

corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
"$BUILD/fuzz/fuzz_seeds" "$corpus" > /dev/null
mkdir -p "$corpus/loader"
for version in 4 7 8 10 12 13 14; do
  "$GAMEPACK" tests/gamedata/minimal_game -o "$corpus/loader/minimal_v$version.ios" --source --version "$version"
  # A game with every resource kind the writer packs.
  "$GAMEPACK" fuzz/seed_game -o "$corpus/loader/kinds_v$version.ios" --source --version "$version"
done
"$GAMEPACK" tests/gamedata/minimal_game -o "$corpus/loader/minimal_bytecode.ios"
"$GAMEPACK" fuzz/seed_game -o "$corpus/loader/kinds_bytecode.ios"
# The sounds of the tests' games (Ogg, WAV and MP3 files) beside the images fuzz_seeds writes.
cp tests/games/*/*.ogg tests/games/*/*.wav tests/games/*/*.mp3 "$corpus/sound/" 2>/dev/null || true
# Inputs that once found a fault run first, every time.
for found in fuzz/regressions/*/; do
  mkdir -p "$corpus/$(basename "$found")"
  cp "$found"* "$corpus/$(basename "$found")/"
done

# Leaks inside the system's libraries are not ours (the suite sets the same).
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
for target in "${targets[@]}"; do
  seconds=$OTHER_SECONDS
  [ "$target" = loader ] && seconds=$LOADER_SECONDS
  mkdir -p "$corpus/$target"
  echo "fuzz: $target for $seconds s"
  status=0
  "$BUILD/fuzz/${target}_fuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="${FUZZ_ARTIFACTS:-$PWD/$BUILD/}" -print_final_stats=1 "$corpus/$target" \
    > "$corpus/$target.log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    grep -v -E '^(#[0-9]|	NEW_FUNC)' "$corpus/$target.log" | tail -60
    echo "fuzz: $target found a fault"
    exit 1
  fi
  grep -E '^stat::(number_of_executed_units|peak_rss_mb)' "$corpus/$target.log" | sed 's/^/  /' || true
done
