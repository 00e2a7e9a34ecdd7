#!/usr/bin/env bash
# Builds the runner in release mode, runs the benchmark programs in the script
# language (bench_vm) and the same algorithms in Lua 5.4, and prints both CPU
# times and their ratio (runner / Lua; 1.0 or below means as fast as Lua).
#   bench/compare.sh [NAME...]
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/release_build.sh bench_vm
command -v lua5.4 >/dev/null || { echo "lua5.4 is missing: run scripts/setup.sh test" >&2; exit 1; }

PROGRAMS=bench/programs
"$BUILD/bench/bench_vm" "$PROGRAMS" "$@" > "$BUILD/bench_vm.txt"
printf '%-10s %6s %10s %10s %7s  %s\n' program reps runner_s lua_s ratio result
while read -r name reps seconds value; do
  read -r _ _ lua_seconds lua_value < <(lua5.4 bench/lua_bench.lua "$PROGRAMS" "$name" "$reps")
  ratio=$(awk -v a="$seconds" -v b="$lua_seconds" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  check="same"
  [ "$value" = "$lua_value" ] || check="DIFFERS: runner $value, lua $lua_value"
  printf '%-10s %6s %10s %10s %7s  %s\n' "$name" "$reps" "$seconds" "$lua_seconds" "$ratio" "$check"
done < "$BUILD/bench_vm.txt"
