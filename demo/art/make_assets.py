#!/usr/bin/env python3
"""Draws the demo game's images and synthesises its sounds (standard library only).

Run from anywhere: writes the PNG and WAV files into demo/, and demo/snd_music.ogg through
sox. The files it writes are committed, so packing the demo needs none of this.
"""
import math
import os
import random
import struct
import subprocess
import wave
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)

PALETTE = {
    '.': (0, 0, 0, 0),
    'w': (255, 255, 255, 255),
    'c': (96, 220, 255, 255),
    'b': (40, 90, 200, 255),
    'r': (230, 50, 50, 255),
    'o': (255, 150, 40, 255),
    'y': (255, 230, 80, 255),
    'g': (150, 150, 160, 255),
    'd': (90, 88, 100, 255),
    'k': (50, 48, 58, 255),
    'n': (140, 90, 50, 255),
    'N': (100, 60, 30, 255),
    'G': (70, 170, 80, 255),
    'D': (40, 110, 50, 255),
}


def write_png(name, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b''.join(b'\x00' + b''.join(struct.pack('4B', *p) for p in row) for row in pixels)

    def chunk(tag, data):
        body = tag + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

    png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0))
    png += chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(png)


def art(rows):
    return [[PALETTE[ch] for ch in row] for row in rows]


def write_art(name, rows):
    assert len({len(r) for r in rows}) == 1, name
    write_png(name, len(rows[0]), len(rows), art(rows))


SHIP = [
    "...........ww...........",
    "..........wccw..........",
    "..........wccw..........",
    ".........wcbbcw.........",
    ".........wcbbcw.........",
    "........wgcbbcgw........",
    "...r....wgggggw....r....",
    "...g...wggdddggw...g....",
    "..wg..wggdkkdggw..gw....",
    "..wgwwggddkkddggwwgw....",
    ".wggggggdddddddggggggw..",
    ".wgdddggggggggggdddggw..",
    "wggdkdgggrrrrgggdkdggw..",
    "wgggggggr....rgggggggw..",
    ".ww.ww..........ww.ww...",
    "........................",
]
# Centre the ship: the art above leans left by two columns.
SHIP = ["." + r[:-2] + "." for r in SHIP]


def ship_frames():
    a = list(SHIP)
    b = list(SHIP)
    a[15] = "..........oyyo.........."
    b[15] = "...........oo..........."
    return a, b


def rock_frame(turn):
    size = 24
    rng = random.Random(7)
    bumps = [rng.uniform(-1.6, 1.2) for _ in range(12)]
    craters = [(rng.uniform(-5, 5), rng.uniform(-5, 5), rng.uniform(1.5, 3.0)) for _ in range(4)]
    rows = []
    for y in range(size):
        row = ""
        for x in range(size):
            dx, dy = x - 11.5, y - 11.5
            ang = math.atan2(dy, dx) - turn * math.pi / 2
            r = math.hypot(dx, dy)
            k = (ang / (2 * math.pi)) * 12 % 12
            i = int(k)
            f = k - i
            edge = 10 + bumps[i] * (1 - f) + bumps[(i + 1) % 12] * f
            if r > edge:
                row += "."
                continue
            # rotate point back into the rock's own frame for the craters
            c, s = math.cos(-turn * math.pi / 2), math.sin(-turn * math.pi / 2)
            rx, ry = dx * c - dy * s, dx * s + dy * c
            ch = 'g' if rx + ry < -2 else 'd'
            for cx, cy, cr in craters:
                if math.hypot(rx - cx, ry - cy) < cr:
                    ch = 'k'
            if r > edge - 1.2:
                ch = 'k'
            row += ch
        rows.append(row)
    return rows


SHOT = [".yy.", "ywwy", "ywwy", "ywwy", ".yy.", ".oo.", ".oo.", "..o."]

CRATE = [
    "NNNNNNNNNNNNNNNN",
    "NnnnnnnnnnnnnnnN",
    "NnNNnnnnnnnnNNnN",
    "NnNNNnnnnnnNNNnN",
    "NnnNNNnnnnNNNnnN",
    "NnnnNNNnnNNNnnnN",
    "NnnnnNNNNNNnnnnN",
    "NnnnnnNNNNnnnnnN",
    "NnnnnnNNNNnnnnnN",
    "NnnnnNNNNNNnnnnN",
    "NnnnNNNnnNNNnnnN",
    "NnnNNNnnnnNNNnnN",
    "NnNNNnnnnnnNNNnN",
    "NnNNnnnnnnnnNNnN",
    "NnnnnnnnnnnnnnnN",
    "NNNNNNNNNNNNNNNN",
]

HEART = [
    ".rr...rr.",
    "rwrr.rrrr",
    "rwrrrrrrr",
    "rrrrrrrrr",
    ".rrrrrrr.",
    "..rrrrr..",
    "...rrr...",
    "....r....",
]


def ground():
    """Two 32x16 tiles side by side: grass on earth, and plain earth."""
    rng = random.Random(3)
    rows = []
    for y in range(16):
        row = ""
        for x in range(64):
            top = y < 4 and x < 32
            if top:
                ch = 'G' if y < 3 else 'D'
                if y == 3 and rng.random() < 0.4:
                    ch = 'N'
            else:
                ch = 'n' if rng.random() < 0.85 else 'N'
            row += ch
        rows.append(row)
    return rows


def space():
    rng = random.Random(11)
    size = 128
    px = [[(8, 6, 24, 255) for _ in range(size)] for _ in range(size)]
    for _ in range(70):
        x, y = rng.randrange(size), rng.randrange(size)
        v = rng.choice([120, 170, 230, 255])
        px[y][x] = (v, v, min(255, v + 20), 255)
    for _ in range(6):
        x, y = rng.randrange(1, size - 1), rng.randrange(1, size - 1)
        for ddx, ddy in ((0, 0), (1, 0), (-1, 0), (0, 1), (0, -1)):
            px[y + ddy][x + ddx] = (200, 220, 255, 255)
    return px


# 5x7 glyphs; '#' is ink.
GLYPHS = {
    'A': [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'B': ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    'C': [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    'D': ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    'E': ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    'F': ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    'G': [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    'H': ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    'I': [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    'J': ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    'K': ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    'L': ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    'M': ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    'N': ["#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"],
    'O': [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'P': ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    'Q': [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    'R': ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    'S': [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    'T': ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    'U': ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    'V': ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    'W': ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    'X': ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    'Y': ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    'Z': ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    '0': [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    '1': ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    '2': [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    '3': ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    '4': ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    '5': ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    '6': [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    '7': ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    '8': [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    '9': [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
    ':': [".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."],
    '-': [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    '.': [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    ',': [".....", ".....", ".....", ".....", ".##..", "..#..", ".#..."],
    '!': ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    '?': [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "'": ["..#..", "..#..", ".#...", ".....", ".....", ".....", "....."],
    '/': ["....#", "....#", "...#.", "..#..", ".#...", "#....", "#...."],
    '(': ["...#.", "..#..", ".#...", ".#...", ".#...", "..#..", "...#."],
    ')': [".#...", "..#..", "...#.", "...#.", "...#.", "..#..", ".#..."],
    '+': [".....", "..#..", "..#..", "#####", "..#..", "..#..", "....."],
    '=': [".....", ".....", "#####", ".....", "#####", ".....", "....."],
    ' ': ["....."] * 7,
}
FONT_CHARS = sorted(GLYPHS, key=ord)


def font():
    """The glyphs doubled (10x14 each) in one row, with the gamepack glyph table."""
    scale, cell = 2, 12
    width, height = cell * len(FONT_CHARS), 7 * scale
    px = [[(0, 0, 0, 0)] * width for _ in range(height)]
    table = []
    for n, ch in enumerate(FONT_CHARS):
        ox = n * cell
        for y, row in enumerate(GLYPHS[ch]):
            for x, c in enumerate(row):
                if c == '#':
                    for sy in range(scale):
                        for sx in range(scale):
                            px[y * scale + sy][ox + x * scale + sx] = (255, 255, 255, 255)
        table.append([ord(ch), ox, 0, 5 * scale, 7 * scale, 6 * scale, 0])
    return width, height, px, table


RATE = 22050


def write_wav(name, samples):
    with wave.open(os.path.join(OUT, name), 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b''.join(struct.pack('<h', int(max(-1, min(1, s)) * 32000)) for s in samples))


def square(phase):
    return 1.0 if (phase % 1.0) < 0.5 else -1.0


def sweep(f0, f1, seconds, volume, wave_fn=square):
    n = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        phase += (f0 + (f1 - f0) * t) / RATE
        out.append(wave_fn(phase) * volume * (1 - t))
    return out


def noise_burst(seconds, volume):
    rng = random.Random(5)
    n = int(RATE * seconds)
    out, held = [], 0.0
    for i in range(n):
        if i % 3 == 0:
            held = rng.uniform(-1, 1)
        out.append(held * volume * math.exp(-5 * i / n))
    return out


def music():
    """Eight bars of a square-wave tune over a bass line, 120 beats a minute."""
    beat = RATE // 2
    bass = [45, 45, 48, 48, 41, 41, 43, 43]
    tune = [69, 72, 76, 72, 69, 72, 76, 79, 72, 76, 79, 76, 65, 69, 72, 69,
            65, 69, 72, 77, 67, 71, 74, 71, 67, 71, 74, 79, 76, 74, 72, 71]
    hz = lambda note: 440.0 * 2 ** ((note - 69) / 12)
    total = beat * 4 * len(bass)
    out = [0.0] * total
    for bar, note in enumerate(bass):
        for i in range(beat * 4):
            t = bar * beat * 4 + i
            out[t] += 0.18 * square(i * hz(note) / RATE) * (1 - (i % beat) / beat * 0.6)
    step = total // len(tune)
    for k, note in enumerate(tune):
        for i in range(step):
            t = k * step + i
            env = min(1.0, i / 200) * (1 - i / step) ** 0.5
            out[t] += 0.12 * square(i * hz(note) / RATE) * env
    return out


def main():
    a, b = ship_frames()
    write_art("ship0.png", a)
    write_art("ship1.png", b)
    for turn in range(4):
        write_art("rock%d.png" % turn, rock_frame(turn))
    write_art("shot.png", SHOT)
    write_art("crate.png", CRATE)
    write_art("heart.png", HEART)
    write_art("ground.png", ground())
    write_png("space.png", 128, 128, space())
    w, h, px, table = font()
    write_png("font.png", w, h, px)
    with open(os.path.join(HERE, "font_glyphs.txt"), "w") as f:
        f.write(",\n".join("        " + str(g).replace(" ", "") for g in table) + "\n")

    write_wav("shot.wav", sweep(1200, 400, 0.09, 0.35))
    write_wav("boom.wav", noise_burst(0.45, 0.6))
    write_wav("hit.wav", sweep(300, 50, 0.35, 0.5))
    write_wav("pickup.wav", sweep(600, 1400, 0.12, 0.3))
    write_wav("music.wav", music())
    tmp = os.path.join(OUT, "music.wav")
    subprocess.run(["sox", tmp, "-C", "3", os.path.join(OUT, "snd_music.ogg")], check=True)
    os.remove(tmp)


if __name__ == "__main__":
    main()
