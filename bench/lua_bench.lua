-- Runs one Lua benchmark program N times and prints: name, repetitions,
-- seconds of CPU time and the value it returned (the same line as bench_vm).
--   lua5.4 lua_bench.lua PROGRAMS_DIR NAME REPETITIONS
local dir, name, reps = arg[1], arg[2], tonumber(arg[3])
local chunk = assert(loadfile(dir .. "/" .. name .. ".lua"))
local value
local start = os.clock()
for _ = 1, reps do value = chunk() end
local seconds = os.clock() - start
value = value or 0  -- no repetitions: what start-up alone costs
if type(value) == "string" then
  print(string.format('%s %d %.4f "%s"', name, reps, seconds, value))
else
  print(string.format("%s %d %.4f %.17g", name, reps, seconds, value))
end
