#!/usr/bin/env python3
"""Plays three scenes in the release runner and in LÖVE 11 (Debian's `love`) under the same
display and prints both figures and their ratio (runner / LÖVE: 1.0 or below means the runner
does as well). Run through bench/compare_frames.sh, which builds the runner first.

  scene    a tiled 32x32 floor over a 320x240 room and five moving 16x16 sprites, 600 frames at
           60 a second: CPU seconds of the whole process (LÖVE with a sleeping frame limiter),
           and how late the runner presents its frames (its RUNNER_FRAME_TIMES log)
  start    a game whose first room ends it in its create code: seconds from launch to exit
           (LÖVE: a window opened and closed)
  sprites  5,000 instances of one 16x16 sprite in a 640x480 room, each moved and bounced by
           its step code, 300 frames as fast as they go (room speed 1000): seconds from the
           first frame to the last, timed by each program itself
"""
import json
import os
import resource
import struct
import subprocess
import sys
import tempfile
import time
import zlib

BUILD = os.environ.get("RUNNER_BENCH_BUILD", "build")
RUNS = int(os.environ.get("BENCH_RUNS", "3"))


def png(path, size, pixel):
    """Writes a size x size RGBA PNG whose pixels are pixel(x, y) -> (r, g, b, a)."""
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def images(folder):
    os.makedirs(folder, exist_ok=True)
    png(os.path.join(folder, "floor.png"), 32, lambda x, y: (90, 70, 50, 255) if (x // 8 + y // 8) % 2 else (120, 100, 70, 255))
    png(os.path.join(folder, "ball.png"), 16, lambda x, y: (250, 200, 40, 255) if (x - 7.5) ** 2 + (y - 7.5) ** 2 < 56 else (0, 0, 0, 0))


# The step code of a moving sprite: it moves itself and bounces off the room's edges.
BOUNCE = "x += dx; y += dy; if (x < 0 || x > room_width - 16) dx = -dx; if (y < 0 || y > room_height - 16) dy = -dy;"
LUA_BOUNCE = """
local function bounce(s, w, h)
  s.x = s.x + s.dx; s.y = s.y + s.dy
  if s.x < 0 or s.x > w - 16 then s.dx = -s.dx end
  if s.y < 0 or s.y > h - 16 then s.dy = -s.dy end
end
"""


def runner_project(folder, name, room, objects, instances, backgrounds=()):
    images(folder)
    game = {
        "name": name,
        "sprites": {"spr_ball": {"frames": ["ball.png"]}},
        "backgrounds": {"bg_floor": {"image": "floor.png"}},
        "objects": objects,
        "rooms": [dict(room, name="room0", instances=instances, backgrounds=list(backgrounds))],
    }
    with open(os.path.join(folder, "game.json"), "w") as f:
        json.dump(game, f, indent=1)
    out = folder + ".ios"
    subprocess.run([os.path.join(BUILD, "gamepack"), folder, "-o", out], check=True, stdout=subprocess.DEVNULL)
    return out


def love_project(folder, width, height, main):
    images(folder)
    with open(os.path.join(folder, "conf.lua"), "w") as f:
        f.write("function love.conf(t)\n  t.window.width = %d\n  t.window.height = %d\n"
                "  t.window.vsync = 0\nend\n" % (width, height))
    with open(os.path.join(folder, "main.lua"), "w") as f:
        f.write(main)
    return folder


def play(command, env=None):
    """Runs a program to its end: (CPU seconds, wall seconds, standard output)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=300)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, wall, done.stdout.decode(errors="replace")


def runner(game, env=None):
    return play([os.path.join(BUILD, "runner"), "-game", game], env)


def love(folder):
    return play(["love", folder])


def printed(output, marker="| "):
    lines = [line[len(marker):] for line in output.splitlines() if line.startswith(marker)]
    if not lines:
        sys.exit("the program printed no result:\n" + output[-2000:])
    return float(lines[-1])


def row(name, unit, mine, theirs, note=""):
    ratio = mine / theirs if theirs > 0 else float("nan")
    print("%-8s %-12s %9.3f %9.3f %7.2f  %s" % (name, unit, mine, theirs, ratio, note))


def scene(work):
    frames = 600
    objects = {
        "obj_ball": {"sprite": "spr_ball", "events": {"step": {"code": BOUNCE}}},
        "obj_count": {"events": {"create": {"code": "global.frames = 0;"},
                                 "step": {"code": "global.frames += 1; if (global.frames == %d) game_end();" % frames}}},
    }
    balls = [{"object": "obj_ball", "x": 20 + 50 * i, "y": 30 + 35 * i,
              "code": {"code": "dx = %d; dy = %d;" % (1 + i % 3, 2 - i % 2 * 3)}} for i in range(5)]
    game = runner_project(os.path.join(work, "scene"), "bench_scene",
                          {"width": 320, "height": 240, "speed": 60},
                          objects, balls + [{"object": "obj_count", "x": 0, "y": 0}],
                          [{"visible": True, "background": "bg_floor", "x": 0, "y": 0, "htiled": True, "vtiled": True}])
    folder = love_project(os.path.join(work, "scene_love"), 320, 240, LUA_BOUNCE + """
function love.run()
  local floor = love.graphics.newImage("floor.png")
  local ball = love.graphics.newImage("ball.png")
  local balls = {}
  for i = 0, 4 do
    balls[#balls + 1] = { x = 20 + 50 * i, y = 30 + 35 * i, dx = 1 + i %% 3, dy = 2 - (i %% 2) * 3 }
  end
  local period, frames = 1 / 60, 0
  local due = love.timer.getTime()
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    for _, s in ipairs(balls) do bounce(s, 320, 240) end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0)
    for ty = 0, 240, 32 do
      for tx = 0, 320, 32 do love.graphics.draw(floor, tx, ty) end
    end
    for _, s in ipairs(balls) do love.graphics.draw(ball, s.x, s.y) end
    love.graphics.present()
    frames = frames + 1
    if frames == %d then return 0 end
    due = due + period
    local left = due - love.timer.getTime()
    if left > 0 then love.timer.sleep(left) else due = love.timer.getTime() end
  end
end
""" % frames)
    best_runner, best_love, late = None, None, None
    for _ in range(RUNS):
        log = os.environ.get("BENCH_FRAME_LOG") or os.path.join(work, "frames.txt")
        cpu, _, _ = runner(game, dict(os.environ, RUNNER_FRAME_TIMES=log))
        if best_runner is None or cpu < best_runner:
            best_runner = cpu
            with open(log) as f:
                times = [tuple(map(int, line.split())) for line in f if line.strip()]
            late = sorted(abs(present - due) for due, _, present in times[1:])
            woke = sorted(woke - due for due, woke, _ in times[1:])
            first, last = times[1][0], times[-1][0]
        cpu, _, _ = love(folder)
        best_love = cpu if best_love is None else min(best_love, cpu)
    within = sum(1 for x in late if x <= 1000) / len(late)
    rate = (len(times) - 2) / ((last - first) / 1e6)
    row("scene", "CPU s", best_runner, best_love,
        "runner frames: %.1f%% presented within 1 ms of due, 99th %.2f ms off, worst %.2f ms, %.2f frames/s;"
        " waits ended 99th %.2f ms late" % (100 * within, late[int(0.99 * (len(late) - 1))] / 1000, late[-1] / 1000,
                                            rate, woke[int(0.99 * (len(woke) - 1))] / 1000))


def start(work):
    game = runner_project(os.path.join(work, "empty"), "bench_empty", {"width": 320, "height": 240, "speed": 60},
                          {"obj_end": {"events": {"create": {"code": "game_end();"}}}},
                          [{"object": "obj_end", "x": 0, "y": 0}])
    folder = love_project(os.path.join(work, "empty_love"), 320, 240, "function love.load() love.event.quit() end\n")
    mine = min(runner(game)[1] for _ in range(RUNS + 2))
    theirs = min(love(folder)[1] for _ in range(RUNS + 2))
    row("start", "wall s", mine, theirs)


def sprites(work):
    count, frames = 5000, 300
    objects = {
        "obj_ball": {"sprite": "spr_ball", "events": {"step": {"code": BOUNCE}}},
        "obj_make": {"events": {
            "create": {"code": "global.frames = 0; var i, b; for (i = 0; i < %d; i += 1) { b = instance_create((i * 37) mod 624, (i * 53) mod 464, obj_ball); b.dx = 1 + i mod 3; b.dy = 1 + i mod 2; }" % count},
            "step": {"code": "global.frames += 1; if (global.frames == 1) global.t0 = get_timer(); if (global.frames == %d) { show_debug_message('| ' + string((get_timer() - global.t0) / 1000000)); game_end(); }" % (frames + 1)}}},
    }
    game = runner_project(os.path.join(work, "sprites"), "bench_sprites", {"width": 640, "height": 480, "speed": 1000},
                          objects, [{"object": "obj_make", "x": 0, "y": 0}])
    folder = love_project(os.path.join(work, "sprites_love"), 640, 480, LUA_BOUNCE + """
function love.run()
  local ball = love.graphics.newImage("ball.png")
  local balls = {}
  for i = 0, %d - 1 do
    balls[#balls + 1] = { x = (i * 37) %% 624, y = (i * 53) %% 464, dx = 1 + i %% 3, dy = 1 + i %% 2 }
  end
  local frames, t0 = 0, 0
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 0 end
    end
    frames = frames + 1
    if frames == 1 then t0 = love.timer.getTime() end
    if frames == %d then
      print("| " .. (love.timer.getTime() - t0))
      return 0
    end
    for _, s in ipairs(balls) do bounce(s, 640, 480) end
    love.graphics.origin()
    love.graphics.clear(0, 0, 0)
    for _, s in ipairs(balls) do love.graphics.draw(ball, s.x, s.y) end
    love.graphics.present()
  end
end
""" % (count, frames + 1))
    mine = min(printed(runner(game)[2]) for _ in range(RUNS))
    theirs = min(printed(love(folder)[2]) for _ in range(RUNS))
    row("sprites", "s (%d fr)" % frames, mine, theirs)


def main():
    if "DISPLAY" not in os.environ:
        sys.exit("DISPLAY is not set: start an Xvfb (see bench/README.md)")
    chosen = sys.argv[1:] or ["scene", "start", "sprites"]
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_WORK")) as work:
        os.environ.update(RUNNER_UNATTENDED="1", ALSOFT_DRIVERS="null",
                          XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"))
        print("%-8s %-12s %9s %9s %7s" % ("scene", "figure", "runner", "love", "ratio"))
        for name in chosen:
            {"scene": scene, "start": start, "sprites": sprites}[name](work)


if __name__ == "__main__":
    main()
