#!/usr/bin/env bash
# Installs what building and testing need (scripts/setup.sh test), builds the runner with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs the whole test suite under one
# Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh test

BUILD=${RUNNER_TEST_BUILD:-build-test}
JOBS=${RUNNER_JOBS:-$(nproc)}
if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRUNNER_SANITIZE=ON
fi
cmake --build "$BUILD" -j "$JOBS"

# The interpreter's fast path depends on how the optimiser lays out its handlers, so the
# script tests also run on a release build (no sanitizers) of the same sources.
RELEASE=${RUNNER_TEST_RELEASE_BUILD:-build-test-release}
if [ ! -f "$RELEASE/CMakeCache.txt" ]; then
  cmake -S . -B "$RELEASE" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$RELEASE" -j "$JOBS" --target test_script

# One display server for the whole suite.
tmp=$(mktemp -d)
trap 'kill "${XVFB_PID:-0}" 2>/dev/null || true; rm -rf "$tmp"' EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -s "$tmp/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$tmp/display")"

# Nothing a test does may touch the real home folder.
export XDG_DATA_HOME="$tmp/data" XDG_CONFIG_HOME="$tmp/config"
export RUNNER_UNATTENDED=1 ALSOFT_DRIVERS=null
# The software renderer draws on the calling thread and keeps no shader cache on disk: its
# worker and cache threads, still running when a test exits, can crash the leak checker's
# thread tracer, and the cache would be written to the real home folder.
export LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true XDG_CACHE_HOME="$tmp/cache"
# The sanitizer's tracking of the dynamic TLS blocks of libraries loaded at run time (the GL
# driver's) can read a block of this glibc as garbage, and the leak checker's tracer then
# crashes after a test that passed; static TLS and every thread's stack are still scanned.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:intercept_tls_get_addr=0"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure --timeout 600 "$@"
echo "Script tests on the release build:"
"$RELEASE/tests/test_script" --gtest_brief=1 >"$tmp/release.log" 2>&1 || {
  grep -v '^$' "$tmp/release.log" | tail -60; exit 1; }
tail -2 "$tmp/release.log"
