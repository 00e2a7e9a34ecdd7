# Sourced by the comparison scripts: builds the targets they name in the release build
# directory BUILD (build/, or RUNNER_BENCH_BUILD), configuring it on first use.
#   . bench/release_build.sh TARGET...
BUILD=${RUNNER_BENCH_BUILD:-build}
JOBS=${RUNNER_JOBS:-4}
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DRUNNER_TESTS=OFF >/dev/null
fi
for target in "$@"; do cmake --build "$BUILD" -j "$JOBS" --target "$target" >/dev/null; done
