#!/usr/bin/env python3
"""Plays scenes in the release runner and as idiomatic LÖVE 11 programs (Debian's `love`)
doing the same work under the same display, and prints both figures and their ratio
(runner / LÖVE: 1.0 or below means the runner does as well). Run through
bench/compare_frames.sh, which builds the runner first.

Every scene but `start` is played in interleaved rounds (BENCH_RUNS, 3): in each round the
runner's empty game, the runner's scene, LÖVE's empty program and LÖVE's scene, in turn, for
each scene chosen. A figure is the scene's time less the same round's empty program (a
window of the scene's size opened and closed), so start-up is not counted; the median of
the rounds is printed, and the range of the rounds' ratios.

Uncapped scenes (runner room speed 1,000,000, window flags without vertical sync; LÖVE with
vsync off and a love.run without the 1 ms sleep a frame): wall and CPU seconds.
  surface    a floor and 100 moving 16x16 sprites drawn into a 320x240 surface, the surface
             drawn to a 640x480 window at 2x, 600 steps
  sprites    5,000 instances of a 16x16 sprite in a 640x480 room, each moved and bounced by
             its step code, 300 steps
  text       200 lines of text a frame in a 12-pixel TrueType font, 600 steps
  particles  a stream of 200 particles a step living 100 steps (20,000 live), 600 steps
Scenes at 60 frames a second (LÖVE with a frame limiter that sleeps until each frame is due):
CPU seconds, and how late the runner presents its frames (its RUNNER_FRAME_TIMES log).
  physics    500 16x16 boxes falling onto a static ground and piling up (Box2D: gravity 10,
             1/60 s steps, 10 velocity and 10 position iterations), drawn, 600 steps (the
             runner's world steps 1 / room speed seconds, so 1/60 s steps need 60 a second)
  scene      a tiled 32x32 floor over a 320x240 room and five moving 16x16 sprites, 600 frames
  scene2     the same kind of scene made otherwise: a 320x240 room shown at 2x in a 640x480
             window through a view, its floor of 32x32 room tiles, five 16x16 sprites moved
             by their speeds and bounced by their step code, 600 frames
And:
  start      a game whose first room ends it in its create code: seconds from launch to
             exit (LÖVE: a window opened and closed), the best of BENCH_RUNS + 2
"""
import json
import os
import resource
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zlib

BUILD = os.environ.get("RUNNER_BENCH_BUILD", "build")
RUNS = int(os.environ.get("BENCH_RUNS", "3"))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
UNCAPPED = 1000000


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
    png(os.path.join(folder, "box.png"), 16, lambda x, y: (200, 120, 60, 255) if 0 < x < 15 and 0 < y < 15 else (90, 50, 20, 255))
    png(os.path.join(folder, "spark.png"), 8, lambda x, y: (255, 230, 160, 255) if (x - 3.5) ** 2 + (y - 3.5) ** 2 < 12 else (0, 0, 0, 0))
    if os.path.exists(FONT):
        shutil.copy(FONT, os.path.join(folder, "font.ttf"))


# The step code of a moving sprite: it moves itself and bounces off the room's edges.
BOUNCE = "x += dx; y += dy; if (x < 0 || x > room_width - 16) dx = -dx; if (y < 0 || y > room_height - 16) dy = -dy;"
LUA_BOUNCE = """
local function bounce(s, w, h)
  s.x = s.x + s.dx; s.y = s.y + s.dy
  if s.x < 0 or s.x > w - 16 then s.dx = -s.dx end
  if s.y < 0 or s.y > h - 16 then s.dy = -s.dy end
end
"""

# count balls in a width x height area, placed and moved as the runner's obj_ball, for
# `steps` frames: the program calls make_balls() in love.load.
def lua_balls(count, width, height, steps):
    return LUA_BOUNCE + love_counter(steps) + """
local balls = {}
local function make_balls()
  for i = 0, %d - 1 do
    balls[#balls + 1] = { x = (i * 37) %% %d, y = (i * 53) %% %d, dx = 1 + i %% 3, dy = 1 + i %% 2 }
  end
end
function love.update()
  for _, s in ipairs(balls) do bounce(s, %d, %d) end
  count()
end
""" % (count, width - 16, height - 16, width, height)


# An object that ends the game after its nth step.
def counter(steps):
    return {"events": {"create": {"code": "global.frames = 0;"},
                       "step": {"code": "global.frames += 1; if (global.frames == %d) game_end();" % steps}}}


def runner_project(folder, name, room, objects, instances, backgrounds=(), extra=None, vsync=True, source=False):
    images(folder)
    game = {
        "name": name,
        "sprites": {"spr_ball": {"frames": ["ball.png"]},
                    "spr_box": {"frames": ["box.png"], "xorigin": 8, "yorigin": 8},
                    "spr_spark": {"frames": ["spark.png"], "xorigin": 4, "yorigin": 4}},
        "backgrounds": {"bg_floor": {"image": "floor.png"}},
        "objects": objects,
        "rooms": [dict(room, name="room0", instances=instances, backgrounds=list(backgrounds))],
    }
    if not vsync:
        game["window"] = {"width": room["width"], "height": room["height"], "flags": 0}
    game.update(extra or {})
    with open(os.path.join(folder, "game.json"), "w") as f:
        json.dump(game, f, indent=1)
    out = folder + ".ios"
    subprocess.run([os.path.join(BUILD, "gamepack"), folder, "-o", out] + (["--source"] if source else []), check=True,
                   stdout=subprocess.DEVNULL)
    return out


def love_project(folder, width, height, main):
    images(folder)
    with open(os.path.join(folder, "conf.lua"), "w") as f:
        f.write("function love.conf(t)\n  t.window.width = %d\n  t.window.height = %d\n"
                "  t.window.vsync = 0\nend\n" % (width, height))
    with open(os.path.join(folder, "main.lua"), "w") as f:
        f.write(main)
    return folder


# LÖVE's default loop without its 1 ms sleep a frame (events, update, draw, present), or
# with a frame limiter that sleeps until each 1/60 s frame is due.
def love_run(paced):
    limiter = ("""
    due = due + period
    local left = due - love.timer.getTime()
    if left > 0 then love.timer.sleep(left) else due = love.timer.getTime() end""" if paced else "")
    return """
function love.run()
  if love.load then love.load() end
  love.timer.step()
  local period = 1 / 60
  local due = love.timer.getTime()
  return function()
    love.event.pump()
    for name, a in love.event.poll() do
      if name == "quit" then return a or 0 end
    end
    local dt = love.timer.step()
    if love.update then love.update(dt) end
    love.graphics.origin()
    love.graphics.clear(love.graphics.getBackgroundColor())
    love.draw()
    love.graphics.present()%s
  end
end
""" % limiter


# Ends a LÖVE program after its nth frame.
def love_counter(steps):
    return "local frames = 0\nlocal function count()\n  frames = frames + 1\n  if frames == %d then love.event.quit() end\nend\n" % steps


def play(command, env=None):
    """Runs a program to its end: (CPU seconds, wall seconds, standard output)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    done = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=600)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if done.returncode != 0:
        sys.exit("%s ended with status %d:\n%s" % (" ".join(command), done.returncode, done.stdout.decode(errors="replace")[-2000:]))
    return cpu, wall, done.stdout.decode(errors="replace")


def runner(game, env=None):
    return play([os.path.join(BUILD, "runner"), "-game", game], env)


def love(folder):
    return play(["love", folder])


def row(name, unit, mine, theirs, note=""):
    ratio = mine / theirs if theirs > 0 else float("nan")
    print("%-10s %-14s %9.3f %9.3f %7.2f  %s" % (name, unit, mine, theirs, ratio, note), flush=True)


class Scene:
    """One scene on both sides, with the empty programs its figures are taken less."""

    def __init__(self, name, paced, game, folder, empty_game, empty_folder):
        self.name, self.paced = name, paced
        self.game, self.folder, self.empty_game, self.empty_folder = game, folder, empty_game, empty_folder
        self.rounds = []  # per round: (runner wall, runner CPU, LÖVE wall, LÖVE CPU), each less its empty
        self.frame_logs = []

    def play_round(self, work):
        env = None
        log = os.path.join(work, "frames-%s.txt" % self.name)
        if self.paced:
            env = dict(os.environ, RUNNER_FRAME_TIMES=log)
        empty_cpu, empty_wall, _ = runner(self.empty_game)
        cpu, wall, _ = runner(self.game, env)
        if self.paced:
            with open(log) as f:
                self.frame_logs.append([tuple(map(int, line.split())) for line in f if line.strip()])
        love_empty_cpu, love_empty_wall, _ = love(self.empty_folder)
        love_cpu, love_wall, _ = love(self.folder)
        self.rounds.append((wall - empty_wall, cpu - empty_cpu, love_wall - love_empty_wall, love_cpu - love_empty_cpu))

    def report(self):
        def figure(index):
            return statistics.median(r[index] for r in self.rounds)

        def spread(mine, theirs):
            ratios = [r[mine] / r[theirs] for r in self.rounds if r[theirs] > 0]
            return "rounds %.2f to %.2f" % (min(ratios), max(ratios)) if ratios else ""

        if not self.paced:
            row(self.name, "wall s", figure(0), figure(2), spread(0, 2))
        row(self.name, "CPU s", figure(1), figure(3), spread(1, 3))
        if self.paced:
            print("%-10s %s" % ("", frame_log_summary(self.frame_logs)), flush=True)


def frame_log_summary(logs):
    """How late the runner's frames were presented, over every round's log."""
    late, woke, rates = [], [], []
    for times in logs:
        late += [abs(present - due) for due, _, present in times[1:]]
        woke += [w - due for due, w, _ in times[1:]]
        rates.append((len(times) - 2) / ((times[-1][0] - times[1][0]) / 1e6))
    late.sort()
    woke.sort()
    within = sum(1 for x in late if x <= 1000) / len(late)
    return ("runner frames: %.1f%% presented within 1 ms of due, 99th %.2f ms off, worst %.2f ms, %.2f frames/s;"
            " waits ended 99th %.2f ms late" % (100 * within, late[int(0.99 * (len(late) - 1))] / 1000, late[-1] / 1000,
                                                statistics.median(rates), woke[int(0.99 * (len(woke) - 1))] / 1000))


def empty_programs(work, width, height, vsync):
    """A runner game and a LÖVE program that open a window of the size and end at once."""
    tag = "%dx%d%s" % (width, height, "" if vsync else "u")
    game = os.path.join(work, "empty_%s.ios" % tag)
    folder = os.path.join(work, "empty_love_%s" % tag)
    if not os.path.exists(game):
        runner_project(os.path.join(work, "empty_%s" % tag), "bench_empty", {"width": width, "height": height, "speed": 60},
                       {"obj_end": {"events": {"create": {"code": "game_end();"}}}}, [{"object": "obj_end", "x": 0, "y": 0}],
                       vsync=vsync)
        love_project(folder, width, height, "function love.load() love.event.quit() end\n")
    return game, folder


def uncapped(work, name, width, height, objects, instances, love_main, extra=None, room=None, source=False,
             paced=False):
    """A scene played as fast as it goes, or paced at 60 frames a second."""
    game = runner_project(os.path.join(work, name), "bench_" + name,
                          dict({"width": width, "height": height, "speed": 60 if paced else UNCAPPED, "colour": 0},
                               **(room or {})),
                          objects, instances, extra=extra, vsync=paced, source=source)
    folder = love_project(os.path.join(work, name + "_love"), width, height,
                          love_run(paced) + love_main)
    return Scene(name, paced, game, folder, *empty_programs(work, width, height, paced))


def surface_scene(work):
    steps, count = 600, 100
    objects = {
        "obj_ball": {"sprite": "spr_ball", "visible": False, "events": {"step": {"code": BOUNCE.replace("room_width", "320").replace("room_height", "240")}}},
        "obj_main": {"events": {
            "create": {"code": "global.frames = 0; surf = -1; var i, b; for (i = 0; i < %d; i += 1) { b = instance_create((i * 37) mod 304, (i * 53) mod 224, obj_ball); b.dx = 1 + i mod 3; b.dy = 1 + i mod 2; }" % count},
            "step": {"code": "global.frames += 1; if (global.frames == %d) game_end();" % steps},
            "draw": {"code": "if (!surface_exists(surf)) surf = surface_create(320, 240); surface_set_target(surf); draw_clear(c_black); draw_background_tiled(bg_floor, 0, 0); with (obj_ball) draw_sprite(spr_ball, 0, x, y); surface_reset_target(); draw_surface_ext(surf, 0, 0, 2, 2, 0, c_white, 1);"}}},
    }
    love_main = lua_balls(count, 320, 240, steps) + """
local floor, ball, canvas
function love.load()
  floor = love.graphics.newImage("floor.png")
  ball = love.graphics.newImage("ball.png")
  canvas = love.graphics.newCanvas(320, 240)
  canvas:setFilter("nearest", "nearest")
  make_balls()
end
function love.draw()
  love.graphics.setCanvas(canvas)
  love.graphics.clear(0, 0, 0)
  for ty = 0, 240 - 1, 32 do
    for tx = 0, 320 - 1, 32 do love.graphics.draw(floor, tx, ty) end
  end
  for _, s in ipairs(balls) do love.graphics.draw(ball, s.x, s.y) end
  love.graphics.setCanvas()
  love.graphics.draw(canvas, 0, 0, 0, 2, 2)
end
"""
    return uncapped(work, "surface", 640, 480, objects, [{"object": "obj_main", "x": 0, "y": 0}], love_main)


def physics_scene(work):
    steps, count = 600, 500
    objects = {
        "obj_ground": {"sprite": "spr_box", "visible": False,
                       "physics": {"shape": 1, "density": 0, "points": [[-320, -8], [320, -8], [320, 8], [-320, 8]]}},
        "obj_box": {"sprite": "spr_box",
                    "physics": {"shape": 1, "density": 0.5, "restitution": 0.1, "friction": 0.2,
                                "linear_damping": 0.1, "angular_damping": 0.1,
                                "points": [[-8, -8], [8, -8], [8, 8], [-8, 8]]},
                    # Physics bodies touch only objects they have a collision event with: the
                    # events hold only a comment, as is usual (the game is packed as source
                    # text, since a block of no instructions has no bytecode to pack).
                    "events": {"collision:obj_ground": {"code": "// touch the ground"},
                               "collision:obj_box": {"code": "// touch the other boxes"}}},
        "obj_main": {"events": {
            "create": {"code": "physics_world_update_iterations(10); global.frames = 0; var i; for (i = 0; i < %d; i += 1) instance_create(40 + (i mod 25) * 22 + (i div 25) mod 2 * 6, 440 - (i div 25) * 22, obj_box);" % count},
            "step": {"code": "global.frames += 1; if (global.frames == %d) game_end();" % steps}}},
    }
    instances = [{"object": "obj_ground", "x": 320, "y": 472}, {"object": "obj_main", "x": 0, "y": 0}]
    love_main = love_counter(steps) + """
local box
local world
local bodies = {}
local scale = 0.1
function love.load()
  box = love.graphics.newImage("box.png")
  world = love.physics.newWorld(0, 10, true)
  local ground = love.physics.newBody(world, 320 * scale, 472 * scale, "static")
  love.physics.newFixture(ground, love.physics.newRectangleShape(640 * scale, 16 * scale), 0)
  for i = 0, %d - 1 do
    local x = 40 + (i %% 25) * 22 + math.floor(i / 25) %% 2 * 6
    local y = 440 - math.floor(i / 25) * 22
    local body = love.physics.newBody(world, x * scale, y * scale, "dynamic")
    local fixture = love.physics.newFixture(body, love.physics.newRectangleShape(16 * scale, 16 * scale), 0.5)
    fixture:setRestitution(0.1)
    fixture:setFriction(0.2)
    body:setLinearDamping(0.1)
    body:setAngularDamping(0.1)
    bodies[#bodies + 1] = body
  end
end
function love.update()
  world:update(1 / 60, 10, 10)
  count()
end
function love.draw()
  for _, b in ipairs(bodies) do
    love.graphics.draw(box, b:getX() / scale, b:getY() / scale, b:getAngle(), 1, 1, 8, 8)
  end
end
""" % count
    # The runner's world steps 1 / room speed seconds whenever its update speed is at most
    # the room speed: steps of 1/60 s need a room of speed 60, so the scene is paced.
    return uncapped(work, "physics", 640, 480, objects, instances, love_main,
                    room={"physics": {"gravity_x": 0, "gravity_y": 10, "scale": 0.1}}, source=True, paced=True)


def sprites_scene(work):
    count, steps = 5000, 300
    objects = {
        "obj_ball": {"sprite": "spr_ball", "events": {"step": {"code": BOUNCE}}},
        "obj_make": {"events": {
            "create": {"code": "var i, b; for (i = 0; i < %d; i += 1) { b = instance_create((i * 37) mod 624, (i * 53) mod 464, obj_ball); b.dx = 1 + i mod 3; b.dy = 1 + i mod 2; }" % count}}},
        "obj_count": counter(steps),
    }
    love_main = lua_balls(count, 640, 480, steps) + """
local ball
function love.load()
  ball = love.graphics.newImage("ball.png")
  make_balls()
end
function love.draw()
  for _, s in ipairs(balls) do love.graphics.draw(ball, s.x, s.y) end
end
"""
    return uncapped(work, "sprites", 640, 480, objects,
                    [{"object": "obj_make", "x": 0, "y": 0}, {"object": "obj_count", "x": 0, "y": 0}], love_main)


# The lines of the text scene: 200 a frame, 50 rows of four columns.
TEXT_LINES = 200


def text_scene(work):
    steps = 600
    objects = {
        "obj_text": {"events": {
            "create": {"code": "var i; for (i = 0; i < %d; i += 1) lines[i] = 'Line ' + string(i) + ': the quick brown fox';" % TEXT_LINES},
            "draw": {"code": "draw_set_font(fnt_text); draw_set_color(c_white); var i; for (i = 0; i < %d; i += 1) draw_text((i mod 4) * 160, (i div 4) * 9, lines[i]);" % TEXT_LINES}}},
        "obj_count": counter(steps),
    }
    love_main = love_counter(steps) + """
local font
local lines = {}
function love.load()
  font = love.graphics.newFont("font.ttf", 12)
  for i = 0, %d - 1 do lines[#lines + 1] = "Line " .. i .. ": the quick brown fox" end
end
function love.update() count() end
function love.draw()
  love.graphics.setFont(font)
  love.graphics.setColor(1, 1, 1)
  for i = 0, %d - 1 do love.graphics.print(lines[i + 1], (i %% 4) * 160, math.floor(i / 4) * 9) end
end
""" % (TEXT_LINES, TEXT_LINES)
    return uncapped(work, "text", 640, 480, objects,
                    [{"object": "obj_text", "x": 0, "y": 0}, {"object": "obj_count", "x": 0, "y": 0}], love_main,
                    extra={"fonts": {"fnt_text": {"file": "font.ttf", "size": 12, "first": 32, "last": 126}}})


def particles_scene(work):
    steps, per_step, life = 600, 200, 100
    objects = {
        "obj_stream": {"events": {"create": {"code": """
ps = part_system_create();
pt = part_type_create();
part_type_sprite(pt, spr_spark, false, false, false);
part_type_life(pt, %d, %d);
part_type_speed(pt, 1, 3, 0, 0);
part_type_direction(pt, 0, 360, 0, 0);
em = part_emitter_create(ps);
part_emitter_region(ps, em, 316, 324, 236, 244, ps_shape_rectangle, ps_distr_linear);
part_emitter_stream(ps, em, pt, %d);
""" % (life, life, per_step)}}},
        "obj_count": counter(steps),
    }
    love_main = love_counter(steps) + """
local ps
function love.load()
  ps = love.graphics.newParticleSystem(love.graphics.newImage("spark.png"), %d)
  ps:setParticleLifetime(%d / 60)
  ps:setSpeed(60, 180)
  ps:setSpread(2 * math.pi)
  ps:setEmissionArea("uniform", 4, 4)
  ps:setPosition(320, 240)
end
function love.update()
  ps:emit(%d)
  ps:update(1 / 60)
  count()
end
function love.draw() love.graphics.draw(ps) end
""" % (per_step * life, life, per_step)
    return uncapped(work, "particles", 640, 480, objects,
                    [{"object": "obj_stream", "x": 0, "y": 0}, {"object": "obj_count", "x": 0, "y": 0}], love_main)


def paced_love(folder, width, height, scale, lua):
    return love_project(folder, width, height, love_run(True) + lua.replace("SCALE", str(scale)))


def scene_scene(work):
    frames = 600
    objects = {"obj_ball": {"sprite": "spr_ball", "events": {"step": {"code": BOUNCE}}}, "obj_count": counter(frames)}
    balls = [{"object": "obj_ball", "x": 20 + 50 * i, "y": 30 + 35 * i,
              "code": {"code": "dx = %d; dy = %d;" % (1 + i % 3, 2 - i % 2 * 3)}} for i in range(5)]
    game = runner_project(os.path.join(work, "scene"), "bench_scene", {"width": 320, "height": 240, "speed": 60},
                          objects, balls + [{"object": "obj_count", "x": 0, "y": 0}],
                          [{"visible": True, "background": "bg_floor", "x": 0, "y": 0, "htiled": True, "vtiled": True}])
    folder = paced_love(os.path.join(work, "scene_love"), 320, 240, 1, LUA_BOUNCE + love_counter(frames) + """
local floor, ball
local balls = {}
function love.load()
  floor = love.graphics.newImage("floor.png")
  ball = love.graphics.newImage("ball.png")
  for i = 0, 4 do
    balls[#balls + 1] = { x = 20 + 50 * i, y = 30 + 35 * i, dx = 1 + i % 3, dy = 2 - (i % 2) * 3 }
  end
end
function love.update()
  for _, s in ipairs(balls) do bounce(s, 320, 240) end
  count()
end
function love.draw()
  for ty = 0, 240, 32 do
    for tx = 0, 320, 32 do love.graphics.draw(floor, tx, ty) end
  end
  for _, s in ipairs(balls) do love.graphics.draw(ball, s.x, s.y) end
end
""")
    return Scene("scene", True, game, folder, *empty_programs(work, 320, 240, True))


def scene2_scene(work):
    frames = 600
    objects = {
        "obj_mover": {"sprite": "spr_ball", "events": {"step": {"code":
            "if (x < 0 || x > room_width - 16) hspeed = -hspeed; if (y < 0 || y > room_height - 16) vspeed = -vspeed;"}}},
        "obj_count": counter(frames),
    }
    movers = [{"object": "obj_mover", "x": 30 + 55 * i, "y": 20 + 40 * i,
               "code": {"code": "hspeed = %d; vspeed = %d;" % (2 - i % 2 * 4, 1 + i % 3)}} for i in range(5)]
    tiles = [{"background": "bg_floor", "x": 32 * tx, "y": 32 * ty, "depth": 1000}
             for ty in range(8) for tx in range(10)]
    view = {"visible": True, "xview": 0, "yview": 0, "wview": 320, "hview": 240,
            "xport": 0, "yport": 0, "wport": 640, "hport": 480}
    game = runner_project(os.path.join(work, "scene2"), "bench_scene2",
                          {"width": 320, "height": 240, "speed": 60, "colour": 0, "views_enabled": True,
                           "views": [view], "tiles": tiles},
                          objects, movers + [{"object": "obj_count", "x": 0, "y": 0}],
                          extra={"window": {"width": 640, "height": 480, "flags": 2}})
    folder = paced_love(os.path.join(work, "scene2_love"), 640, 480, 2, love_counter(frames) + """
local floor, ball
local movers = {}
function love.load()
  love.graphics.setDefaultFilter("nearest", "nearest")
  floor = love.graphics.newImage("floor.png")
  ball = love.graphics.newImage("ball.png")
  for i = 0, 4 do
    movers[#movers + 1] = { x = 30 + 55 * i, y = 20 + 40 * i, dx = 2 - (i % 2) * 4, dy = 1 + i % 3 }
  end
end
function love.update()
  for _, s in ipairs(movers) do
    s.x = s.x + s.dx; s.y = s.y + s.dy
    if s.x < 0 or s.x > 320 - 16 then s.dx = -s.dx end
    if s.y < 0 or s.y > 240 - 16 then s.dy = -s.dy end
  end
  count()
end
function love.draw()
  love.graphics.scale(SCALE)
  for ty = 0, 7 do
    for tx = 0, 9 do love.graphics.draw(floor, tx * 32, ty * 32) end
  end
  for _, s in ipairs(movers) do love.graphics.draw(ball, s.x, s.y) end
end
""")
    return Scene("scene2", True, game, folder, *empty_programs(work, 640, 480, True))


def start(work):
    game, folder = empty_programs(work, 320, 240, True)
    mine = min(runner(game)[1] for _ in range(RUNS + 2))
    theirs = min(love(folder)[1] for _ in range(RUNS + 2))
    row("start", "wall s", mine, theirs)


SCENES = {"surface": surface_scene, "physics": physics_scene, "sprites": sprites_scene, "text": text_scene,
          "particles": particles_scene, "scene": scene_scene, "scene2": scene2_scene}


def main():
    if "DISPLAY" not in os.environ:
        sys.exit("DISPLAY is not set: start an Xvfb (see bench/README.md)")
    chosen = sys.argv[1:] or list(SCENES) + ["start"]
    unknown = [name for name in chosen if name not in SCENES and name != "start"]
    if unknown:
        sys.exit("unknown scene %s: the scenes are %s and start" % (", ".join(unknown), ", ".join(SCENES)))
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_WORK")) as work:
        os.environ.update(RUNNER_UNATTENDED="1", ALSOFT_DRIVERS="null",
                          XDG_DATA_HOME=os.path.join(work, "data"), XDG_CONFIG_HOME=os.path.join(work, "config"))
        scenes = [SCENES[name](work) for name in chosen if name in SCENES]
        for _ in range(RUNS):
            for scene in scenes:
                scene.play_round(work)
        print("%-10s %-14s %9s %9s %7s" % ("scene", "figure", "runner", "love", "ratio"))
        for scene in scenes:
            scene.report()
        if "start" in chosen:
            start(work)


if __name__ == "__main__":
    main()
