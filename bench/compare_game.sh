#!/usr/bin/env bash
# Plays each benchmark program of bench/programs as a packed game in the real runner (a
# release build) and runs the same algorithm in Lua 5.4 and in LuaJIT's interpreter
# (luajit -joff). The runner's time is the CPU time of the whole process less that of the
# same game with no repetitions (start-up, window and the first frames), so it counts the
# interpreter inside the real runner; the ratios are runner / Lua and runner / LuaJIT.
#   bench/compare_game.sh [NAME...]      (needs DISPLAY; see bench/README.md)
# With RUNNER_BENCH_COUNT=1 every run is made under callgrind instead and the figures are
# millions of instructions executed (each less the same run with no repetitions), which a
# loaded machine does not disturb.
set -euo pipefail
cd "$(dirname "$0")/.."
. bench/release_build.sh runner gamepack
COUNT=${RUNNER_BENCH_COUNT:-0}
# Every program's repetitions are multiplied by this (runner and Lua alike), so that on a loaded
# machine the interpreter's time stands out from the noise of start-up.
SCALE=${RUNNER_BENCH_SCALE:-1}
# Rounds a figure is the best of (one when counting instructions).
RUNS=${RUNNER_BENCH_RUNS:-5}
[ "$COUNT" = 1 ] && RUNS=1
tools="lua5.4 luajit"
[ "$COUNT" = 1 ] && tools+=" valgrind"
for tool in $tools; do
  command -v "$tool" >/dev/null || { echo "$tool is missing: run scripts/setup.sh test" >&2; exit 1; }
done

PROGRAMS=bench/programs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export RUNNER_UNATTENDED=1 ALSOFT_DRIVERS=null XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"

# name repetitions scripts-it-calls instances
PLAN="fib 10 fib 0
loops 10 - 0
strings 20 - 0
arrays 40 - 0
calls 5 add 0
with 5 - 1000
append 5 - 0"

# JSON text of a file or a string.
quote() { python3 -c 'import json,sys; print(json.dumps(sys.argv[1]))' "$1"; }

# Writes the project of a program: its text is script scr_program, run REPS times in the
# first step of the first instance to step, which prints the result and ends the game.
project() {
  local name=$1 reps=$2 scripts=$3 instances=$4 dir=$5
  mkdir -p "$dir"
  local run="if (global.bench_done == 0) { global.bench_done = 1; var r; r = 0; repeat ($reps) { r = scr_program(); } show_debug_message(\"| \" + string(r)); game_end(); }"
  local list="{ \"object\": \"obj_main\", \"x\": 0, \"y\": 0 }"
  for ((i = 1; i < instances; i++)); do list+=", { \"object\": \"obj_main\", \"x\": 0, \"y\": 0 }"; done
  local scriptlist="\"scr_program\": { \"code\": $(quote "$(cat "$PROGRAMS/$name.tsl")") }"
  if [ "$scripts" != - ]; then
    scriptlist+=", \"$scripts\": { \"code\": $(quote "$(cat "$PROGRAMS/$scripts.script.tsl")") }"
  fi
  cat >"$dir/game.json" <<JSON
{ "name": "bench_$name",
  "rooms": [ { "name": "room0", "width": 64, "height": 64, "speed": 60, "instances": [ $list ] } ],
  "objects": { "obj_main": { "events": { "step": { "code": $(quote "$run") } } } },
  "scripts": { $scriptlist } }
JSON
}

# Millions of instructions of a command under callgrind (every process it forks counted).
instructions() {
  { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
    awk '/Collected :/ { gsub(",", "", $4); n += $4 } END { printf "%.1f", n / 1e6 }'
}

# CPU seconds (user + system) of one run of the runner on the game, and what it printed
# (millions of instructions when counting).
play() {
  local game=$1 out=$2
  if [ "$COUNT" = 1 ]; then
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$BUILD/runner" -game "$game" >"$out" 2>"$out.cg" || true
    awk '/Collected :/ { gsub(",", "", $4); n += $4 } END { printf "%.1f\n", n / 1e6 }' "$out.cg"
    return
  fi
  python3 - "$BUILD/runner" "$game" "$out" <<'PY'
import resource, subprocess, sys
runner, game, out = sys.argv[1:4]
with open(out, "w") as f:
    try:
        subprocess.run([runner, "-game", game], stdout=f, stderr=subprocess.DEVNULL, check=False, timeout=300)
    except subprocess.TimeoutExpired:
        sys.exit("the game did not end: " + game)
r = resource.getrusage(resource.RUSAGE_CHILDREN)
print("%.4f" % (r.ru_utime + r.ru_stime))
PY
}

# The Lua figure of a program: CPU seconds as lua_bench.lua reports them, or millions of
# instructions less those of the same run with no repetitions. Prints the figure and the value.
lua_figure() {
  local tool=$1 name=$2 reps=$3
  if [ "$COUNT" = 1 ]; then
    local full empty value
    full=$(instructions $tool bench/lua_bench.lua "$PROGRAMS" "$name" "$reps")
    empty=$(instructions $tool bench/lua_bench.lua "$PROGRAMS" "$name" 0)
    read -r _ _ _ value < <($tool bench/lua_bench.lua "$PROGRAMS" "$name" 1)
    echo "$(awk -v a="$full" -v b="$empty" 'BEGIN { printf "%.1f", a - b }') $value"
    return
  fi
  local seconds value
  read -r _ _ seconds value < <($tool bench/lua_bench.lua "$PROGRAMS" "$name" "$reps")
  echo "$seconds $value"
}

min() { awk -v a="$1" -v b="${2:-1e9}" 'BEGIN { print (a < b) ? a : b }'; }

unit=s
[ "$COUNT" = 1 ] && unit=M
printf '%-8s %5s %9s %8s %9s %8s %8s  %s\n' program reps "runner_$unit" "lua_$unit" "luajit_$unit" vs_lua vs_jit result
while read -r name reps scripts instances; do
  [ $# -gt 0 ] && [[ ! " $* " =~ " $name " ]] && continue
  reps=$((reps * SCALE))
  project "$name" "$reps" "$scripts" "$instances" "$work/$name"
  project "$name" 0 "$scripts" "$instances" "$work/${name}_empty"
  "$BUILD/gamepack" "$work/$name" -o "$work/$name.ios" >/dev/null
  "$BUILD/gamepack" "$work/${name}_empty" -o "$work/${name}_empty.ios" >/dev/null
  # Rounds of every run in turn (the game, the empty game, Lua, LuaJIT), each figure the best
  # of its rounds: a slow minute of the machine then falls on every side alike.
  full= empty= lua= jit=
  for ((round = 0; round < RUNS; round++)); do
    full=$(min "$(play "$work/$name.ios" "$work/$name.out")" "$full")
    empty=$(min "$(play "$work/${name}_empty.ios" "$work/${name}_empty.out")" "$empty")
    read -r figure lua_value < <(lua_figure lua5.4 "$name" "$reps")
    lua=$(min "$figure" "$lua")
    read -r figure _ < <(lua_figure "luajit -joff" "$name" "$reps")
    jit=$(min "$figure" "$jit")
  done
  seconds=$(awk -v a="$full" -v b="$empty" 'BEGIN { printf "%.4f", a - b }')
  value=$(grep '^| ' "$work/$name.out" | head -1 | cut -c3-)
  # The same number printed apart ("499999500000.00": string() shows two decimals for a whole
  # number beyond 32 bits) is the same result.
  same=$(awk -v a="$value" -v b="$lua_value" 'BEGIN { n = "^-?[0-9]+(\\.[0-9]+)?$"; print (a == b || (a ~ n && b ~ n && a + 0 == b + 0)) ? 1 : 0 }')
  [ "$same" = 1 ] || value="$value (DIFFERS: Lua gives $lua_value)"
  vs_lua=$(awk -v a="$seconds" -v b="$lua" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  vs_jit=$(awk -v a="$seconds" -v b="$jit" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }')
  printf '%-8s %5s %9s %8s %9s %8s %8s  %s\n' "$name" "$reps" "$seconds" "$lua" "$jit" "$vs_lua" "$vs_jit" "$value"
done <<<"$PLAN"
