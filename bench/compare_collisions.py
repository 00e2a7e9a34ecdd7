#!/usr/bin/env python3
"""Collisions in the release runner and in LÖVE 11 (Debian's `love`) under the same display.
Run through bench/compare_collisions.sh, which builds the runner first.

  scene    1,000 instances of one object with a 16 x 16 sprite and a precise mask (a disc),
           moved and bounced off the room's edges by their step code in a 640 x 480 room,
           with a collision event with their own object that counts the events, drawn, 300
           steps as fast as they go (room speed 1,000,000); LÖVE does the same work with a
           spatial hash in Lua made afresh every frame and a per-pixel test on boxes that
           overlap (vsync off, its default loop without the 1 ms sleep a frame). Both count
           the events. A figure is CPU seconds of the whole program, the best of the rounds,
           less the best of the same program with no instances (start-up, window and the
           frames themselves), and "ratio" is runner / LÖVE of those; "rounds" is the median
           of the ratios of each round's two figures. The rounds interleave the programs,
           and Mesa rasterises on the programs' own thread (LP_NUM_THREADS=0), so that a
           loaded machine's scheduling of its helper threads stays out of the figures.
  step     the same without drawing the instances (both still show a cleared frame a step)
  scaling  the step with 250, 500, 1,000 and 2,000 instances in 640 x 480, and 4,000
           in a 1280 x 960 room (the same density), shown through a 640 x 480 window
  growth   the 1,000 and the 4,000 of scaling played in the same rounds, one after the
           other, by each program: the growth is the 4,000's figure over the 1,000's, by the
           best figures and ("rounds") the median of each round's quotient, so that a change
           of the machine's load between the two sizes stays out of it
  query    place_meeting against an object of 10 or of 10,000 instances far from the caller:
           CPU microseconds a call, from 200 steps of BENCH_QUERY_CALLS (20,000) calls less the
           same steps without them (the far instances are not drawn); BENCH_QUERY_FAR lists
           the counts of far instances (10,10000)

  BENCH_RUNS    rounds (3); each figure is the best of them
  BENCH_STEPS   steps of every scene (300); more steps make the work stand out from the
                start-up that the empty program takes away
  RUNNER_BENCH_BUILD, BENCH_RUNNER   the release build folder (build/), or a runner to use
"""
import json
import os
import resource
import subprocess
import sys
import tempfile

import compare_frames as frames

BUILD = os.environ.get("RUNNER_BENCH_BUILD", "build")
RUNNER = os.environ.get("BENCH_RUNNER") or os.path.join(BUILD, "runner")
RUNS = int(os.environ.get("BENCH_RUNS", "3"))
STEPS = int(os.environ.get("BENCH_STEPS", "300"))


def ball_image(folder):
    os.makedirs(folder, exist_ok=True)
    frames.png(os.path.join(folder, "ball.png"), 16,
               lambda x, y: (250, 200, 40, 255) if (x - 7.5) ** 2 + (y - 7.5) ** 2 < 56 else (0, 0, 0, 0))


# The window of an undrawn game: a room larger than this is shown through a window of this
# size and one view of the room's top-left corner, so that clearing and showing the frames costs
# the same at every size, and the empty game taken from each figure does not bring the spread of
# a larger window's frames into it. The instances still move and collide over the whole room.
SHOWN = (640, 480)


def shown_size(width, height, drawn):
    return (width, height) if drawn else (min(width, SHOWN[0]), min(height, SHOWN[1]))


def pack(folder, name, width, height, objects, instances, drawn=True):
    ball_image(folder)
    room = {"name": "room0", "width": width, "height": height, "speed": 1000000, "instances": instances}
    game = {
        "name": name,
        "sprites": {"spr_ball": {"frames": ["ball.png"], "precise": True, "transparent": True, "bbox_mode": 1}},
        "objects": objects,
        "rooms": [room],
    }
    shown = shown_size(width, height, drawn)
    if shown != (width, height):
        game["window"] = {"width": shown[0], "height": shown[1]}
        room["views_enabled"] = True
        room["views"] = [{"visible": True, "xview": 0, "yview": 0, "wview": shown[0], "hview": shown[1],
                          "xport": 0, "yport": 0, "wport": shown[0], "hport": shown[1]}]
    with open(os.path.join(folder, "game.json"), "w") as f:
        json.dump(game, f, indent=1)
    out = folder + ".ios"
    subprocess.run([os.path.join(BUILD, "gamepack"), folder, "-o", out], check=True, stdout=subprocess.DEVNULL)
    return out


# The start of instance i: a place and a speed of 1 to 3 pixels a step on each axis, whole
# numbers, so that both programs move the instances to the same pixels.
def start_of(i, width, height):
    return "(%s * 37) mod %d" % (i, width - 16), "(%s * 53) mod %d" % (i, height - 16)


def runner_scene(work, count, width, height, drawn):
    x, y = start_of("i", width, height)
    make = ("global.hits = 0; global.frames = 0; var i, b; for (i = 0; i < %d; i += 1) {"
            " b = instance_create(%s, %s, obj_ball);"
            " b.dx = (1 + i mod 3) * (1 - 2 * (i mod 2)); b.dy = (1 + (i div 3) mod 3) * (1 - 2 * ((i div 2) mod 2)); }"
            % (count, x, y))
    objects = {
        "obj_ball": {"sprite": "spr_ball", "visible": drawn, "events": {
            "step": {"code": "x += dx; y += dy; if (x < 0 || x > room_width - 16) dx = -dx;"
                             " if (y < 0 || y > room_height - 16) dy = -dy;"},
            "collision:obj_ball": {"code": "global.hits += 1;"}}},
        "obj_make": {"events": {
            "create": {"code": make},
            "step_begin": {"code": "global.frames += 1; if (global.frames > %d) {"
                                   " show_debug_message('| ' + string(global.hits)); game_end(); }" % STEPS}}},
    }
    return pack(os.path.join(work, "scene%d_%dx%d%s" % (count, width, height, "d" if drawn else "")), "bench_collide",
                width, height, objects, [{"object": "obj_make", "x": 0, "y": 0}], drawn)


LOVE_SCENE = """
local COUNT, W, H, STEPS, DRAW, CELL = %d, %d, %d, %d, %s, 32

-- The sprite's pixels with alpha: mask[y * 16 + x + 1].
local function load_mask(data)
  local mask = {}
  for y = 0, 15 do
    for x = 0, 15 do
      local _, _, _, a = data:getPixel(x, y)
      mask[y * 16 + x + 1] = a > 0
    end
  end
  return mask
end

-- Whether two 16 x 16 sprites at (ax, ay) and (bx, by) share a solid pixel.
local function pixels_meet(mask, ax, ay, bx, by)
  local left, right = math.max(ax, bx), math.min(ax, bx) + 15
  local top, bottom = math.max(ay, by), math.min(ay, by) + 15
  for px = left, right do
    for py = top, bottom do
      if mask[(py - ay) * 16 + (px - ax) + 1] and mask[(py - by) * 16 + (px - bx) + 1] then return true end
    end
  end
  return false
end

function love.run()
  local data = love.image.newImageData("ball.png")
  local image = love.graphics.newImage(data)
  local mask = load_mask(data)
  local balls = {}
  for i = 0, COUNT - 1 do
    balls[#balls + 1] = { x = (i * 37) %% (W - 16), y = (i * 53) %% (H - 16),
                          dx = (1 + i %% 3) * (1 - 2 * (i %% 2)),
                          dy = (1 + math.floor(i / 3) %% 3) * (1 - 2 * (math.floor(i / 2) %% 2)) }
  end
  local hits, frame = 0, 0
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    if frame == STEPS then
      print("| " .. hits)
      return 0
    end
    frame = frame + 1
    for _, s in ipairs(balls) do
      s.x = s.x + s.dx; s.y = s.y + s.dy
      if s.x < 0 or s.x > W - 16 then s.dx = -s.dx end
      if s.y < 0 or s.y > H - 16 then s.dy = -s.dy end
    end
    -- The spatial hash of this frame: every ball in each cell its box covers.
    local cells = {}
    for i, s in ipairs(balls) do
      for cy = math.floor(s.y / CELL), math.floor((s.y + 15) / CELL) do
        for cx = math.floor(s.x / CELL), math.floor((s.x + 15) / CELL) do
          local key = cy * 4096 + cx
          local cell = cells[key]
          if cell == nil then cell = {}; cells[key] = cell end
          cell[#cell + 1] = i
        end
      end
    end
    -- Each pair of balls whose boxes overlap once; a pair whose pixels meet raises four
    -- events in the runner (each of the two on each of the two walks of the pair).
    local seen = {}
    for i, s in ipairs(balls) do
      for cy = math.floor(s.y / CELL), math.floor((s.y + 15) / CELL) do
        for cx = math.floor(s.x / CELL), math.floor((s.x + 15) / CELL) do
          for _, j in ipairs(cells[cy * 4096 + cx]) do
            if j > i and seen[j] ~= i then
              seen[j] = i
              local t = balls[j]
              if math.abs(t.x - s.x) <= 15 and math.abs(t.y - s.y) <= 15 and pixels_meet(mask, s.x, s.y, t.x, t.y) then
                hits = hits + 4
              end
            end
          end
        end
      end
    end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0)
    if DRAW then
      for _, s in ipairs(balls) do love.graphics.draw(image, s.x, s.y) end
    end
    love.graphics.present()
  end
end
"""


def love_scene(work, count, width, height, drawn):
    folder = os.path.join(work, "love%d_%dx%d%s" % (count, width, height, "d" if drawn else ""))
    ball_image(folder)
    return frames.love_project(folder, *shown_size(width, height, drawn),
                               LOVE_SCENE % (count, width, height, STEPS, "true" if drawn else "false"))


def timed(command):
    """Plays a program that prints "| EVENTS" and gives (its CPU seconds, the events)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    lines = [line[2:] for line in done.stdout.decode(errors="replace").splitlines() if line.startswith("| ")]
    if not lines:
        sys.exit("%s printed no result" % " ".join(command))
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, lines[-1].split()[0]


def runner_cmd(game):
    return [RUNNER, "-game", game]


def love_cmd(folder):
    return ["love", folder]


def rounds(pairs):
    """pairs: name -> (command of the work, command of the empty program). Plays every
    program once a round, the rounds interleaving them, and gives name -> (the best time of
    the work less the best of the empty program, the events the work counted, the work less
    the empty program of each round)."""
    work_best, empty_best, said, nets = {}, {}, {}, {name: [] for name in pairs}
    for _ in range(RUNS):
        for name, (work, empty) in pairs.items():
            empty_s, _ = timed(empty)
            work_s, said[name] = timed(work)
            empty_best[name] = min(empty_best.get(name, empty_s), empty_s)
            work_best[name] = min(work_best.get(name, work_s), work_s)
            nets[name].append(work_s - empty_s)
    return {name: (work_best[name] - empty_best[name], said[name], nets[name]) for name in pairs}


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def scene_pairs(work, count, width, height, drawn):
    return {"runner": (runner_cmd(runner_scene(work, count, width, height, drawn)),
                       runner_cmd(runner_scene(work, 0, width, height, drawn))),
            "love": (love_cmd(love_scene(work, count, width, height, drawn)),
                     love_cmd(love_scene(work, 0, width, height, drawn)))}


def compared(work, title, cases, drawn):
    print("%-22s %8s %8s %7s %8s  %s" % (title, "runner", "love", "ratio", "rounds", "events (runner, love)"))
    for count, width, height in cases:
        got = rounds(scene_pairs(work, count, width, height, drawn))
        (mine, my_events, my_nets), (theirs, their_events, their_nets) = got["runner"], got["love"]
        # The ratio of each round's two figures, the runner's and LÖVE's played one after the other.
        each = median([m / t for m, t in zip(my_nets, their_nets) if t > 0] or [float("nan")])
        print("%-22s %8.3f %8.3f %7.2f %8.2f  %s, %s" % ("%d in %d x %d" % (count, width, height), mine, theirs,
                                                        mine / theirs, each, my_events, their_events))
        sys.stdout.flush()


def scene(work):
    compared(work, "scene (drawn)", [(1000, 640, 480)], True)


def step(work):
    compared(work, "step (not drawn)", [(1000, 640, 480)], False)


def scaling(work):
    compared(work, "scaling (not drawn)",
             [(250, 640, 480), (500, 640, 480), (1000, 640, 480), (2000, 640, 480), (4000, 1280, 960)], False)


def growth(work):
    sizes = [(1000, 640, 480), (4000, 1280, 960)]
    pairs = {}
    for count, width, height in sizes:
        for side, scene_of, command in (("runner", runner_scene, runner_cmd), ("love", love_scene, love_cmd)):
            pairs[(side, count)] = (command(scene_of(work, count, width, height, False)),
                                    command(scene_of(work, 0, width, height, False)))
    got = rounds(pairs)
    print("%-22s %8s %8s %7s %8s  %s" % ("growth (not drawn)", "1,000", "4,000", "growth", "rounds", "events"))
    for side in ("runner", "love"):
        (small, small_events, small_nets), (large, large_events, large_nets) = got[(side, 1000)], got[(side, 4000)]
        each = median([l / m for m, l in zip(small_nets, large_nets) if m > 0] or [float("nan")])
        print("%-22s %8.3f %8.3f %7.2f %8.2f  %s, %s" % (side, small, large, large / small, each, small_events,
                                                        large_events))
        sys.stdout.flush()


def query_game(work, far, calls):
    probe = ("repeat (%d) { if (place_meeting(x + global.hits mod 3, y, obj_far)) global.hits += 1; }" % calls
             if calls else "")
    objects = {
        "obj_far": {"sprite": "spr_ball", "visible": False},
        "obj_probe": {"sprite": "spr_ball", "events": {
            "create": {"code": "global.frames = 0; global.hits = 0; var i; for (i = 0; i < %d; i += 1)"
                               " instance_create(3000 + (i mod 100) * 20, 3000 + (i div 100) * 20, obj_far);" % far},
            "step": {"code": probe},
            "step_begin": {"code": "global.frames += 1; if (global.frames > 200) {"
                                   " show_debug_message('| ' + string(global.hits)); game_end(); }"}}},
    }
    return pack(os.path.join(work, "query%d_%d" % (far, calls)), "bench_query", 640, 480, objects,
                [{"object": "obj_probe", "x": 100, "y": 100}])


def query(work):
    calls = int(os.environ.get("BENCH_QUERY_CALLS", "20000"))
    counts = [int(far) for far in os.environ.get("BENCH_QUERY_FAR", "10,10000").split(",")]
    pairs = {far: (runner_cmd(query_game(work, far, calls)), runner_cmd(query_game(work, far, 0))) for far in counts}
    got = rounds(pairs)
    print("%-30s %9s" % ("query", "CPU us a call"))
    for far in pairs:
        print("%-30s %9.3f" % ("place_meeting, %d far away" % far, got[far][0] / (200 * calls) * 1e6))
        sys.stdout.flush()


def main():
    if "DISPLAY" not in os.environ:
        sys.exit("DISPLAY is not set: start an Xvfb (see bench/README.md)")
    chosen = sys.argv[1:] or ["scene", "step", "scaling", "query"]
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_WORK")) as work:
        os.environ.update(RUNNER_UNATTENDED="1", ALSOFT_DRIVERS="null", LP_NUM_THREADS="0",
                          XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"))
        for name in chosen:
            {"scene": scene, "step": step, "scaling": scaling, "growth": growth, "query": query}[name](work)
            sys.stdout.flush()


if __name__ == "__main__":
    main()
